/*
 * Joins the two stored status texts for display, leaving the separator out when either one is
 * empty.
 */
#include "link/LinkStatusText.h"

bool CLinkStatusText::ClearEventFailure() {
  if (m_eventFailure.isEmpty()) return false;
  m_eventFailure.clear();
  return true;
}

QString CLinkStatusText::Text() const {
  if (m_eventFailure.isEmpty()) return m_command;
  if (m_command.isEmpty()) return m_eventFailure;
  return m_eventFailure + QString::fromUtf16(kSeparator) + m_command;
}

// What the main window's title, status line and tray tip say of both links: the command link's latest status
// behind a failure of the event link. That failure stays until the event link registers again, so that the
// command link's "working" does not hide that live records no longer arrive.
#pragma once

#include <QString>

class CLinkStatusText {
 public:
  // Between the event link's failure and the command link's status.
  static constexpr char16_t kSeparator[] = u"; ";

  // Replaces the command link's part.
  void SetCommandStatus(const QString& text) { m_command = text; }
  // The event link failed or was refused (its only report); the latest failure is the one kept.
  void SetEventFailure(const QString& text) { m_eventFailure = text; }
  // The event link has registered again: its failure goes. False when none was held.
  bool ClearEventFailure();

  QString Text() const;

 private:
  QString m_command;
  QString m_eventFailure;
};

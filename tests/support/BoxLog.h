// Takes every message box shown while it lives: records its text and gives the set answer. The responder it
// replaced comes back when it goes; make it before a DialogAnswerer, which then leaves the boxes no step
// expects to it.
#pragma once

#include <QStringList>

#include "console/controls/MessageBox.h"

class BoxLog {
 public:
  explicit BoxLog(QMessageBox::StandardButton answer = QMessageBox::Ok)
      : m_answer(answer), m_previous(SetMessageBoxResponder([this](const BoxRequest& box) {
          m_texts << box.text;
          return m_answer;
        })) {}
  ~BoxLog() { SetMessageBoxResponder(std::move(m_previous)); }
  BoxLog(const BoxLog&) = delete;
  BoxLog& operator=(const BoxLog&) = delete;

  const QStringList& Texts() const { return m_texts; }
  void Clear() { m_texts.clear(); }

 private:
  QMessageBox::StandardButton m_answer;
  QStringList m_texts;
  BoxResponder m_previous;
};

// The hub of the word libraries: one button per library, each opening the library's editor. It holds no state.
#pragma once

#include <QDialog>
#include <cstdint>

#include "console/session/ConsoleContext.h"

class CAllLibManagerDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CAllLibManagerDlg(const ConsoleContext& context);

  // The editor of one library kind, modal.
  void OpenLibrary(int32_t kind);

 private:
  const ConsoleContext m_context;
};

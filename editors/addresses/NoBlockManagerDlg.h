// The never-blocked addresses: the store's set in a sorted list, every addition and deletion sent to the
// server at once (requests 55 and 58) and then made in the console's copy. The dialog has no OK or Cancel
// button; its close box closes it.
#pragma once

#include <QDialog>

#include "console/session/ConsoleContext.h"

class QListWidget;

class CNoBlockManagerDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CNoBlockManagerDlg(const ConsoleContext& context);

  QListWidget* List() const { return m_list; }

 public slots:
  void OnAdd();     // button 1053
  void OnDelete();  // button 1054

 private:
  const ConsoleContext m_context;
  QListWidget* m_list;
};

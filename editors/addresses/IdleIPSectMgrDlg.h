// The idle ranges: the store's ranges in a sorted list, changed in the console's copy as they are added and
// deleted, and sent as one whole list on OK when anything changed (request 71). Cancel closes; what was added
// or deleted stays in the copy unsent.
#pragma once

#include <QDialog>

#include "console/session/ConsoleContext.h"

class QListWidget;

class CIdleIPSectMgrDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CIdleIPSectMgrDlg(const ConsoleContext& context);

  QListWidget* List() const { return m_list; }

 public slots:
  void OnAdd();     // button 1055
  void OnDelete();  // button 1112
  void OnOK();

 private:
  const ConsoleContext m_context;
  QListWidget* m_list;
  bool m_modified = false;
};

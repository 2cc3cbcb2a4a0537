// The editor of one word library: its entries in a sorted list, every addition and deletion sent to the server
// at once and then made in the console's copy. OK and Cancel only close it. The library is looked up in the
// store by its kind whenever the editor acts.
#pragma once

#include <QDialog>
#include <cstdint>

#include "console/session/ConsoleContext.h"

class QListWidget;

class CLibManagerDlg : public QDialog {
  Q_OBJECT

 public:
  // kind 1..9 a site library, 10 the keyword library; another kind edits nothing under an empty title.
  CLibManagerDlg(QWidget* parent, const ConsoleContext& context, int32_t kind);

  QListWidget* List() const { return m_list; }

 public slots:
  void OnAdd();     // button 1110
  void OnDelete();  // button 1053

 private:
  const ConsoleContext m_context;
  const int32_t m_kind;
  QListWidget* m_list;
};

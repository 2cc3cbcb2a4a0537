// The editor of one word library: its entries in a sorted list, every addition and deletion sent to the server
// at once and then made in the console's copy. OK and Cancel only close it. The library is looked up in the
// store by its kind whenever the editor acts.
#pragma once

#include <QDialog>
#include <cstdint>

class CServerLink;
class CWordLibraries;
class QListWidget;

class CLibManagerDlg : public QDialog {
  Q_OBJECT

 public:
  // kind 1..9 a site library, 10 the keyword library; another kind edits nothing under an empty title. The
  // libraries are the store's and the link the command link; both must outlive the editor.
  CLibManagerDlg(QWidget* parent, CWordLibraries& libraries, CServerLink& link, int32_t kind);

  QListWidget* List() const { return m_list; }

 public slots:
  void OnAdd();     // button 1110
  void OnDelete();  // button 1053

 private:
  CWordLibraries& m_libraries;
  CServerLink& m_link;
  const int32_t m_kind;
  QListWidget* m_list;
};

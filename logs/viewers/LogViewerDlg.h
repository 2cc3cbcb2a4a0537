// The window every record viewer shares (template 164 and the three made like it): the exit, pause and export
// buttons, the counter and page edits, the paging buttons and the list of the page shown, over a viewer core.
// The list is sorted on the page only; closing waits until the reader has ended. While the transfer that the
// query handed over fills the folder the viewer says so and lists what arrives. The viewers give their columns,
// their menu and their open commands.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "console/controls/CancelNow.h"
#include "logs/models/LogViewerCore.h"

class CEditListCtrl;
class CLogTransfer;
class QLineEdit;
class QPushButton;
class QTableWidgetItem;

class CLogViewerDlg : public QDialog, public ICancelNow, private ILogPage {
  Q_OBJECT

 public:
  struct Column {
    uint32_t title;  // string id
    int width;       // pixels of the interface's 6-pixel digit font; 1 hides the column
    bool numeric = false;
    std::u16string_view textFormat;  // the column's line in the text export, with one "%s"
  };
  struct MenuEntry {
    int command;
    uint32_t text;  // string id
  };
  // What each viewer brings to the window they share: its template and caption, the records it reads, its
  // columns, its context menu and double click, and its text export's filter.
  struct ViewerDefinition {
    int templateId;
    uint32_t caption;
    const LogViewerKind* kind;
    std::vector<Column> columns;  // column 0 is the serial number
    std::vector<MenuEntry> menu;  // the list's context menu; none when empty
    int doubleClickCommand = 0;
    uint32_t textFilter = 0;  // string id of the text export's filter
  };

  // The reader starts at once. transfer: the one that fills the condition's folder (null when none does), which
  // the reader follows until it has ended.
  CLogViewerDlg(QWidget* parent, ViewerDefinition definition, LogCondition condition,
                std::shared_ptr<const CLogTransfer> transfer);
  ~CLogViewerDlg() override;

  CLogViewerCore& Core() { return *m_core; }
  CEditListCtrl* List() const { return m_list; }
  // The list's columns as the viewer gives them, the serial number first.
  const std::vector<Column>& Columns() const { return m_definition.columns; }
  // Runs a menu command (or the double click's) on the first selected row.
  void RunCommand(int commandId);

  // Button 1405, button 1 (the dialog closes only once the reader has ended) and a click on a list column.
  void OnPauseResume();
  void OnExit();
  // Closes as Cancel at once, without box 179 (a new login or the exit ends the viewer): the reader is stopped
  // and joined, or let go while the file system holds it.
  void CancelNow() override;
  void OnColumnClick(int column);
  // The page shown as a text file (1112) or a workbook (1113) behind a save dialog, and its print preview (1053
  // and 1111).
  void OnSaveText();
  void OnSaveExcel();
  void OnPreview();

 protected:
  // The commands of the viewer's menu; nothing happens for another one.
  virtual void OnCommand(int commandId) = 0;
  // Closing, by button 1, Cancel or the close box, is refused with box 179 while the reader runs.
  void done(int result) override;
  // Enter runs the go-to command wherever the focus is.
  bool eventFilter(QObject* watched, QEvent* event) override;

  // The row key of the first selected item, or none.
  std::optional<int32_t> SelectedKey() const;
  // The text of a column of the first selected item.
  QString SelectedText(int column) const;
  // The backed-up item the first selected row names (BackupItemPath over its folder and file name fields, '\'
  // read as '/'), found by the row's key; row receives the row's fields. None, with box 353, when the row is no
  // longer held, names no file, or the path is missing or leaves the query folder; none, silently, when no row is
  // selected.
  std::optional<QString> SelectedItemPath(size_t folderField, size_t fileField, bool folderOnly = false,
                                          std::vector<QString>* row = nullptr);
  // 33295 and 33308: opens the folder of the selected item.
  void OpenSelectedFolder(size_t folderField, size_t fileField);
  // The backed-up item viewer: Parcelview.exe in the console's program folder.
  static QString ItemViewerIn(const QString& programFolder);
  // Opens a page address of monitored traffic when it makes an http or https address.
  void OpenPage(const QString& text, bool needSlash);

 private:
  void ClearPage() override;
  void AppendRow(int32_t key, int serial, const LogRow& row) override;
  void BuildList();
  void BuildMenu();
  QPushButton* Button(QWidget* parent, int id, uint32_t text);
  // The first selected row's item of column, or null.
  const QTableWidgetItem* SelectedItem(int column) const;

  const ViewerDefinition m_definition;
  CEditListCtrl* m_list = nullptr;
  QLineEdit* m_counter = nullptr;
  QLineEdit* m_page = nullptr;
  QLineEdit* m_goTo = nullptr;
  const std::shared_ptr<const CLogTransfer> m_transfer;
  std::map<int, QPushButton*> m_buttons;
  int m_sortColumn = -1;
  bool m_ascending = true;
  // Last: its reader is stopped and joined before the list goes.
  std::unique_ptr<CLogViewerCore> m_core;
};

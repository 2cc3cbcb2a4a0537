// The flux statistics window (template 190, "流量统计窗口"): the rows of the query's day files, one per machine
// and day, ended by each machine's totals, in a table over the flux model. While its reader runs, closing,
// sorting and the exports are ignored; while the transfer that the query handed over fills the folder, the
// reader lists each day as it arrives, and anew when the transfer renames a newer copy over it, and the window
// says that the totals are not complete yet. Closing then ends the following, and the window closes once the
// reader has read what is there.
#pragma once

#include <QDialog>

#include <memory>
#include <optional>

#include "console/controls/CancelNow.h"
#include "logs/records/LogCondition.h"

class CFluxModel;
class CLogTransfer;
class QTableView;

class CFluxLogDlg : public QDialog, public ICancelNow {
  Q_OBJECT

 public:
  // The reader starts at once; the condition's account and keyword sets are not used. transfer: the one that
  // fills the condition's folder (null when none does), which the reader follows until it has ended.
  CFluxLogDlg(QWidget* parent, LogCondition condition, std::shared_ptr<const CLogTransfer> transfer);
  ~CFluxLogDlg() override;

  CFluxModel& Model() const { return *m_model; }
  QTableView* List() const { return m_list; }

  // A click on a column heading: the same column again turns the order round, another sorts ascending.
  void OnColumnClick(int column);
  void OnSaveText();
  void OnSaveExcel();
  void OnPreview();
  // Closes as Cancel at once (a new login or the exit ends the window): the reader is stopped and joined, or let
  // go while the file system holds it.
  void CancelNow() override;

 protected:
  void done(int result) override;

 private:
  const LogCondition m_condition;
  const std::shared_ptr<const CLogTransfer> m_transfer;
  std::unique_ptr<CFluxModel> m_model;  // goes with the window unless its reader was let go
  QTableView* m_list = nullptr;
  int m_sortColumn = 0;
  bool m_ascending = true;
  std::optional<int> m_closeWhenRead;  // the result of a close that ended the following
};

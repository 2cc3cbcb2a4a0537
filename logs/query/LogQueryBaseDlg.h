// What the eight query dialogs share: the machine tree, the time range, the choose-by buttons with the condition
// edit and the account picker, the service boxes of the dialog's kind, the folder with its local-query box, and
// the start: the conditions built (CLogQueryBaseDlg::BuildCondition), the log transfer program started unless
// the logs are local, a wait while it begins copying (the dialog disabled meanwhile), then the viewer on the
// folder, handed the transfer that fills it. A transfer that fails is told over the viewer, also when it fails
// during the wait. The dialog stays open for another query; each start builds its conditions anew.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "logs/query/core/QueryCondition.h"
#include "logs/query/core/QueryServices.h"
#include "logs/records/LogCondition.h"

struct ConsoleContext;
struct TransferEnd;
class CLogTransfer;
class CMachineTreeEx;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QDateTimeEdit;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class CLogQueryBaseDlg : public QDialog {
  Q_OBJECT

 public:
  // How long a start waits before the viewer opens.
  enum class Wait : uint8_t {
    kFirstInMinute,  // a second when the program's last start that waited lies a minute back, else none
    kOneSecond,
    kTwoSeconds,
  };
  // What the dialog of a query kind shows and asks, and how its start runs.
  struct QueryForm {
    int templateId;
    uint32_t caption;
    QueryKind kind;
    uint32_t boxTexts;  // the boxes' labels in table order ('|' between), 0 without boxes
    int startButton;    // 1034 "开始查询" or 1 "确定"
    int cancelButton;   // 1035 or 2, "取消" either way
    std::vector<std::u16string_view> subtypes;
    Wait wait;
    // Box 1115 enables the folder while checked (the log, chat and flux queries).
    bool localEnablesFolder = false;
    // The flux query: two date pickers, each keeping its own time of day.
    bool datesOnly = false;
    uint32_t note = 0;  // a note under the boxes
  };

  static constexpr int32_t kNoGroup = -1;
  static constexpr uint32_t kNoAddress = 0xFFFFFFFF;

  // The dialog opens over the context's window and reads its console-on-server flag as it opens.
  CLogQueryBaseDlg(const ConsoleContext& context, int32_t presetGroup, uint32_t presetIp, QueryForm form);
  ~CLogQueryBaseDlg() override;

  // A start (the start button): nothing more after a box; the viewer opens at once, or after the wait.
  void OnStartQuery();
  // The conditions of the dialog as they stand, built into condition; false after the builder's box.
  bool BuildCondition(LogCondition& condition);
  // 1378: the account picker on the frame's accounts; after OK the picked accounts join every later start.
  void OnSelectAccount();
  // 1117: the folder dialog; a chosen folder becomes the console's log folder, saved at once.
  void OnBrowse();

  // A start waits for its viewer (the dialog is disabled meanwhile).
  bool Waiting() const { return m_waiting; }
  // The condition of the last start that reached the viewer.
  const LogCondition& LastCondition() const { return m_last; }
  CMachineTreeEx* Tree() const { return m_tree; }

 protected:
  // The viewer of the dialog's kind, run modally on the condition; transfer fills its folder (null for the logs
  // where they lie).
  virtual void OpenViewer(const LogCondition& condition, std::shared_ptr<const CLogTransfer> transfer) = 0;
  const ConsoleContext& Context() const { return m_context; }

 private:
  QWidget* MakeTimeGroup();
  QWidget* MakeChooseGroup();
  QWidget* MakeServiceGroup();
  QWidget* MakeFolderGroup();
  void OnChooseBy(int by);
  void OnSpecify();
  void OnLocal();
  std::set<int> CheckedBoxes() const;
  QueryInput Input() const;
  // The range of the pickers as local FILETIMEs, and their dates as "%04d%02d%02d".
  void ReadRange(LogCondition& condition, std::string& startDay, std::string& endDay) const;
  int WaitMs();
  void ShowViewer(const LogCondition& condition, std::shared_ptr<const CLogTransfer> transfer);
  // The one place that tells how a run of a start's transfer ended: a failure gives its box over the viewer, or
  // once the viewer is up while the start waits for it, or over the active window once the dialog has gone.
  static void TellRunEnd(const QPointer<CLogQueryBaseDlg>& dialog, uint64_t start, const TransferEnd& end);
  // The window a box of the dialog goes over: the viewer (or a window above it) while one is open.
  QWidget* TopWindow();

  const ConsoleContext& m_context;
  const int m_consoleOnServer;
  const int32_t m_presetGroup;
  const uint32_t m_presetIp;
  const QueryForm m_form;

  CMachineTreeEx* m_tree = nullptr;
  QDateTimeEdit* m_startDate = nullptr;
  QDateTimeEdit* m_startTime = nullptr;  // null in the flux query
  QDateTimeEdit* m_endDate = nullptr;
  QDateTimeEdit* m_endTime = nullptr;
  QButtonGroup* m_chooseBy = nullptr;
  QLineEdit* m_text = nullptr;
  QPushButton* m_selectAccount = nullptr;
  QCheckBox* m_specify = nullptr;      // 1089
  QCheckBox* m_onlyBlocked = nullptr;  // 1104
  std::map<int, QCheckBox*> m_boxes;   // the service boxes by id
  QCheckBox* m_local = nullptr;
  QLineEdit* m_folder = nullptr;
  QPushButton* m_browse = nullptr;

  std::unordered_set<uint64_t> m_pickedAccounts;
  LogCondition m_last;
  bool m_waiting = false;
  uint64_t m_starts = 0;                  // starts that ran the program
  std::vector<TransferEnd> m_endsInWait;  // failures of the last start while it waited, told with the viewer
};

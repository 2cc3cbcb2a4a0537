// A new login or the exit while editors, boxes and dialogs are open, one above the other: every trigger (tray
// exit, frame close, tray connect, the link giving up, the tree's new login) fired from the innermost window's
// own event loop, over every kind of window the console opens. Each case ends every window, sends nothing of the
// old session after it, and leaves a console that logs in again with the server's data.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "common/AdvRuleManager.h"
#include "common/AnsiCodec.h"
#include "common/SettingsMgr.h"
#include "console/controls/ControlId.h"
#include "console/controls/MachineTreeEx.h"
#include "console/machines/MachineTreeCommands.h"
#include "editors/Register.h"
#include "editors/advrule/AdvAppRuleDlg.h"
#include "editors/advrule/AdvInfoBackRuleDlg.h"
#include "editors/advrule/AdvPartDlgs.h"
#include "editors/advrule/AdvRuleDlg.h"
#include "editors/advrule/AllControlsSheet.h"
#include "editors/filter/ContentFilterRuleDlg.h"
#include "editors/simplerule/IPRuleSetDlg.h"
#include "logs/Register.h"
#include "logs/export/ExportLogDlg.h"
#include "logs/export/core/LogFolderCopy.h"
#include "logs/models/FluxModel.h"
#include "logs/models/LogViewerCore.h"
#include "logs/query/LogQueryBaseDlg.h"
#include "logs/records/DayFolders.h"
#include "logs/transfer/LogTransfer.h"
#include "logs/viewers/FluxLogDlg.h"
#include "logs/viewers/LookLogDlg.h"
#include "res/ids/AdvRuleIds.h"
#include "res/ids/LogExportIds.h"
#include "res/ids/LogQueryIds.h"
#include "res/ids/MachineTreeIds.h"
#include "res/ids/PolicyEditorIds.h"
#include "res/ids/SharedIds.h"
#include "res/ids/TreeCommandIds.h"
#include "res/ids/ValueDlgIds.h"
#include "tests/logs/FakeTransferRunner.h"
#include "tests/logs/HeldLogFiles.h"
#include "tests/logs/StoredLogs.h"
#include "tests/support/FrameTestUtil.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace ids;

// Steps taken in order, each once the active modal window passes its check. A step runs from a timer inside
// the event loop of the window it acts on, so a step that opens a window blocks until that window has ended
// while the next steps act on it. A step that finds no window in time ends the script as failed. After the last
// step the script ends any window left open as Cancel, so that the command returns: at once when it is to end
// the rest, otherwise as a failure once the window has stayed open for the script's patience (the console was to
// end it).
class ModalScript {
 public:
  using Check = std::function<bool(QWidget& window)>;
  using Act = std::function<void(QWidget& window)>;

  void Add(Check when, Act act) { m_steps.push_back({std::move(when), std::move(act)}); }
  // Whatever is open after the last step is ended at once, as the script's own last step.
  void EndTheRest() { m_endTheRest = true; }
  // Runs command, which opens the first window, with the steps taken inside it: true when every step was taken
  // and no window was left open.
  bool Run(const std::function<void()>& command) {
    m_running = true;
    m_since.start();
    Next();
    command();
    m_running = false;
    return Done() && !m_failed;
  }

 private:
  struct Step {
    Check when;
    Act act;
  };
  static constexpr int kTimeoutMs = 10000;

  bool Done() const { return m_taken == m_steps.size(); }
  void Next() {
    QTimer::singleShot(5, &m_timers, [this] { Poll(); });
  }
  void Poll() {
    if (!m_running) return;
    QWidget* window = QApplication::activeModalWidget();
    if (Done()) {
      EndLeftOpen(window);
    } else if (window && m_steps[m_taken].when(*window)) {
      const Step& step = m_steps[m_taken++];
      m_since.start();
      Next();
      step.act(*window);
      return;
    } else if (m_since.elapsed() > kTimeoutMs) {
      ADD_FAILURE() << "step " << m_taken << " found no window";
      m_failed = true;
      m_taken = m_steps.size();
      m_endTheRest = true;
    }
    Next();
  }
  void EndLeftOpen(QWidget* window) {
    if (!window) {
      m_since.start();
      return;
    }
    if (!m_endTheRest && m_since.elapsed() <= kTimeoutMs) return;
    if (!m_endTheRest) {
      ADD_FAILURE() << "a window stayed open after the last step";
      m_failed = true;
    }
    EndModalAsCancel(*window);
  }

  std::vector<Step> m_steps;
  size_t m_taken = 0;
  bool m_running = false;
  bool m_endTheRest = false;
  bool m_failed = false;
  QElapsedTimer m_since;  // since the last step, or since no window was open after the last
  QObject m_timers;       // a poll still due goes with the script
};

template <typename Window>
ModalScript::Check Is() {
  return [](QWidget& window) { return dynamic_cast<Window*>(&window) != nullptr; };
}
ModalScript::Check IsDialog(int templateId) {
  return [templateId](QWidget& window) { return GetControlId(&window) == templateId; };
}
bool AnyDialog(QWidget& window) { return qobject_cast<QDialog*>(&window) && !qobject_cast<QMessageBox*>(&window); }

void Press(QWidget& window, int id) { FindById<QAbstractButton>(&window, id)->click(); }

// The rule that the advanced-rule cases add on the page and never save.
constexpr char kUnsavedRule[] = "unsaved";

struct Opener {
  const char* name;
  int command;
  // The steps up to the window the trigger fires in; the trigger is the step after them.
  std::function<void(ModalScript& script)> steps;
  // What the command opens, where the program's own dialog needs more than the stand-in offers.
  std::function<void(CMainFrame& frame)> install = {};
  // The boxes until the trigger are real boxes with loops of their own (else only box 163 is).
  bool realBoxes = false;
  // Once the windows have gone after the trigger.
  std::function<void()> afterTrigger = {};
  // What the case checks and puts back once it has ended, whether it passed or not.
  std::function<void()> end = {};
};

// A stored day that the viewers read.
const stored::QueryFolder& StoredDay() {
  static const stored::QueryFolder* folder = [] {
    auto* made = new stored::QueryFolder;
    std::vector<LiveRecord> records(100, stored::Record(kRecordWeb, 180, {{"tp", stored::kTp}}));
    EXPECT_TRUE(made->Days().Append("20240115", ".data", records));
    FluxStat stat;
    stat.ip = stored::kMachine;
    stat.name = "pc1";
    EXPECT_TRUE(made->Days().WriteFlux("20240115", std::vector<FluxStat>(100, stat)));
    return made;
  }();
  return *folder;
}

// A viewer opened by the command over the stored day, or over folder. One that follows a transfer follows one
// that never ends (the case's runner ends none), so that its reader still reads when the trigger fires, however
// soon it has read what is there.
template <typename Viewer>
void OpenViewer(CMainFrame& frame, int command, std::filesystem::path folder = {}, bool followsTransfer = false) {
  auto open = [folder, followsTransfer](const ConsoleContext& context, const CMainFrame::DialogArgs&) {
    LogCondition condition = stored::WholeDay(folder.empty() ? StoredDay().Path() : folder);
    std::shared_ptr<const CLogTransfer> transfer;
    if (followsTransfer) {
      TransferRequest request;
      request.folder = FromUtf8(condition.folder.string());
      const std::shared_ptr<CLogTransfer> started = CLogTransfer::Create();
      EXPECT_TRUE(started->Start(nullptr, context.m_settings, {request}) && started->IsRunning());
      transfer = started;
    }
    if constexpr (std::is_same_v<Viewer, CFluxLogDlg>) {
      condition.serviceMask = uint64_t{1} << CLogFilter::kAllMachinesBit;
      CFluxLogDlg viewer(context.m_parent, condition, transfer);
      viewer.exec();
    } else {
      Viewer viewer(context.m_parent, false, condition, transfer);
      viewer.exec();
    }
    return CMainFrame::DialogResult{};
  };
  frame.SetDialogOpener(command, open);
}

// What owns the reader of a viewer, and goes once a reader that the window let go has ended.
template <typename Viewer>
QObject* ReaderOwnerOf(Viewer& viewer) {
  if constexpr (std::is_same_v<Viewer, CFluxLogDlg>) {
    return &viewer.Model();
  } else {
    return &viewer.Core();
  }
}

// A day whose .flux is a FIFO on a share that holds the reader in open(): an opener of the test's own opens it
// blocking, as the console's never does, for the first flux window only. After the trigger the row lets the file
// system go and waits for the reader, which the window has let go, to end and take its model with it. A watchdog
// lets the file system go a minute after the trigger if the row has not by then, far longer than any teardown
// takes, so that a teardown that waits for the reader fails instead of hanging.
class HeldFluxDay {
 public:
  static HeldFluxDay& Get() {
    static HeldFluxDay day;
    return day;
  }
  // A row that failed before its release: the watchdog lets go within its minute.
  ~HeldFluxDay() {
    if (m_watchdog.joinable()) m_watchdog.join();
  }
  std::filesystem::path Folder() const { return m_folder.Path(); }
  bool Holding() const { return m_holding; }
  bool ReaderInOpen() const { return m_inOpen; }

  void Hold() {
    if (std::exchange(m_held, true)) return;
    m_fifo = DayFilePath(m_folder.Path(), "20240115", ".flux");
    std::filesystem::create_directories(m_fifo.parent_path());
    ASSERT_EQ(mkfifo(m_fifo.c_str(), 0600), 0);
    m_holding = true;
    SetDayFileOpener([this](const std::filesystem::path& path) {
      m_inOpen = true;
      return CFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    });
  }
  // Just before the trigger.
  void Arm(CFluxModel& model) {
    if (!m_holding) return;
    m_model = &model;
    m_watchdog = std::thread([this, released = m_released.get_future()] {
      if (released.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
        m_watchdogLetGo = true;
        LetGo();
      }
    });
  }
  void Release() {
    if (!std::exchange(m_holding, false)) return;
    m_released.set_value();
    m_watchdog.join();
    EXPECT_FALSE(m_watchdogLetGo) << "the trigger waited for the reader that the file system held";
    LetGo();
    EXPECT_TRUE(QTest::qWaitFor([this] { return m_model.isNull(); }, 20000)) << "the reader has not ended";
    SetDayFileOpener({});
  }

 private:
  // Opens the FIFO's other end and closes it again: the reader's open returns, and its read finds the end.
  void LetGo() {
    if (m_letGo.exchange(true)) return;
    const int fd = ::open(m_fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
  }

  TempFolder m_folder;
  std::filesystem::path m_fifo;
  bool m_held = false;
  bool m_holding = false;
  std::atomic<bool> m_inOpen{false};
  QPointer<CFluxModel> m_model;
  std::promise<void> m_released;
  std::thread m_watchdog;
  std::atomic<bool> m_watchdogLetGo{false};
  std::atomic<bool> m_letGo{false};
};

// A server log folder of a few files, which the export copies.
const TempFolder& ServerLogs() {
  static const TempFolder folder;
  static const bool filled = [] {
    for (int day = 0; day < 3; ++day) {
      const std::filesystem::path dayFolder = std::filesystem::path(folder.Path()) / std::to_string(20240101 + day);
      std::filesystem::create_directories(dayFolder);
      for (int file = 0; file < 3; ++file) std::ofstream(dayFolder / (std::to_string(file) + ".data")) << "records";
    }
    return true;
  }();
  (void)filled;
  return folder;
}
// Where the exports go, one folder each.
std::string ExportTarget() {
  static const TempFolder targets;
  static int exports = 0;
  return targets / std::to_string(++exports);
}

// A share that hangs under the log folders, which holds the readers' opens or their closes, and the owners of
// the readers and copies it may have held, which go once it has let go and they have ended.
struct HeldShare {
  std::optional<HeldLogFiles> files;
  std::vector<QPointer<QObject>> owners;
};
HeldShare& Held() {
  static HeldShare held;
  return held;
}
// In place before the first window opens; a later frame of the case finds it there, held or let go.
void HoldLogFiles(HeldLogFiles::Call call) {
  if (!Held().files) Held().files.emplace(call);
}
// At the case's end: no teardown waited for a call that the share held, and once it lets go every reader and copy
// it held ends and its owner goes.
void LetTheShareGo() {
  HeldShare& held = Held();
  if (!held.files) return;
  EXPECT_FALSE(held.files->Release()) << "the console waited for a call that the share held";
  for (const QPointer<QObject>& owner : held.owners)
    EXPECT_TRUE(QTest::qWaitFor([&] { return owner.isNull(); }, 20000)) << "a reader has not ended";
  held.owners.clear();
  held.files.reset();
}

// A viewer whose reader the share holds in close(), which on a share waits for the server (a flush): the window
// lets its reader go.
template <typename Viewer>
Opener HeldInClose(const char* name, int command) {
  return {name,
          command,
          [](ModalScript& script) {
            script.Add([](QWidget& window) { return dynamic_cast<Viewer*>(&window) && Held().files->Holding(); },
                       [](QWidget& window) { Held().owners.push_back(ReaderOwnerOf(dynamic_cast<Viewer&>(window))); });
          },
          [command](CMainFrame& frame) {
            HoldLogFiles(HeldLogFiles::Call::kClose);
            OpenViewer<Viewer>(frame, command);
          },
          false,
          {},
          LetTheShareGo};
}

// The export's copy of the server's log folder started in the dialog.
void StartLogExport(ModalScript& script) {
  script.Add(Is<CExportLogDlg>(), [](QWidget& window) {
    CExportLogDlg& dialog = dynamic_cast<CExportLogDlg&>(window);
    FindById<QLineEdit>(&dialog, IDC_EXPORT_LOG_FOLDER)->setText(QString::fromStdString(ExportTarget()));
    Press(dialog, IDC_EXPORT_LOG_START);
    EXPECT_TRUE(dialog.IsExporting());
    Held().owners.push_back(dialog.Copy());
  });
}
// The export on the server's machine, its copy's opens held by the share.
void InstallLogExport(CMainFrame& frame) {
  EXPECT_EQ(frame.ConsoleOnServer(), 1);
  HoldLogFiles(HeldLogFiles::Call::kOpen);
  RegisterLogDialogs(frame);
}

// The sheet's first page with the unsaved rule added and shown, then an action on the page.
Opener OnAdvancedRulePage(const char* name, std::function<void(ModalScript&)> then) {
  return {name, ID_ADVANCED_RULE, [then](ModalScript& script) {
            script.Add(Is<CAllControlsSheet>(),
                       [](QWidget& sheet) { Press(*dynamic_cast<CAllControlsSheet&>(sheet).Page(0), IDC_AR_ADD); });
            script.Add(IsDialog(IDD_ADD_ADV_RULE), [](QWidget& dialog) {
              FindById<QLineEdit>(&dialog, IDC_ADV_RULE_NAME)->setText(kUnsavedRule);
              Press(dialog, 1);
            });
            then(script);
          }};
}
// A part editor of the rule, opened from the page.
void PressOnPage(ModalScript& script, int button) {
  script.Add(Is<CAllControlsSheet>(),
             [button](QWidget& sheet) { Press(*dynamic_cast<CAllControlsSheet&>(sheet).Page(0), button); });
}

const Opener kOpeners[] = {
    // The address editor's value dialog: the editor adds after it has closed.
    OnAdvancedRulePage("PartEditorValueDialog",
                       [](ModalScript& script) {
                         PressOnPage(script, IDC_AR_IP_RULE);
                         script.Add(Is<CAdvIPRuleDlg>(), [](QWidget& editor) {
                           Press(editor, IDC_MODE_ALLOW);
                           Press(editor, IDC_IP_ADD);
                         });
                         script.Add(IsDialog(IDD_ADD_NO_BLOCK_IP), [](QWidget&) {});
                       }),
    OnAdvancedRulePage("PortEditor",
                       [](ModalScript& script) {
                         PressOnPage(script, IDC_AR_PORT_RULE);
                         script.Add(Is<CAdvPortRuleDlg>(), [](QWidget&) {});
                       }),
    OnAdvancedRulePage("ApplicationEditor",
                       [](ModalScript& script) {
                         PressOnPage(script, IDC_AR_APP_RULE);
                         script.Add(Is<CAdvAppRuleDlg>(), [](QWidget&) {});
                       }),
    OnAdvancedRulePage("BackupEditor",
                       [](ModalScript& script) {
                         PressOnPage(script, IDC_AR_BACKUP_RULE);
                         script.Add(Is<CAdvInfoBackRuleDlg>(), [](QWidget&) {});
                       }),
    // Box 163: an end time before the start; the page reads the rule again once the box has closed.
    OnAdvancedRulePage("EndTimeBox",
                       [](ModalScript& script) {
                         script.Add(Is<CAllControlsSheet>(), [](QWidget& sheet) {
                           CAdvRuleDlg& page = *dynamic_cast<CAllControlsSheet&>(sheet).Page(0);
                           FindById<QTimeEdit>(&page, IDC_AR_START_TIME)->setTime(QTime(10, 0));
                           FindById<QTimeEdit>(&page, IDC_AR_END_TIME)->setTime(QTime(9, 0));
                         });
                         script.Add(Is<QMessageBox>(), [](QWidget&) {});
                       }),
    // The word dialog of the content-filter editor's Add: the editor adds after it has closed.
    {"ContentFilterAdd", ID_FILTER_FORUM,
     [](ModalScript& script) {
       script.Add(Is<CContentFilterRuleDlg>(), [](QWidget& window) {
         CContentFilterRuleDlg& editor = dynamic_cast<CContentFilterRuleDlg&>(window);
         QTreeWidgetItem* group = editor.Tree()->GetRootItem()->child(0);
         group->setCheckState(0, Qt::Checked);
         editor.Tree()->setCurrentItem(group);
         Press(editor, IDC_FILTER_ADD);
       });
       script.Add(IsDialog(IDD_ADD_KEY_WORD), [](QWidget&) {});
     }},
    // The question of the machine rule dialog's OK: the dialog sets the rules after it has closed.
    {"MachineRuleOk",
     ID_IP_RULE,
     [](ModalScript& script) {
       script.Add(Is<CIPRuleSetDlg>(), [](QWidget& window) {
         CIPRuleSetDlg& dialog = dynamic_cast<CIPRuleSetDlg&>(window);
         QTreeWidgetItem* root = dialog.Tree()->GetRootItem();
         for (int g = 0; g < root->childCount(); ++g) {
           if (root->child(g)->childCount() == 0) continue;
           root->child(g)->child(0)->setCheckState(0, Qt::Checked);
           break;
         }
         Press(dialog, 1);
       });
       script.Add(Is<QMessageBox>(), [](QWidget&) {});
     },
     {},
     true},
    {"AccountManager", ID_ACCOUNT_MANAGER, [](ModalScript& script) { script.Add(AnyDialog, [](QWidget&) {}); }},
    {"UserManager", ID_USER_MANAGER, [](ModalScript& script) { script.Add(AnyDialog, [](QWidget&) {}); }},
    {"SystemSettings", ID_SYSTEM_SETTINGS, [](ModalScript& script) { script.Add(AnyDialog, [](QWidget&) {}); }},
    {"PortSettings", ID_PORT_DEFINE, [](ModalScript& script) { script.Add(AnyDialog, [](QWidget&) {}); }},
    {"FileDialog", ID_EXPORT_IP_MAC, [](ModalScript& script) { script.Add(AnyDialog, [](QWidget&) {}); }},
    // The viewers follow a transfer that never ends: their readers still read when the trigger fires.
    {"LogViewerReading", ID_WEB_PAGE_QUERY,
     [](ModalScript& script) {
       script.Add(Is<CLookLogDlg>(),
                  [](QWidget& window) { EXPECT_TRUE(dynamic_cast<CLookLogDlg&>(window).Core().IsReading()); });
     },
     [](CMainFrame& frame) { OpenViewer<CLookLogDlg>(frame, ID_WEB_PAGE_QUERY, {}, true); }},
    {"FluxWindowReading", ID_FLUX_QUERY,
     [](ModalScript& script) {
       script.Add(Is<CFluxLogDlg>(),
                  [](QWidget& window) { EXPECT_TRUE(dynamic_cast<CFluxLogDlg&>(window).Model().IsReading()); });
     },
     [](CMainFrame& frame) { OpenViewer<CFluxLogDlg>(frame, ID_FLUX_QUERY, {}, true); }},
    // The flux window while the file system holds its reader in open(): the window lets its reader go.
    {"FluxWindowHeldInOpen", ID_FLUX_QUERY,
     [](ModalScript& script) {
       script.Add(
           [](QWidget& window) {
             return dynamic_cast<CFluxLogDlg*>(&window) &&
                    (!HeldFluxDay::Get().Holding() || HeldFluxDay::Get().ReaderInOpen());
           },
           [](QWidget& window) { HeldFluxDay::Get().Arm(dynamic_cast<CFluxLogDlg&>(window).Model()); });
     },
     [](CMainFrame& frame) {
       HeldFluxDay::Get().Hold();
       OpenViewer<CFluxLogDlg>(frame, ID_FLUX_QUERY, HeldFluxDay::Get().Folder());
     },
     false, [] { HeldFluxDay::Get().Release(); }},
    HeldInClose<CLookLogDlg>("LogViewerHeldInClose", ID_WEB_PAGE_QUERY),
    HeldInClose<CFluxLogDlg>("FluxWindowHeldInClose", ID_FLUX_QUERY),
    // The mail query waits two seconds for the transfer it has started before it opens the viewer.
    {"LogQueryWaitingForTransfer", ID_MAIL_QUERY,
     [](ModalScript& script) {
       script.Add(Is<CLogQueryBaseDlg>(), [](QWidget& window) {
         CLogQueryBaseDlg& query = dynamic_cast<CLogQueryBaseDlg&>(window);
         FindById<QLineEdit>(&query, IDC_QUERY_TEXT)->setText(QStringLiteral("192.168.1.20"));
         // Not the server's folder where it lies: the transfer fetches the logs.
         FindById<QCheckBox>(&query, IDC_QUERY_LOCAL)->setChecked(false);
         Press(query, IDC_QUERY_OK);
         EXPECT_TRUE(query.Waiting());
       });
     },
     [](CMainFrame& frame) { RegisterLogDialogs(frame); }},
    // On the server's machine the export copies the server's log folder on a thread of its own, its opens held
    // until the trigger has fired, so that it still copies then; let go, it stops at its next file.
    {"LogExportCopying", ID_EXPORT_LOG, StartLogExport, InstallLogExport, false, [] { Held().files->Release(); },
     LetTheShareGo},
    // The copy held in an open by a share that hangs: the teardown lets it go and does not wait for it; it goes
    // once the share lets go.
    {"LogExportHeldByTheFileSystem",
     ID_EXPORT_LOG,
     [](ModalScript& script) {
       StartLogExport(script);
       script.Add([](QWidget&) { return Held().files->Holding(); }, [](QWidget&) {});
     },
     InstallLogExport,
     false,
     {},
     LetTheShareGo},
};

struct Trigger {
  const char* name;
  bool exits;
  std::function<void(CMainFrame& frame)> fire;
};

// ctest and the failure messages name a case by its trigger and its window, not by the structs' bytes.
void PrintTo(const Opener& opener, std::ostream* out) { *out << opener.name; }
void PrintTo(const Trigger& trigger, std::ostream* out) { *out << trigger.name; }

const Trigger kTriggers[] = {
    {"TrayExit", true, [](CMainFrame& frame) { frame.OnCommand(ID_TRAY_EXIT); }},
    // Without a notification area closing the frame ends the program.
    {"FrameClose", true, [](CMainFrame& frame) { frame.close(); }},
    {"TrayConnect", false, [](CMainFrame& frame) { frame.OnCommand(ID_TRAY_CONNECT); }},
    {"LinkGivesUp", false, [](CMainFrame& frame) { emit frame.MachineDocument()->GetServerLink()->connectGivenUp(); }},
    {"TreeNewLogin", false,
     [](CMainFrame& frame) {
       frame.MachineTreeView()->findChild<CMachineTreeCommands*>()->OnCommand(ID_TREE_CONNECT);
     }},
};

class TeardownUnderDialogsTest : public FrameTest, public testing::WithParamInterface<std::tuple<Trigger, Opener>> {
 protected:
  void TearDown() override {
    const Opener& opener = std::get<1>(GetParam());
    if (opener.end) opener.end();
    Held().owners.clear();
    FrameTest::TearDown();
  }
  // Logged in as admin; every later login dialog is answered OK with the stored login.
  std::unique_ptr<CMainFrame> Console() {
    StoreLogin(u"admin", u"");
    const size_t requests = server->Server().RequestLog().size();
    auto frame = MakeFrame();
    EXPECT_TRUE(frame->StartMachineDocument([this](QWidget*) {
      ++logins;
      return true;
    }));
    // A console that did not log in ends the case.
    if (!WaitLoggedIn(*frame) || !WaitLoadChainEnded(requests)) {
      ADD_FAILURE() << "the console did not log in";
      return nullptr;
    }
    RegisterEditorDialogs(*frame);
    const Opener& opener = std::get<1>(GetParam());
    if (opener.install) opener.install(*frame);
    return frame;
  }
  // Until the stand-in has the last request of the load chain (4368) that follows request number from. The
  // title shows the login while the library requests still go out; one of them still on its way when the
  // trigger fires would reach the stand-in after it, as if the old session had sent it.
  bool WaitLoadChainEnded(size_t from) {
    return QTest::qWaitFor(
        [&] {
          const std::vector<CSimServer::LogEntry> log = server->Server().RequestLog();
          return std::any_of(log.begin() + static_cast<std::ptrdiff_t>(std::min(from, log.size())), log.end(),
                             [](const CSimServer::LogEntry& entry) {
                               return entry.link == CSimServer::Link::kCommand && entry.type == MSG_LIBRARIES_LOADED;
                             });
        },
        10000);
  }
  // The window opened by its command and ended again from the innermost window, with any that opens after.
  void OpenAndCancel(CMainFrame& frame, const Opener& opener) {
    ModalScript script;
    opener.steps(script);
    script.EndTheRest();
    EXPECT_TRUE(script.Run([&] { frame.OnCommand(opener.command); }));
  }
  std::vector<std::string> RuleNames(const CMachineManager& store) {
    std::vector<std::string> names;
    if (const CRule* global = store.GetGlobalRule()) global->GetAdvRules()->CollectNames(names);
    return names;
  }
  std::vector<std::string> ServerRuleNames() {
    std::vector<std::string> names;
    server->Server().WithData([&](CSimData& data) { names = RuleNames(data.Store()); });
    return names;
  }

  int logins = 0;
  FakeTransferRunner transfers;  // the log query's transfer, which never ends
};

TEST_P(TeardownUnderDialogsTest, EndsEveryWindowFirstAndLeavesAUsableConsole) {
  const auto& [trigger, opener] = GetParam();
  StartServer();
  server->Server().WithData([](CSimData& data) { data.Settings().m_General.LogPath = FromUtf8(ServerLogs().Path()); });
  auto frame = Console();
  ASSERT_TRUE(frame);
  ASSERT_FALSE(frame->Tray()->IsEnabled());
  // Box 163 is a real box, so that it runs its own loop.
  const BoxResponder log = SetMessageBoxResponder({});
  bool realBoxes = opener.realBoxes;
  const BoxResponder responder = [&](const BoxRequest& request) {
    if (!realBoxes && request.text != Str(IDS_BAD_TIME_RANGE)) return log(request);
    const BoxResponder self = SetMessageBoxResponder({});
    const QMessageBox::StandardButton answer = ShowMessageBox(nullptr, request);
    SetMessageBoxResponder(self);
    return answer;
  };
  SetMessageBoxResponder([&responder](const BoxRequest& request) { return responder(request); });

  ModalScript script;
  opener.steps(script);
  size_t requestsBefore = 0;
  QPointer<QWidget> innermost;
  script.Add([](QWidget&) { return true; },
             [&](QWidget& window) {
               innermost = &window;
               realBoxes = false;
               requestsBefore = server->Server().RequestLog().size();
               boxes.texts.clear();
               trigger.fire(*frame);
             });
  ASSERT_TRUE(script.Run([&] { frame->OnCommand(opener.command); }));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(innermost.isNull());
  if (opener.afterTrigger) opener.afterTrigger();

  auto after = [&] {
    const std::vector<CSimServer::LogEntry> log = server->Server().RequestLog();
    std::vector<uint32_t> types;
    for (size_t i = requestsBefore; i < log.size(); ++i) {
      if (log[i].link == CSimServer::Link::kCommand) types.push_back(log[i].type);
    }
    return types;
  };
  if (trigger.exits) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->Context() == nullptr; }, 5000));
    EXPECT_FALSE(frame->isVisible());
    QTest::qWait(200);
    EXPECT_TRUE(after().empty());
    frame.reset();
    frame = Console();
    ASSERT_TRUE(frame);
  } else {
    // The old session sends nothing more: the login is the first request after the trigger.
    ASSERT_TRUE(QTest::qWaitFor([&] { return logins == 1 && !after().empty(); }, 5000));
    EXPECT_EQ(after().front(), MSG_LOGIN);
    ASSERT_TRUE(WaitLoggedIn(*frame));
    ASSERT_TRUE(WaitLoadChainEnded(requestsBefore));
  }
  // An export cut off by the teardown is not told as done.
  const std::vector<uint32_t> shown =
      boxes.Ids({uint32_t{IDS_CONNECT_FAILED}, uint32_t{IDS_BAD_TIME_RANGE}, uint32_t{IDS_EXPORT_LOG_DONE}});
  const std::vector<uint32_t> expected = std::string(trigger.name) == "LinkGivesUp"
                                             ? std::vector<uint32_t>{uint32_t{IDS_CONNECT_FAILED}}
                                             : std::vector<uint32_t>{};
  EXPECT_EQ(shown, expected);

  // The store holds what the server holds, without the rule the page never saved, and the window opens again.
  EXPECT_EQ(RuleNames(*frame->GetMachineManager()), ServerRuleNames());
  EXPECT_EQ(frame->GetMachineManager()->GetGlobalRule()->GetAdvRules()->FindByName(kUnsavedRule), nullptr);
  realBoxes = opener.realBoxes;
  OpenAndCancel(*frame, opener);
  realBoxes = false;
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  SetMessageBoxResponder(log);
}

std::string CaseName(const testing::TestParamInfo<std::tuple<Trigger, Opener>>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(TriggerByWindow, TeardownUnderDialogsTest,
                         testing::Combine(testing::ValuesIn(kTriggers), testing::ValuesIn(kOpeners)), CaseName);

}  // namespace

#include "logs/viewers/FileLogLookDlg.h"

#include "console/shell/ExternalProgram.h"
#include "logs/models/LogOpenActions.h"
#include "logs/models/LogPageSort.h"
#include "logs/records/LogViewerKind.h"
#include "res/ids/LiveIds.h"
#include "res/ids/LogViewerIds.h"

namespace {

CLogViewerDlg::Spec MakeSpec() {
  using namespace ids;
  return {IDD_FILE_LOG,
          IDS_FILE_VIEWER_CAPTION,
          &kFileViewer,
          {{IDS_LOG_COL_SERIAL, 50, true},
           {IDS_LOG_COL_IP, 60},
           {IDS_LOG_COL_HOST, 60},
           {IDS_LOG_COL_MAC, 50},
           {IDS_LOG_COL_ACCOUNT, 50},
           {IDS_LOG_COL_DST_IP, 70},
           {IDS_LOG_COL_SERVICE, 70},
           {IDS_LOG_COL_FILE_NAME, 100},
           {IDS_LOG_COL_FILE_SIZE, 100, true},
           {IDS_LOG_COL_TITLE, 100},
           {IDS_LOG_COL_ACTION, 50},
           {IDS_LOG_COL_PROTOCOL, 50},
           {IDS_LOG_COL_TIME, 100},
           {IDS_LOG_COL_SRC_PORT, 70, true},
           {IDS_LOG_COL_DST_PORT, 70, true},
           {IDS_LOG_COL_REMARK, 100}},
          {{ID_OPEN_PAGE, IDS_MENU_OPEN_PAGE},
           {ID_OPEN_FOLDER, IDS_LOG_OPEN_FOLDER},
           {ID_OPEN_BACKUP, IDS_LOG_OPEN_BACKUP}},
          ID_OPEN_PAGE};
}

}  // namespace

CFileLogLookDlg::CFileLogLookDlg(QWidget* parent, const ConsoleContext& context, LogCondition condition)
    : CLogViewerDlg(parent, context, MakeSpec(), std::move(condition)) {}

void CFileLogLookDlg::OnOpenPage() { OpenPage(SelectedText(file_row::kTitle + 1), false); }

void CFileLogLookDlg::OnOpenBackupFile() {
  using namespace file_row;
  std::vector<QString> row;
  const std::optional<QString> path = SelectedItemPath(kPath, kFileName, &row);
  if (!path) return;
  const BackupOpen open = PlanBackupOpen(*path, static_cast<int32_t>(LeadingInteger(row[kServiceCode])),
                                         static_cast<uint8_t>(LeadingInteger(row[kCompressed])) != 0,
                                         static_cast<int32_t>(LeadingInteger(row[kPageMode])), row[kTitle]);
  if (open.withViewer) {
    StartExternalProgram(this, ItemViewer(), open.arguments);
  } else {
    OpenWithDesktop(this, open.path);
  }
}

void CFileLogLookDlg::OnOpenFolder() { OpenSelectedFolder(file_row::kPath); }

void CFileLogLookDlg::OnCommand(int commandId) {
  switch (commandId) {
    case ids::ID_OPEN_PAGE:
      OnOpenPage();
      break;
    case ids::ID_OPEN_BACKUP:
      OnOpenBackupFile();
      break;
    case ids::ID_OPEN_FOLDER:
      OnOpenFolder();
      break;
    default:
      break;
  }
}

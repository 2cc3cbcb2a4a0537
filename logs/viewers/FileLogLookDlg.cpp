#include "logs/viewers/FileLogLookDlg.h"

#include "console/session/ExternalProgram.h"
#include "logs/models/LogOpenActions.h"
#include "logs/models/LogPageSort.h"
#include "logs/records/LogViewerKind.h"
#include "res/ids/LiveIds.h"
#include "res/ids/LogExportIds.h"
#include "res/ids/LogViewerIds.h"
#include "res/ids/SharedIds.h"

namespace {

CLogViewerDlg::ViewerDefinition FileViewerDefinition() {
  using namespace ids;
  return {IDD_FILE_LOG,
          IDS_FILE_VIEWER_CAPTION,
          &kFileViewer,
          {{IDS_COLUMN_SERIAL, 50, true, u"序号:%s\r\n"},
           {IDS_LOG_COL_IP, 60, false, u"内部IP:%s\r\n"},
           {IDS_LOG_COL_HOST, 60, false, u"机器名:%s\r\n"},
           {IDS_LOG_COL_MAC, 50, false, u"MAC地址:%s\r\n"},
           {IDS_COLUMN_ACCOUNT, 50, false, u"帐号:%s\r\n"},
           {IDS_LOG_COL_DST_IP, 70, false, u"目的IP:%s\r\n"},
           {IDS_LOG_COL_SERVICE, 70, false, u"服务类型:%s\r\n"},
           {IDS_LOG_COL_FILE_NAME, 100, false, u"文件名:%s\r\n"},
           {IDS_LOG_COL_FILE_SIZE, 100, true, u"文件大小:%s\r\n"},
           {IDS_LOG_COL_TITLE, 100, false, u"标题:%s \r\n"},
           {IDS_LOG_COL_ACTION, 50, false, u"操作类型:%s \r\n"},
           {IDS_LOG_COL_PROTOCOL, 50, false, u"协议类型:%s \r\n"},
           {IDS_LOG_COL_TIME, 100, false, u"时间:%s\r\n"},
           {IDS_LOG_COL_SRC_PORT, 70, true, u"源端口:%s\r\n"},
           {IDS_LOG_COL_DST_PORT, 70, true, u"目的端口:%s \r\n"},
           {IDS_COLUMN_REMARK, 100, false, u"备注:%s \r\n"}},
          {{ID_OPEN_PAGE, IDS_MENU_OPEN_PAGE},
           {ID_OPEN_FOLDER, IDS_LOG_OPEN_FOLDER},
           {ID_OPEN_BACKUP, IDS_LOG_OPEN_BACKUP}},
          ID_OPEN_PAGE,
          IDS_FILE_TEXT_FILTER};
}

}  // namespace

CFileLogLookDlg::CFileLogLookDlg(QWidget* parent, const QString& programFolder, LogCondition condition,
                                 std::shared_ptr<const CLogTransfer> transfer)
    : CLogViewerDlg(parent, FileViewerDefinition(), std::move(condition), std::move(transfer)),
      m_itemViewer(ItemViewerIn(programFolder)) {}

void CFileLogLookDlg::OnOpenPage() { OpenPage(SelectedText(file_row::kTitle + 1), false); }

void CFileLogLookDlg::OnOpenBackupFile() {
  using namespace file_row;
  std::vector<QString> row;
  const std::optional<QString> path = SelectedItemPath(kPath, kFileName, false, &row);
  if (!path) return;
  const BackupOpen open = PlanBackupOpen(*path, static_cast<int32_t>(LeadingInteger(row[kServiceCode])),
                                         static_cast<uint8_t>(LeadingInteger(row[kCompressed])) != 0,
                                         static_cast<int32_t>(LeadingInteger(row[kPageMode])), row[kTitle]);
  if (open.withViewer) {
    StartExternalProgram(this, m_itemViewer, open.arguments);
  } else {
    OpenWithDesktop(this, open.path);
  }
}

void CFileLogLookDlg::OnOpenFolder() { OpenSelectedFolder(file_row::kPath, file_row::kFileName); }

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

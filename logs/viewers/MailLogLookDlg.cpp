#include "logs/viewers/MailLogLookDlg.h"

#include "console/session/ExternalProgram.h"
#include "logs/records/LogViewerKind.h"
#include "res/ids/LogExportIds.h"
#include "res/ids/LogViewerIds.h"
#include "res/ids/SharedIds.h"

namespace {

CLogViewerDlg::ViewerDefinition MailViewerDefinition() {
  using namespace ids;
  return {IDD_MAIL_LOG,
          IDS_MAIL_VIEWER_CAPTION,
          &kMailViewer,
          {{IDS_COLUMN_SERIAL, 50, true, u"序号:%s\r\n"},         {IDS_LOG_COL_IP, 80, false, u"内部IP:%s\r\n"},
           {IDS_LOG_COL_HOST, 80, false, u"机器名:%s\r\n"},       {IDS_LOG_COL_MAC, 20, false, u"MAC地址:%s\r\n"},
           {IDS_COLUMN_ACCOUNT, 80, false, u"MAC帐号:%s\r\n"},    {IDS_LOG_COL_DST_IP, 1, false, u"目的IP:%s\r\n"},
           {IDS_LOG_COL_SERVICE, 70, false, u"服务类型:%s\r\n"},  {IDS_LOG_COL_FILE_NAME, 1, false, u"文件名:%s\r\n"},
           {IDS_LOG_COL_FILE_SIZE, 1, true, u"文件大小:%s\r\n"},  {IDS_LOG_COL_SUBJECT, 150, false, u"标题:%s \r\n"},
           {IDS_LOG_COL_MAIL_FROM, 80, false, u"发件人:%s \r\n"}, {IDS_LOG_COL_MAIL_TO, 120, false, u"收件人:%s \r\n"},
           {IDS_LOG_COL_CC, 100, false, u"抄送:%s \r\n"},         {IDS_LOG_COL_BCC, 50, false, u"暗送:%s \r\n"},
           {IDS_LOG_COL_ACTION, 50, false, u"操作类型:%s \r\n"},  {IDS_LOG_COL_PROTOCOL, 1, false, u"协议类型:%s \r\n"},
           {IDS_LOG_COL_TIME, 100, false, u"时间:%s\r\n"},        {IDS_LOG_COL_SRC_PORT, 60, true, u"源端口:%s\r\n"},
           {IDS_LOG_COL_DST_PORT, 60, true, u"目的端口:%s \r\n"}, {IDS_COLUMN_REMARK, 100, false, u"备注:%s \r\n"}},
          {{ID_OPEN_MAIL, IDS_LOG_OPEN_MAIL}, {ID_OPEN_MAIL_FOLDER, IDS_LOG_OPEN_MAIL_FOLDER}},
          ID_OPEN_MAIL,
          IDS_FILE_TEXT_FILTER};
}

}  // namespace

CMailLogLookDlg::CMailLogLookDlg(QWidget* parent, const QString& programFolder, LogCondition condition,
                                 std::shared_ptr<const CLogTransfer> transfer)
    : CLogViewerDlg(parent, MailViewerDefinition(), std::move(condition), std::move(transfer)),
      m_itemViewer(ItemViewerIn(programFolder)) {}

void CMailLogLookDlg::OnOpenMail() {
  if (const std::optional<QString> path = SelectedItemPath(mail_row::kPath, mail_row::kFileName))
    StartExternalProgram(this, m_itemViewer, {*path});
}

void CMailLogLookDlg::OnOpenMailFolder() { OpenSelectedFolder(mail_row::kPath, mail_row::kFileName); }

void CMailLogLookDlg::OnCommand(int commandId) {
  if (commandId == ids::ID_OPEN_MAIL) OnOpenMail();
  if (commandId == ids::ID_OPEN_MAIL_FOLDER) OnOpenMailFolder();
}

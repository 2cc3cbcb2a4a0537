#include "logs/viewers/LookLogDlg.h"

#include "logs/records/LogViewerKind.h"
#include "res/ids/LiveIds.h"
#include "res/ids/LogExportIds.h"
#include "res/ids/LogViewerIds.h"
#include "res/ids/SharedIds.h"

namespace {

CLogViewerDlg::ViewerDefinition RecordViewerDefinition(bool hideTitle) {
  using namespace ids;
  return {IDD_LOOK_LOG,
          IDS_RECORD_VIEWER_CAPTION,
          &kRecordViewer,
          {{IDS_COLUMN_SERIAL, 50, true, u"序号:%s\r\n"},
           {IDS_LOG_COL_IP, 60, false, u"内部IP:%s\r\n"},
           {IDS_LOG_COL_HOST, 60, false, u"机器名:%s\r\n"},
           {IDS_LOG_COL_MAC, 50, false, u"MAC地址:%s\r\n"},
           {IDS_COLUMN_ACCOUNT, 80, false, u"帐号:%s\r\n"},
           {IDS_LOG_COL_SRC_IP, 70, false, u"源IP:%s\r\n"},
           {IDS_LOG_COL_DST_IP, 70, false, u"目的IP:%s\r\n"},
           {IDS_LOG_COL_SERVICE, 70, false, u"服务类型:%s\r\n"},
           {IDS_LOG_COL_CONTENT, 150, false, u"监控内容:%s\r\n"},
           {IDS_LOG_COL_RECEIVER, 50, false, u"接收方:%s\r\n"},
           {IDS_LOG_COL_SENDER, 50, false, u"发送方:%s\r\n"},
           {IDS_LOG_COL_TITLE, hideTitle ? 1 : 100, false, u"标题:%s\r\n"},
           {IDS_LOG_COL_ACTION, 50, false, u"操作类型:%s\r\n"},
           {IDS_LOG_COL_PROTOCOL, 50, false, u"协议类型:%s\r\n"},
           {IDS_LOG_COL_TIME, 100, false, u"时间:%s\r\n"},
           {IDS_LOG_COL_SRC_PORT, 70, true, u"源端口:%s\r\n"},
           {IDS_LOG_COL_DST_PORT, 70, true, u"目的端口:%s\r\n"},
           {IDS_LOG_COL_SRC_MAC, 70, false, u"源MAC地址:%s\r\n"},
           {IDS_LOG_COL_DST_MAC, 70, false, u"目的MAC地址:%s\r\n"},
           {IDS_COLUMN_REMARK, 300, false, u"备注:%s\r\n"}},
          {{ID_OPEN_PAGE, IDS_MENU_OPEN_PAGE}},
          ID_OPEN_PAGE,
          IDS_LOG_TEXT_FILTER};
}

}  // namespace

CLookLogDlg::CLookLogDlg(QWidget* parent, bool hideTitle, LogCondition condition,
                         std::shared_ptr<const CLogTransfer> transfer)
    : CLogViewerDlg(parent, RecordViewerDefinition(hideTitle), std::move(condition), std::move(transfer)) {}

void CLookLogDlg::OnOpenPage() {
  // List column k shows row field k - 1.
  OpenPage(SelectedText(record_row::kReceiver + 1) + SelectedText(record_row::kTitle + 1), true);
}

void CLookLogDlg::OnCommand(int commandId) {
  if (commandId == ids::ID_OPEN_PAGE) OnOpenPage();
}

#include "logs/viewers/WarnLogLookDlg.h"

#include "logs/records/LogViewerKind.h"
#include "res/ids/LogExportIds.h"
#include "res/ids/LogViewerIds.h"
#include "res/ids/SharedIds.h"

namespace {

CLogViewerDlg::ViewerDefinition AlarmViewerDefinition() {
  using namespace ids;
  return {IDD_WARN_LOG,
          IDS_ALARM_VIEWER_CAPTION,
          &kAlarmViewer,
          {{IDS_COLUMN_SERIAL, 50, true, u"序号:%s\r\n"},
           {IDS_LOG_COL_IP, 100, false, u"内部IP:%s\r\n"},
           {IDS_LOG_COL_MAC, 100, false, u"MAC地址:%s\r\n"},
           {IDS_COLUMN_ACCOUNT, 100, false, u"帐号:%s\r\n"},
           {IDS_LOG_COL_SERVICE, 100, false, u"服务类型:%s\r\n"},
           {IDS_LOG_COL_TIME, 100, false, u"时间:%s\r\n"},
           {IDS_LOG_COL_ACTION, 100, false, u"操作类型:%s\r\n"},
           {IDS_LOG_COL_ALARM, 300, false, u"报警信息:%s\r\n"}},
          {},
          0,
          IDS_LOG_TEXT_FILTER};
}

}  // namespace

CWarnLogLookDlg::CWarnLogLookDlg(QWidget* parent, LogCondition condition, std::shared_ptr<const CLogTransfer> transfer)
    : CLogViewerDlg(parent, AlarmViewerDefinition(), std::move(condition), std::move(transfer)) {}

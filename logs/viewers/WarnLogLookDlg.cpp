#include "logs/viewers/WarnLogLookDlg.h"

#include "logs/records/LogViewerKind.h"
#include "res/ids/LogViewerIds.h"

namespace {

CLogViewerDlg::Spec MakeSpec() {
  using namespace ids;
  return {IDD_WARN_LOG,
          IDS_ALARM_VIEWER_CAPTION,
          &kAlarmViewer,
          {{IDS_LOG_COL_SERIAL, 50, true},
           {IDS_LOG_COL_IP, 100},
           {IDS_LOG_COL_MAC, 100},
           {IDS_LOG_COL_ACCOUNT, 100},
           {IDS_LOG_COL_SERVICE, 100},
           {IDS_LOG_COL_TIME, 100},
           {IDS_LOG_COL_ACTION, 100},
           {IDS_LOG_COL_ALARM, 300}},
          {},
          0};
}

}  // namespace

CWarnLogLookDlg::CWarnLogLookDlg(QWidget* parent, const ConsoleContext& context, LogCondition condition)
    : CLogViewerDlg(parent, context, MakeSpec(), std::move(condition)) {}

#include "logs/viewers/LookLogDlg.h"

#include "logs/records/LogViewerKind.h"
#include "res/ids/LiveIds.h"
#include "res/ids/LogViewerIds.h"

namespace {

CLogViewerDlg::Spec MakeSpec(bool hideTitle) {
  using namespace ids;
  return {IDD_LOOK_LOG,
          IDS_RECORD_VIEWER_CAPTION,
          &kRecordViewer,
          {{IDS_LOG_COL_SERIAL, 50, true},   {IDS_LOG_COL_IP, 60},
           {IDS_LOG_COL_HOST, 60},           {IDS_LOG_COL_MAC, 50},
           {IDS_LOG_COL_ACCOUNT, 80},        {IDS_LOG_COL_SRC_IP, 70},
           {IDS_LOG_COL_DST_IP, 70},         {IDS_LOG_COL_SERVICE, 70},
           {IDS_LOG_COL_CONTENT, 150},       {IDS_LOG_COL_RECEIVER, 50},
           {IDS_LOG_COL_SENDER, 50},         {IDS_LOG_COL_TITLE, hideTitle ? 1 : 100},
           {IDS_LOG_COL_ACTION, 50},         {IDS_LOG_COL_PROTOCOL, 50},
           {IDS_LOG_COL_TIME, 100},          {IDS_LOG_COL_SRC_PORT, 70, true},
           {IDS_LOG_COL_DST_PORT, 70, true}, {IDS_LOG_COL_SRC_MAC, 70},
           {IDS_LOG_COL_DST_MAC, 70},        {IDS_LOG_COL_REMARK, 300}},
          {{ID_OPEN_PAGE, IDS_MENU_OPEN_PAGE}},
          ID_OPEN_PAGE};
}

}  // namespace

CLookLogDlg::CLookLogDlg(QWidget* parent, const ConsoleContext& context, bool hideTitle, LogCondition condition)
    : CLogViewerDlg(parent, context, MakeSpec(hideTitle), std::move(condition)) {}

void CLookLogDlg::OnOpenPage() {
  // List column k shows row field k - 1.
  OpenPage(SelectedText(record_row::kReceiver + 1) + SelectedText(record_row::kTitle + 1), true);
}

void CLookLogDlg::OnCommand(int commandId) {
  if (commandId == ids::ID_OPEN_PAGE) OnOpenPage();
}

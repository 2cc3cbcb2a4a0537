#include "logs/query/LogQueryDlgs.h"

#include "console/session/ConsoleContext.h"
#include "console/session/ConsoleSettings.h"
#include "logs/transfer/core/TransferCommand.h"
#include "logs/viewers/FileLogLookDlg.h"
#include "logs/viewers/FluxLogDlg.h"
#include "logs/viewers/LookLogDlg.h"
#include "logs/viewers/MailLogLookDlg.h"
#include "logs/viewers/WarnLogLookDlg.h"
#include "res/ids/LogQueryIds.h"
#include "res/ids/SharedIds.h"

namespace {

using namespace transfer_subtype;
using QueryForm = CLogQueryBaseDlg::QueryForm;
using Wait = CLogQueryBaseDlg::Wait;

QueryForm FormOf(QueryKind kind) {
  switch (kind) {
    case QueryKind::kLog:
      return {ids::IDD_LOG_QUERY,
              ids::IDS_LOG_QUERY_CAPTION,
              kind,
              ids::IDS_LOG_QUERY_BOXES,
              ids::IDC_QUERY_START,
              ids::IDC_QUERY_CLOSE,
              {kData},
              Wait::kFirstInMinute,
              true};
    case QueryKind::kChat:
      return {ids::IDD_CHAT_QUERY,
              ids::IDS_CHAT_QUERY_CAPTION,
              kind,
              ids::IDS_CHAT_QUERY_BOXES,
              ids::IDC_QUERY_START,
              ids::IDC_QUERY_CLOSE,
              {kData},
              Wait::kFirstInMinute,
              true};
    case QueryKind::kMail:
      return {ids::IDD_MAIL_QUERY, ids::IDS_MAIL_QUERY_CAPTION, kind,    ids::IDS_MAIL_QUERY_BOXES,
              ids::IDC_QUERY_OK,   ids::IDC_QUERY_CANCEL,       {kMail}, Wait::kTwoSeconds};
    case QueryKind::kFtp:
      return {ids::IDD_FTP_QUERY, ids::IDS_FTP_QUERY_CAPTION, kind,   ids::IDS_FTP_QUERY_BOXES,
              ids::IDC_QUERY_OK,  ids::IDC_QUERY_CANCEL,      {kFtp}, Wait::kFirstInMinute};
    case QueryKind::kHttp:
      return {ids::IDD_HTTP_QUERY, ids::IDS_HTTP_QUERY_CAPTION, kind,          ids::IDS_HTTP_QUERY_BOXES,
              ids::IDC_QUERY_OK,   ids::IDC_QUERY_CANCEL,       {kWeb, kMail}, Wait::kOneSecond};
    case QueryKind::kWebPage:
      return {ids::IDD_WEB_PAGE_QUERY,
              ids::IDS_WEB_PAGE_QUERY_CAPTION,
              kind,
              0,
              ids::IDC_QUERY_OK,
              ids::IDC_QUERY_CANCEL,
              {kWeb},
              Wait::kOneSecond,
              false,
              false,
              ids::IDS_WEB_PAGE_QUERY_NOTE};
    case QueryKind::kWarn:
      return {ids::IDD_WARN_QUERY,  ids::IDS_WARN_QUERY_CAPTION, kind,    ids::IDS_WARN_QUERY_BOXES,
              ids::IDC_QUERY_START, ids::IDC_QUERY_CLOSE,        {kData}, Wait::kOneSecond};
    case QueryKind::kFlux:
      break;
  }
  return {ids::IDD_FLUX_QUERY,
          ids::IDS_FLUX_QUERY_CAPTION,
          QueryKind::kFlux,
          0,
          ids::IDC_QUERY_START,
          ids::IDC_QUERY_CANCEL,
          {kData},
          Wait::kFirstInMinute,
          true,
          true};
}

// Where the backed-up item viewer lies, for the viewers that open backed-up items.
QString ProgramFolderOf(const ConsoleContext& context) { return QString::fromStdU16String(context.m_settings.Path); }

template <typename Viewer, typename... Extra>
void RunViewer(QWidget* parent, const LogCondition& condition, std::shared_ptr<const CLogTransfer> transfer,
               const Extra&... extra) {
  Viewer viewer(parent, extra..., condition, std::move(transfer));
  viewer.exec();
}

}  // namespace

template <QueryKind Kind>
CQueryDlg<Kind>::CQueryDlg(const ConsoleContext& context, int32_t presetGroup, uint32_t presetIp)
    : CLogQueryBaseDlg(context, presetGroup, presetIp, FormOf(Kind)) {}

template <QueryKind Kind>
void CQueryDlg<Kind>::OpenViewer(const LogCondition& condition, std::shared_ptr<const CLogTransfer> transfer) {
  if constexpr (Kind == QueryKind::kLog || Kind == QueryKind::kChat) {
    // The chat query's viewer hides the title column.
    RunViewer<CLookLogDlg>(this, condition, std::move(transfer), Kind == QueryKind::kChat);
  } else if constexpr (Kind == QueryKind::kMail) {
    RunViewer<CMailLogLookDlg>(this, condition, std::move(transfer), ProgramFolderOf(Context()));
  } else if constexpr (Kind == QueryKind::kWarn) {
    RunViewer<CWarnLogLookDlg>(this, condition, std::move(transfer));
  } else if constexpr (Kind == QueryKind::kFlux) {
    RunViewer<CFluxLogDlg>(this, condition, std::move(transfer));
  } else {
    RunViewer<CFileLogLookDlg>(this, condition, std::move(transfer), ProgramFolderOf(Context()));
  }
}

template class CQueryDlg<QueryKind::kLog>;
template class CQueryDlg<QueryKind::kChat>;
template class CQueryDlg<QueryKind::kMail>;
template class CQueryDlg<QueryKind::kFtp>;
template class CQueryDlg<QueryKind::kHttp>;
template class CQueryDlg<QueryKind::kWebPage>;
template class CQueryDlg<QueryKind::kWarn>;
template class CQueryDlg<QueryKind::kFlux>;

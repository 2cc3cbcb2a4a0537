// The eight query dialogs over CLogQueryBaseDlg, each with its template, boxes, subtypes, wait and viewer: the log
// query (159), the chat log query (343), the mail query (325), the file transfer query (324), the HTTP file query
// (274, two transfers: WEB then MAIL), the full-page query (345), the alarm query (330) and the flux statistics
// query (189), whose window is the flux statistics window.
#pragma once

#include "logs/query/LogQueryBaseDlg.h"

// A query dialog of one kind with its viewer.
template <QueryKind Kind>
class CQueryDlg : public CLogQueryBaseDlg {
 public:
  explicit CQueryDlg(const ConsoleContext& context, int32_t presetGroup = kNoGroup, uint32_t presetIp = kNoAddress);

 protected:
  void OpenViewer(const LogCondition& condition, std::shared_ptr<const CLogTransfer> transfer) override;
};

using CLogQueryDlg = CQueryDlg<QueryKind::kLog>;
using CQueryChatLogDlg = CQueryDlg<QueryKind::kChat>;
using CMailLogQueryDlg = CQueryDlg<QueryKind::kMail>;
using CQueryFtpFileDlg = CQueryDlg<QueryKind::kFtp>;
using CQueryHttpFileDlg = CQueryDlg<QueryKind::kHttp>;
using CWebPageQueryDlg = CQueryDlg<QueryKind::kWebPage>;
using CWarnLogQueryDlg = CQueryDlg<QueryKind::kWarn>;
using CFluxQueryDlg = CQueryDlg<QueryKind::kFlux>;

extern template class CQueryDlg<QueryKind::kLog>;
extern template class CQueryDlg<QueryKind::kChat>;
extern template class CQueryDlg<QueryKind::kMail>;
extern template class CQueryDlg<QueryKind::kFtp>;
extern template class CQueryDlg<QueryKind::kHttp>;
extern template class CQueryDlg<QueryKind::kWebPage>;
extern template class CQueryDlg<QueryKind::kWarn>;
extern template class CQueryDlg<QueryKind::kFlux>;

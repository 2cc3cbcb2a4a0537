/*
 * Forwards each call of the dispatcher's link interface to the CServerLink it holds by reference,
 * which must outlive it.
 */
#include "link/ReplyLink.h"

#include <utility>

#include "link/ServerLink.h"

CRequestComposer& CServerReplyLink::Composer() { return m_link.Composer(); }

void CServerReplyLink::SendString(std::string packet) { m_link.SendString(std::move(packet)); }

void CServerReplyLink::SetState(uint32_t state) { m_link.SetState(state); }

void CServerReplyLink::ReportLinkStatus(int code) { m_link.ReportLinkStatus(code); }

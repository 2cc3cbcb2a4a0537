#include "console/machines/MachineDoc.h"

#include <string>

#include "common/AnsiCodec.h"
#include "common/MachineManager.h"
#include "common/XMLparse/XmlElement.h"
#include "console/session/BrimlowLib.h"
#include "console/session/ConsoleSettings.h"
#include "console/session/core/EnvironmentPort.h"
#include "link/EventLink.h"
#include "link/ReplyLink.h"
#include "link/ReplyQueue.h"
#include "link/ReplyViews.h"
#include "link/ServerLink.h"

CMachineDoc::CMachineDoc() = default;

CMachineDoc::~CMachineDoc() {
  if (m_initialized) OnCloseDocument();
}

void CMachineDoc::SetTransportFactories(LinkTransportFactory command, LinkTransportFactory event) {
  m_commandTransports = std::move(command);
  m_eventTransports = std::move(event);
}

bool CMachineDoc::Initialize(IReplyViews& views, const AdminObjects& admin, const CConsoleSettings& settings) {
  if (m_initialized) return false;
  m_initialized = true;

  m_manager = std::make_unique<CMachineManager>();
  m_serverLink = std::make_unique<CServerLink>();
  m_eventLink = std::make_unique<CEventLink>();
  if (m_commandTransports) m_serverLink->SetTransportFactory(m_commandTransports);
  if (m_eventTransports) m_eventLink->SetTransportFactory(m_eventTransports);
  if (const auto port = PortFromEnvironment(kCommandPortVariable)) m_serverLink->SetPort(*port);
  if (const auto port = PortFromEnvironment(kEventPortVariable)) m_eventLink->SetPort(*port);

  ComposeLogin(settings);
  BrimlowLib().Init(m_manager.get());
  m_serverLink->Reconnect();

  m_replyLink = std::make_unique<CServerReplyLink>(*m_serverLink);
  m_dispatcher = std::make_unique<CReplyDispatcher>(*m_replyLink, views, admin);
  m_replyQueue = std::make_unique<CReplyQueue>();
  m_replyQueue->SetHandler([dispatcher = m_dispatcher.get()](LinkReply& reply) { dispatcher->Apply(reply); });
  m_serverLink->Worker().Start(*m_replyQueue);
  return true;
}

void CMachineDoc::ComposeLogin(const CConsoleSettings& settings) {
  const std::string server = ToAnsi(settings.strServer);
  m_eventLink->SetAddress(server);
  CPurViewManager* rights = m_manager->GetPurView();
  rights->SetUserName(ToAnsi(settings.strUserName));
  rights->SetPassword(settings.PasswordDigest);
  m_serverLink->SetAddress(server);
  std::string packet;
  m_serverLink->Composer().ComposeLogin(*rights->ToXml(), kEditionName, packet);
  m_serverLink->SetLoginPacket(std::move(packet));
}

bool CMachineDoc::BeginNewLogin(IReplyViews& views) {
  if (!m_eventLink) return false;
  m_eventLink->Close();
  // With the worker stopped nothing of the old connection reaches the queue any more.
  m_serverLink->Shutdown();
  m_replyQueue->Clear();
  views.ClearViews();
  m_manager->RemoveAllMachines();
  m_manager->CreateDefaultGroups();
  return true;
}

void CMachineDoc::SendLogin(const CConsoleSettings& settings) {
  if (!m_serverLink) return;
  ComposeLogin(settings);
  m_serverLink->Reconnect();
  if (!m_serverLink->Worker().IsRunning()) m_serverLink->Worker().Start(*m_replyQueue);
}

void CMachineDoc::OnCloseDocument() {
  if (m_serverLink) {
    m_serverLink->Shutdown();
    m_replyQueue.reset();
    m_dispatcher.reset();
    m_replyLink.reset();
    m_serverLink.reset();
  }
  if (m_eventLink) {
    m_eventLink->Close();
    m_eventLink.reset();
  }
  m_manager.reset();
  if (m_initialized) BrimlowLib().Exit();
  m_initialized = false;
}

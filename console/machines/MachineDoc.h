// The machine window's document: owns the console's model of the server's data (the machine manager), the
// command and event links, and the reply queue and dispatcher that apply the command link's replies.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "link/LinkTransport.h"
#include "link/ReplyDispatcher.h"

class CConsoleSettings;
class CEventLink;
class CMachineManager;
class CReplyQueue;
class CServerLink;
class IReplyLink;
class IReplyViews;

class CMachineDoc {
 public:
  // The edition name that every login request carries as "versions".
  static constexpr const char* kEditionName = "COMPANY.SIEVEMARK.6.6";
  // Override the ports 8082 and 8083 when set to a port number.
  static constexpr const char* kCommandPortVariable = "LW_COMMAND_PORT";
  static constexpr const char* kEventPortVariable = "LW_EVENT_PORT";

  CMachineDoc();
  // Closes the document when it is still open.
  ~CMachineDoc();
  CMachineDoc(const CMachineDoc&) = delete;
  CMachineDoc& operator=(const CMachineDoc&) = delete;

  // Null before Initialize and after closing.
  CMachineManager* GetMachineManager() const { return m_manager.get(); }
  CServerLink* GetServerLink() const { return m_serverLink.get(); }
  CEventLink* GetEventLink() const { return m_eventLink.get(); }
  // The main window sets its modal check here.
  CReplyQueue* GetReplyQueue() const { return m_replyQueue.get(); }

  // Replaces the TCP transports of the links (tests); only before Initialize.
  void SetTransportFactories(LinkTransportFactory command, LinkTransportFactory event);

  // Once, after the windows exist: creates the manager and both links, composes the login request from the
  // settings' server, user name and password digest, starts the NetBIOS library and waits until it runs,
  // starts the first connect and the link's worker. views and admin must outlive the document. False when
  // the document was initialised already.
  bool Initialize(IReplyViews& views, const AdminObjects& admin, const CConsoleSettings& settings);

  // The first half of a new login, before the login dialog: both links closed (the worker stopped), waiting
  // replies dropped, then the views emptied and only then the store. False when there is no event link.
  bool BeginNewLogin(IReplyViews& views);
  // After the login dialog's OK: the login request composed anew from the settings, the command link
  // reconnected and its worker running.
  void SendLogin(const CConsoleSettings& settings);

  // Stops the worker before the command link's socket closes, then the event link, the manager and the
  // NetBIOS library.
  void OnCloseDocument();

 private:
  // The settings' address, user name and digest into the links and the rights record, and the login
  // request stored in the command link.
  void ComposeLogin(const CConsoleSettings& settings);

  std::unique_ptr<CMachineManager> m_manager;
  std::unique_ptr<CServerLink> m_serverLink;
  std::unique_ptr<CEventLink> m_eventLink;
  std::unique_ptr<IReplyLink> m_replyLink;
  std::unique_ptr<CReplyDispatcher> m_dispatcher;
  std::unique_ptr<CReplyQueue> m_replyQueue;
  LinkTransportFactory m_commandTransports;
  LinkTransportFactory m_eventTransports;
  bool m_initialized = false;
};

// The console's end of both links wired as the machine document wires it: the command link with its worker,
// reply queue and dispatcher over a store and the administration objects, and the event link, which the fake
// windows connect when the group rules have been loaded, as the machine tree view does.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/MachineManager.h"
#include "common/XMLparse/XmlElement.h"
#include "common/codec/Md5.h"
#include "console/machines/MachineDoc.h"
#include "link/EventLink.h"
#include "link/MessageTypes.h"
#include "link/ReplyDispatcher.h"
#include "link/ReplyLink.h"
#include "link/ReplyQueue.h"
#include "link/ServerLink.h"
#include "sim/SimServer.h"
#include "tests/support/FakeReplyViews.h"

class ConsoleLinks : public AdminStore {
 public:
  ConsoleLinks(uint16_t commandPort, uint16_t eventPort) {
    store.CreateDefaultGroups();
    link.SetAddress("127.0.0.1");
    link.SetPort(commandPort);
    events.SetAddress("127.0.0.1");
    events.SetPort(eventPort);
    queue.SetHandler([this](const LinkReply& reply) {
      log.push_back("reply " + std::to_string(reply.header.m_dwType));
      if (reply.header.m_dwType == MSG_LIBRARY) {
        const std::string* kind = FindField("libtype", reply.fields);
        libtypes.push_back(kind ? std::stoi(*kind) : -1);
      }
      dispatcher.Apply(reply.header, reply.fields, reply.arrival);
    });
    views.onLoggedIn = [this] {
      events.SetUserId(static_cast<uint32_t>(store.GetPurView()->m_nUserId));
      events.ConnectToServer();
    };
    QObject::connect(&link, &CLinkSocket::statusReport,
                     [this](int code, const QString&) { commandStatuses.push_back(code); });
    QObject::connect(&events, &CLinkSocket::statusReport,
                     [this](int code, const QString&) { eventStatuses.push_back(code); });
  }
  ~ConsoleLinks() {
    link.Shutdown();
    events.Close();
  }
  ConsoleLinks(const ConsoleLinks&) = delete;
  ConsoleLinks& operator=(const ConsoleLinks&) = delete;

  // The login request of name and password, hashed as the login dialog hashes it; then a connect and, when it
  // is not running yet, the worker.
  void Login(std::string_view name, std::string_view password) {
    CPurViewManager* rights = store.GetPurView();
    rights->SetUserName(name);
    rights->SetPassword(Md5String(password));
    std::string packet;
    link.Composer().ComposeLogin(*rights->ToXml(), CMachineDoc::kEditionName, packet);
    link.SetLoginPacket(std::move(packet));
    link.Reconnect();
    if (!link.Worker().IsRunning()) link.Worker().Start(queue);
  }

  CMachineManager store;
  // The calls on the windows, each reply as "reply <type>" just before it is applied.
  Log log;
  FakeViews views{&store, log};
  // The kinds of the library replies in the order they were applied.
  std::vector<int32_t> libtypes;
  std::vector<int> commandStatuses;
  std::vector<int> eventStatuses;

  CReplyQueue queue;
  CServerLink link;
  CEventLink events;
  CServerReplyLink replyLink{link};
  CReplyDispatcher dispatcher{replyLink, views, Objects()};
};

// Whether the server has logged a request of type on link.
bool Logged(const CSimServer& server, CSimServer::Link link, uint32_t type);

// The types of the requests that arrived on link, in order, over every connection.
std::vector<uint32_t> LoggedTypes(const CSimServer& server, CSimServer::Link link);

// Runs the event loop until done() holds or the time is up. Unlike QTest::qWaitFor it never sleeps while
// events wait, so a chain of round trips runs at the speed the console would see.
bool RunUntil(const std::function<bool()>& done, int timeoutMs = 5000);

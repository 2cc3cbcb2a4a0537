// The machine document: what Initialize sets up and sends, the ports from the environment, a new login, and
// closing, on fake transports.
#include "console/machines/MachineDoc.h"

#include <gtest/gtest.h>
#include <QCoreApplication>

#include <cstdlib>

#include "common/AnsiCodec.h"
#include "common/MachineManager.h"
#include "common/XMLparse/XmlElement.h"
#include "console/session/BrimlowLib.h"
#include "console/session/ConsoleSettings.h"
#include "link/EventLink.h"
#include "link/MessageTypes.h"
#include "link/ServerLink.h"
#include "platform/Brimlow.h"
#include "tests/support/FakeReplyViews.h"
#include "tests/support/LinkTestUtil.h"
#include "tests/support/PacketTestUtil.h"
#include "tests/support/TempFolder.h"

namespace {

// Keeps one Qt application alive for the whole run. The document's queue needs an event loop, and
// Qt allows a single application object at a time, so the tests share it.
class QtEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    // QCoreApplication keeps a reference to argc and the pointers in argv for as long as it lives,
    // so they have to be static and not locals of SetUp.
    static int argc = 1;
    static char name[] = "console_machines_MachineDocTest";
    static char* argv[] = {name, nullptr};
    m_app = std::make_unique<QCoreApplication>(argc, argv);
  }
  void TearDown() override { m_app.reset(); }

 private:
  std::unique_ptr<QCoreApplication> m_app;
};

// Registered while globals are initialized, which is before the tests start. The test framework
// owns the object and deletes it, so nothing here does.
testing::Environment* const qtEnvironment = testing::AddGlobalTestEnvironment(new QtEnvironment);

// The views of the document's own store; ClearViews notes how many machines the store still held.
class DocViews : public FakeViews {
 public:
  // The base gets no store, because the document has none until Initialize. The override below
  // asks the document each time instead.
  DocViews(CMachineDoc& doc, Log& log) : FakeViews(nullptr, log), doc(doc) {}
  CMachineManager* GetMachineManager() override { return doc.GetMachineManager(); }
  void ClearViews() override {
    // The base notes the call in the log first. The count is taken at this moment, so it tells
    // whether the store was emptied before the views or after them.
    FakeViews::ClearViews();
    machinesAtClear = doc.GetMachineManager() ? doc.GetMachineManager()->GetMachineCount() : -1;
  }

  CMachineDoc& doc;
  // Stays -1 when the views were never cleared, and is set to -1 when they were cleared with no
  // store there.
  int32_t machinesAtClear = -1;
};

// The rights record that a login request carries.
CPurViewManager LoginRights(const std::string& packet) {
  // When a packet can't be decoded, the failure is recorded and the empty record goes back, so the
  // caller's comparisons run and fail too.
  CPurViewManager rights;
  const auto decoded = Decode(packet);
  EXPECT_TRUE(decoded.has_value());
  if (!decoded) return rights;
  EXPECT_EQ(decoded->header.m_dwType, MSG_LOGIN);
  EXPECT_EQ(decoded->header.m_dwService, 0u);
  const std::string* xml = FindField("xml", decoded->fields);
  EXPECT_NE(xml, nullptr);
  EXPECT_EQ(*FindField("versions", decoded->fields), CMachineDoc::kEditionName);
  // The rights travel as XML in one field. Parsing them back lets the tests compare user name and
  // password instead of raw bytes.
  if (xml) rights.FromXml(XmlParseBytes(xml->data(), xml->size()).get());
  return rights;
}

class MachineDocTest : public testing::Test {
 protected:
  void SetUp() override {
    // A port set in the shell or by an earlier test of this process would override the defaults
    // that most tests here expect.
    unsetenv(CMachineDoc::kCommandPortVariable);
    unsetenv(CMachineDoc::kEventPortVariable);
    settings.strServer = u"127.0.0.5";
    settings.strUserName = u"管理员";
    settings.PasswordDigest = "0123456789abcdef0123456789abcdef";
    // Has to come before Initialize, which opens the command connection through these factories.
    doc.SetTransportFactories(commandNet.Factory(), eventNet.Factory());
  }
  // The Brimlow library is started once per process, so a document left open would disturb the
  // next test. Tests that close the document themselves come here a second time, so closing has to
  // work on a closed one as well.
  void TearDown() override { doc.OnCloseDocument(); }

  void Initialize() { ASSERT_TRUE(doc.Initialize(views, admin.Objects(), settings)); }

  TempFolder folder;
  CConsoleSettings settings{FromUtf8(folder.Path()), FromUtf8(folder.Path())};
  AdminStore admin;
  FakeNet commandNet;
  FakeNet eventNet;
  Log log;
  // Declared after the fake nets, the log and the rights store and before the views. Members go in
  // reverse order, so the views go first and the document still finds the nets it was given.
  CMachineDoc doc;
  DocViews views{doc, log};
};

TEST_F(MachineDocTest, InitializeStartsEverythingAndLogsInWithTheStoredUser) {
  EXPECT_EQ(doc.GetMachineManager(), nullptr);
  EXPECT_EQ(doc.GetServerLink(), nullptr);
  Initialize();
  ASSERT_NE(doc.GetMachineManager(), nullptr);
  ASSERT_NE(doc.GetServerLink(), nullptr);
  ASSERT_NE(doc.GetEventLink(), nullptr);
  EXPECT_TRUE(BrimlowIsRunning());
  EXPECT_TRUE(BrimlowLib().IsStarted());
  EXPECT_TRUE(doc.GetServerLink()->Worker().IsRunning());
  // A second call while the document runs is refused, and the connect count below shows that it
  // opened no further connection.
  EXPECT_FALSE(doc.Initialize(views, admin.Objects(), settings));

  // One connect of the command link, to the stored server on the default port; the event link waits.
  ASSERT_EQ(commandNet.wires.size(), 1u);
  EXPECT_TRUE(eventNet.wires.empty());
  FakeWire& wire = commandNet.Last();
  EXPECT_EQ(wire.host, "127.0.0.5");
  EXPECT_EQ(wire.port, CServerLink::kDefaultPort);
  EXPECT_EQ(doc.GetEventLink()->Address(), "127.0.0.5");
  EXPECT_EQ(doc.GetEventLink()->Port(), CEventLink::kDefaultPort);
  // The login waits for the connection: the wire stays empty until Connect reports success, and
  // the login is then the first packet on it.
  EXPECT_TRUE(wire.written.empty());

  wire.Connect();
  const CPurViewManager rights = LoginRights(wire.written);
  EXPECT_EQ(rights.GetUserName(), ToAnsi(u"管理员"));
  EXPECT_EQ(rights.GetPassword(), "0123456789abcdef0123");  // the record keeps 20 bytes

  // Replies go through the document's queue to the dispatcher.
  const size_t sentBefore = wire.written.size();
  wire.Receive(MakePacket(MSG_LOGIN_OK, "x"));
  // The reply passes through a queue, so the event loop has to run before it is handled. The wait
  // ends as soon as something more is written and gives up after five seconds.
  ASSERT_TRUE(QTest::qWaitFor([&] { return wire.written.size() > sentBefore; }, 5000));
  EXPECT_EQ(log.front(), "ClearViews");
  EXPECT_EQ(doc.GetServerLink()->GetState(), CServerLink::kLoggedIn);
  // Without the cut at sentBefore the login request at the start of the buffer would be decoded
  // instead of the new one.
  const auto request = Decode(wire.written.substr(sentBefore));
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->header.m_dwType, MSG_GET_SETTINGS);
}

TEST_F(MachineDocTest, PortsComeFromTheEnvironmentWhenSet) {
  // Initialize reads the variables, so they have to be set before it.
  setenv(CMachineDoc::kCommandPortVariable, "9182", 1);
  setenv(CMachineDoc::kEventPortVariable, "9183", 1);
  Initialize();
  EXPECT_EQ(commandNet.Last().port, 9182);
  EXPECT_EQ(doc.GetEventLink()->Port(), 9183);
}

TEST_F(MachineDocTest, ClosingBeforeAConnectSucceededSendsNothing) {
  Initialize();
  FakeWire& wire = commandNet.Last();
  doc.OnCloseDocument();
  EXPECT_TRUE(wire.written.empty());
  EXPECT_FALSE(wire.Alive());
  EXPECT_EQ(doc.GetMachineManager(), nullptr);
  EXPECT_EQ(doc.GetServerLink(), nullptr);
  EXPECT_EQ(doc.GetEventLink(), nullptr);
  EXPECT_FALSE(BrimlowIsRunning());
  EXPECT_FALSE(BrimlowLib().IsStarted());
  EXPECT_TRUE(eventNet.wires.empty());
}

TEST_F(MachineDocTest, ClosingAfterLoginStopsTheWorkerAndClosesBothLinks) {
  Initialize();
  FakeWire& command = commandNet.Last();
  command.Connect();
  doc.GetEventLink()->ConnectToServer();
  FakeWire& event = eventNet.Last();
  event.Connect();
  // Closing adds nothing to what the login wrote, so there is no farewell packet.
  const size_t sent = command.written.size();
  doc.OnCloseDocument();
  EXPECT_FALSE(command.Alive());
  EXPECT_FALSE(event.Alive());
  EXPECT_EQ(command.written.size(), sent);
  EXPECT_FALSE(BrimlowIsRunning());
}

TEST_F(MachineDocTest, NewLoginEmptiesTheViewsBeforeTheStoreAndSendsTheNewUser) {
  Initialize();
  FakeWire& first = commandNet.Last();
  first.Connect();
  // The reference stays good through the new login: the same store object is emptied and used
  // again, not replaced.
  CMachineManager& store = *doc.GetMachineManager();
  auto machine = std::make_unique<CMachineItem>(&store);
  machine->m_dwIp = 0x0100000A;
  store.AddMachine(std::move(machine));
  doc.GetEventLink()->ConnectToServer();
  eventNet.Last().Connect();

  ASSERT_TRUE(doc.BeginNewLogin(views));
  // One machine was still there when the views were cleared, so they let go of their items before
  // the records behind them were destroyed.
  EXPECT_EQ(views.machinesAtClear, 1);
  EXPECT_EQ(store.FindMachineByIp(0x0100000A), nullptr);
  // The groups don't stay away like the machines: the store has its full set of 100 again after it
  // was emptied.
  EXPECT_EQ(store.GetGroupCount(), 100u);
  EXPECT_FALSE(first.Alive());
  EXPECT_FALSE(eventNet.Last().Alive());
  // Both links are closed and the worker is stopped until SendLogin starts it again, so nothing
  // old can arrive between the two users.
  EXPECT_FALSE(doc.GetServerLink()->Worker().IsRunning());

  settings.strUserName = u"second";
  settings.PasswordDigest = "ffffffffffffffffffffffffffffffff";
  settings.strServer = u"127.0.0.7";
  doc.SendLogin(settings);
  // The new login gets a wire of its own. The first one is dead, and the changed server name
  // applies to both links.
  ASSERT_EQ(commandNet.wires.size(), 2u);
  FakeWire& second = commandNet.Last();
  EXPECT_EQ(second.host, "127.0.0.7");
  EXPECT_EQ(doc.GetEventLink()->Address(), "127.0.0.7");
  EXPECT_TRUE(doc.GetServerLink()->Worker().IsRunning());
  second.Connect();
  const CPurViewManager rights = LoginRights(second.written);
  EXPECT_EQ(rights.GetUserName(), "second");
  // The 32 characters of the digest are cut to 20 here as well.
  EXPECT_EQ(rights.GetPassword(), "ffffffffffffffffffff");
}

}  // namespace

// The log transfer stand-in over loopback: the transfer program (the real Haulmark.exe) fetches the days of the
// server stand-in's log folder by subtype, refuses what the server must not send, and reports refusals with a
// code of its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QPointer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <sys/statvfs.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include "common/AnsiCodec.h"
#include "link/RequestComposer.h"
#include "sim/DayFiles.h"
#include "sim/DemoDays.h"
#include "sim/LogTransferClient.h"
#include "sim/LogTransferProtocol.h"
#include "sim/LogTransferServer.h"
#include "tests/support/SimTestClient.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Paths come back relative to the folder and with forward slashes, so the listings of two roots
// can be compared directly. Folders are not listed, and a missing folder gives an empty set.
std::set<std::string> FilesUnder(const fs::path& folder) {
  std::set<std::string> files;
  std::error_code error;
  // The error_code forms keep a folder that vanishes or can't be read from throwing; the walk just
  // ends there.
  for (fs::recursive_directory_iterator item(folder, error), end; !error && item != end; item.increment(error)) {
    if (item->is_regular_file()) files.insert(item->path().lexically_relative(folder).generic_string());
  }
  return files;
}

// A file that can't be opened reads as empty, so a comparison of contents needs a check of the
// names beside it.
std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Ended {
  int code = -1;
  QString message;
};

// Runs the program to its end, turning this thread's event loop meanwhile (a fake server may live on it); with
// limits of the test's own in its environment.
Ended RunProgram(const QStringList& arguments, const std::map<QString, QString>& environment = {}) {
  QProcess process;
  QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
  // The test's values are laid over the inherited environment, so they win over a variable of the
  // same name and the rest stays as it was.
  for (const auto& [name, value] : environment) variables.insert(name, value);
  process.setProcessEnvironment(variables);
  process.start(QStringLiteral(LW_PROGRAM_FOLDER "/Haulmark.exe"), arguments);
  EXPECT_TRUE(process.waitForStarted());
  // A blocking waitForFinished would stop this thread's event loop, and a HostileLogServer living
  // on it could never accept the connection. The 30 seconds bound a program that hangs.
  EXPECT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 30000));
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

// Each KEY:value is one argument, so a value with a space needs no quoting. The malformed command
// line test changes entries by index (2 is SDATE, 4 is PATH, 8 is PW), so the order here must
// stay.
QStringList Arguments(quint16 port, const std::string& from, const std::string& to, const fs::path& folder,
                      const char* subtype, const char* user = "admin", const char* password = "") {
  return {QStringLiteral("IP:127.0.0.1"),
          QStringLiteral("PORT:%1").arg(port),
          QStringLiteral("SDATE:") + QString::fromStdString(from),
          QStringLiteral("EDATE:") + QString::fromStdString(to),
          QStringLiteral("PATH:") + QString::fromStdString(folder.string()),
          QStringLiteral("TYPE:LOG"),
          QStringLiteral("SUBTYPE:") + subtype,
          QStringLiteral("USER:") + user,
          QStringLiteral("PW:") + password};
}

// Each test gets its own server, served folder and target. The listing of the served files, taken
// once in SetUp, is what the downloads are measured against.
class LogTransferTest : public ::testing::Test {
 protected:
  // The order matters: the server must have started over m_served before its files are listed, or
  // the listing would lack the demo days.
  void SetUp() override {
    server = StartServer(-1, 0, m_served.Path());
    ASSERT_TRUE(server);
    port = server->Server().LogPort();
    ASSERT_NE(port, 0);
    const std::vector<DemoDay> days = LastSevenDays();
    for (const DemoDay& day : days) dayNames.push_back(CDayFiles::DayName(day.year, day.month, day.day));
    served = FilesUnder(m_served.Path());
  }

  // The served files of the days from..to that a subtype brings.
  std::set<std::string> Served(const std::string& from, const std::string& to, log_transfer::Subtype subtype) {
    std::set<std::string> files;
    for (const std::string& file : served) {
      // The day is the first 8 characters and the slash is at 8, so "20240115/web/page.htm" splits
      // into "20240115" and "web/page.htm". Day names of a fixed width compare as text in date
      // order.
      const std::string day = file.substr(0, 8);
      if (day >= from && day <= to && log_transfer::BelongsToSubtype(subtype, day, file.substr(9))) files.insert(file);
    }
    return files;
  }

  // Members are destroyed in reverse order, so the server, declared after both folders, is gone
  // before they are removed.
  TempFolder m_served;
  TempFolder m_target;
  std::unique_ptr<CSimServerThread> server;
  quint16 port = 0;
  std::vector<std::string> dayNames;
  std::set<std::string> served;
};

// Every file kind has to exist on every day, since the subtype test picks single days and would
// otherwise have nothing to fetch for some of them.
TEST_F(LogTransferTest, TheStandInWritesSevenDemoDaysOfEveryFileKindAndReportsItsFolder) {
  ASSERT_EQ(dayNames.size(), 7u);
  for (const std::string& day : dayNames) {
    // The files of a day are named after the day of the month: for 20240115 the stem is "15" and
    // the data file is 20240115/15.data.
    const std::string stem = day.substr(6);
    for (const char* extension : {".data", ".warn", ".file", ".flux"})
      EXPECT_TRUE(served.count(day + "/" + stem + extension)) << day << extension;
    EXPECT_TRUE(served.count(day + "/web/page-1.htm")) << day;
    EXPECT_TRUE(served.count(day + "/mail/mail-1.eml")) << day;
  }
  std::u16string reported;
  // The path is copied out inside the callback, so the comparison below doesn't touch the server's
  // data.
  server->Server().WithData([&](CSimData& data) { reported = data.Settings().m_General.LogPath; });
  EXPECT_EQ(ToUtf8(reported), m_served.Path());
}

TEST_F(LogTransferTest, EachSubtypeBringsItsFilesOfTheChosenDaysUnchangedAndNoPartialFile) {
  using log_transfer::Subtype;
  // The ranges test both ends: MAIL asks for days 2 to 4, so days 0, 1, 5 and 6 must stay out,
  // while FTP and WEB ask for a single day, the last and the first.
  const struct {
    const char* subtype;
    Subtype kind;
    size_t first, last;  // of the seven days
  } cases[] = {
      {"DATA", Subtype::kData, 0, 6}, {"MAIL", Subtype::kMail, 2, 4}, {"FTP", Subtype::kFtp, 6, 6},
      {"WEB", Subtype::kWeb, 0, 0},   {"ALL", Subtype::kAll, 0, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.subtype);
    // A folder for each subtype keeps the files of earlier cases out of the listing. It does not
    // exist yet, so the program has to create it, with a space in its name.
    const fs::path target = fs::path(m_target.Path()) / c.subtype / "with space";
    const Ended run = RunProgram(Arguments(port, dayNames[c.first], dayNames[c.last], target, c.subtype));
    EXPECT_EQ(run.code, kTransferDone) << run.message.toStdString();
    const std::set<std::string> expected = Served(dayNames[c.first], dayNames[c.last], c.kind);
    // Without this, a subtype that matches nothing would pass by comparing two empty sets.
    ASSERT_FALSE(expected.empty());
    // The sets must be equal, so a file too many or one left under a temporary name fails as well
    // as a missing one.
    EXPECT_EQ(FilesUnder(target), expected);
    for (const std::string& file : expected)
      EXPECT_EQ(Contents(target / file), Contents(fs::path(m_served.Path()) / file)) << file;
  }
}

// Two users are added to the running server, and then four logins are refused: two for the name or
// password and two for the right to read logs. The program must pass the server's reason on to its
// standard error.
TEST_F(LogTransferTest, ARefusedUserEndsWithTheServersReasonAndNothingWritten) {
  server->Server().WithData([](CSimData& data) {
    for (const auto& [name, readLog] : {std::pair{"reader2", 2}, std::pair{"noreader", 0}}) {
      auto user = std::make_unique<CPurViewManager>();
      user->SetUserName(name);
      user->SetPassword(PasswordDigest("pw"));
      user->m_bReadLog = readLog;
      // The id follows from the right, 12 for reader2 and 10 for noreader, so the second user does
      // not replace the first.
      user->m_nUserId = 10 + readLog;
      data.Users().AddOrReplace(std::move(user));
    }
  });
  const struct {
    const char* user;
    const char* password;
    const char* reason;
  } cases[] = {
      {"admin", "wrong", "用户名或密码错误"},
      {"nobody", "pw", "用户名或密码错误"},
      {"noreader", "pw", "该用户没有查看日志的权限"},
      {"reader2", "pw", "该用户没有查看日志的权限"},  // only 1 grants the right
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user);
    const Ended run = RunProgram(Arguments(port, dayNames[0], dayNames[6], m_target.Path(), "ALL", c.user, c.password));
    EXPECT_EQ(run.code, kTransferRefused);
    EXPECT_TRUE(run.message.contains(QString::fromUtf8(c.reason))) << run.message.toStdString();
  }
  // One look after the loop is enough, because all four runs share this target and none may leave
  // a file.
  EXPECT_TRUE(FilesUnder(m_target.Path()).empty());
}

// Each case but the last spoils one thing in an argument list that is otherwise complete, so the
// exit code can be put down to that one thing. A run that got as far as connecting would end with
// a different code.
TEST(LogTransferCommandLine, AMalformedCommandLineEndsTheProgramBeforeItConnects) {
  TempFolder target;
  const QStringList good = Arguments(1, "20240101", "20240102", target.Path(), "DATA");
  auto without = [&](int index) {
    QStringList arguments = good;
    arguments.removeAt(index);
    return arguments;
  };
  auto with = [&](int index, const QString& token) {
    QStringList arguments = good;
    arguments[index] = token;
    return arguments;
  };
  const std::vector<QStringList> cases = {
      without(8),                                    // no PW
      with(4, QStringLiteral("PATH:relative/dir")),  // PATH must be absolute
      with(2, QStringLiteral("SDATE:2024-01-01")),
      with(3, QStringLiteral("EDATE:20231231")),  // before SDATE
      with(6, QStringLiteral("SUBTYPE:SOME")),
      with(5, QStringLiteral("TYPE:RULE")),
      good + QStringList{QStringLiteral("PW:again")},
      {QStringLiteral("IP:127.0.0.1 PORT:8084 SDATE:20240101")},  // one argument for all
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Ended run = RunProgram(cases[i]);
    EXPECT_EQ(run.code, kTransferBadCommandLine) << i;
    EXPECT_TRUE(run.message.startsWith(QStringLiteral("Haulmark: "))) << i;
  }
}

// Beside ".." and a leading slash, the empty parts in "a//b" and "a/", the part "." and the
// backslash are refused, although Linux would accept all of them in a path.
TEST(LogTransferPaths, OnlyPathsInsideTheTargetAreTaken) {
  EXPECT_EQ(SafeRelativePath("20240115/web/page.htm"), fs::path("20240115/web/page.htm"));
  for (const char* path : {"", "/etc/passwd", "../x", "20240115/../../x", "a//b", "./a", "a/.", "a\\..\\b", "a/"})
    EXPECT_FALSE(SafeRelativePath(path)) << path;
}

// A server of the test's own that answers a request with chunks it chooses, then closes; or, trickling, sends
// their bytes one at a time every trickleMs and never closes.
class HostileLogServer {
 public:
  // Port 0 lets the system choose a free port, which Port() can give as soon as the constructor is
  // done. The answers go out only while this thread's event loop turns, which RunProgram sees to.
  // The handlers hold this, so the object must stay where it was built.
  explicit HostileLogServer(std::vector<std::pair<uint32_t, FieldList>> answers, int trickleMs = 0)
      : m_answers(std::move(answers)) {
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, [this, trickleMs] {
      QTcpSocket* socket = m_server.nextPendingConnection();
      m_socket = socket;
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, trickleMs] {
        // The request is read and dropped: the answers are fixed beforehand, whatever was asked.
        socket->readAll();
        std::string bytes;
        for (const auto& [type, fields] : m_answers) {
          std::string packet;
          m_composer.PackMessage(fields, packet, type);
          bytes += packet;
        }
        if (trickleMs == 0) {
          socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
          // disconnectFromHost closes only after the written bytes have gone out, so the program
          // gets the whole answer before the end of the connection.
          socket->disconnectFromHost();
          return;
        }
        // The timer is a child of the socket and is deleted with it, so it can't write to a socket
        // that is gone.
        auto* timer = new QTimer(socket);
        // The lambda owns a copy of the bytes and its own position. After the last byte it does
        // nothing more, and the connection stays open and silent.
        QObject::connect(timer, &QTimer::timeout, socket, [socket, bytes, at = size_t{0}]() mutable {
          if (at < bytes.size()) socket->write(&bytes[at++], 1);
        });
        timer->start(trickleMs);
      });
    });
  }
  quint16 Port() const { return m_server.serverPort(); }
  // The QPointer turns null when the socket is deleted, so this tells of a connection that still
  // has its socket, not of any that ever came.
  bool Connected() const { return !m_socket.isNull(); }

 private:
  QTcpServer m_server;
  CRequestComposer m_composer;
  std::vector<std::pair<uint32_t, FieldList>> m_answers;
  QPointer<QTcpSocket> m_socket;
};

// The offset counts the file's own bytes, not the base64 text: after "ab" at 0 the next chunk
// belongs at 2. Base64 lets any bytes travel in a text field.
FieldList Chunk(const std::string& path, int offset, const std::string& data, bool last) {
  FieldList fields;
  AddStringField("path", path, fields);
  AddIntField("offset", offset, fields);
  AddStringField("data", QByteArray::fromStdString(data).toBase64().toStdString(), fields);
  AddIntField("last", last ? 1 : 0, fields);
  return fields;
}

FieldList Result(int code) {
  FieldList fields;
  AddIntField("code", code, fields);
  return fields;
}

// Each answer breaks the transfer at a different point: in the path, in the offsets or in the way
// it ends. The exit code tells a reply that breaks the rules from a connection that ended too
// early.
TEST(LogTransferHostileServer, NothingIsWrittenOutsideTheTargetAndNoHalfFileStays) {
  using log_transfer::kChunk;
  using log_transfer::kResult;
  // In the gap case 2 bytes have arrived and the next chunk says 5 instead of 2. In the half file
  // cases no chunk has its last flag set, and a result of 0 does not make up for that.
  const struct {
    const char* what;
    std::vector<std::pair<uint32_t, FieldList>> answers;
    int code;
  } cases[] = {
      {"a path up and out", {{kChunk, Chunk("../outside.txt", 0, "x", true)}, {kResult, Result(0)}}, kTransferBadReply},
      {"an absolute path", {{kChunk, Chunk("/tmp/lw-outside.txt", 0, "x", true)}}, kTransferBadReply},
      {"a gap in a file",
       {{kChunk, Chunk("d/a.data", 0, "ab", false)}, {kChunk, Chunk("d/a.data", 5, "c", true)}},
       kTransferBadReply},
      {"the end before the file is complete", {{kChunk, Chunk("d/a.data", 0, "ab", false)}}, kTransferNoConnection},
      {"success claimed over a half file",
       {{kChunk, Chunk("d/a.data", 0, "ab", false)}, {kResult, Result(0)}},
       kTransferBadReply},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder outer;
    // The target lies one level inside the temporary folder, so "../outside.txt" would land in
    // outer, where the listing below finds it.
    const fs::path target = fs::path(outer.Path()) / "target";
    HostileLogServer hostile(c.answers);
    const Ended run = RunProgram(Arguments(hostile.Port(), "20240101", "20240101", target, "DATA"));
    EXPECT_EQ(run.code, c.code) << run.message.toStdString();
    EXPECT_EQ(FilesUnder(outer.Path()), std::set<std::string>());
    // The absolute path points outside outer, so no listing covers it and it is looked up by
    // itself.
    EXPECT_FALSE(fs::exists("/tmp/lw-outside.txt"));
  }
}

// The good counterpart of the gap case: the second chunk starts at 3, right after "abc". The
// listing must hold the final name alone, so no working file may remain beside it.
TEST(LogTransferHostileServer, AFileArrivesUnderItsOwnNameOnlyWhenComplete) {
  TempFolder target;
  HostileLogServer hostile({{log_transfer::kChunk, Chunk("20240101/01.data", 0, "abc", false)},
                            {log_transfer::kChunk, Chunk("20240101/01.data", 3, "def", true)},
                            {log_transfer::kResult, Result(0)}});
  const Ended run = RunProgram(Arguments(hostile.Port(), "20240101", "20240101", target.Path(), "DATA"));
  EXPECT_EQ(run.code, kTransferDone) << run.message.toStdString();
  EXPECT_EQ(FilesUnder(target.Path()), std::set<std::string>{"20240101/01.data"});
  EXPECT_EQ(Contents(fs::path(target.Path()) / "20240101/01.data"), "abcdef");
}

TEST(LogTransferHostileServer, ATrickleALinkedTargetFolderOrAFullDiskEndTheTransfer) {
  namespace fs = std::filesystem;
  using log_transfer::kChunk;
  using log_transfer::kResult;
  // 64 << 10 is 65536 bytes. The second chunk starts at that offset, which makes a file of 131072
  // bytes.
  const std::string block(64 << 10, 'd');
  const struct {
    const char* what;
    int trickleMs;
    bool linkedDay;  // target/20240101 is a link to a folder outside
    bool diskFull;   // the margin asked for is more than the disk has free
    int code;
    const char* words;
  } cases[] = {
      {"one byte every 20 ms", 20, false, false, kTransferNoConnection, "服务器没有回答"},
      {"a linked day folder in the target", 0, true, false, kTransferBadReply, "链接"},
      {"a disk about to fill", 0, false, true, kTransferCannotWrite, "磁盘"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder outer;
    const fs::path target = fs::path(outer.Path()) / "target";
    const fs::path outside = fs::path(outer.Path()) / "outside";
    fs::create_directories(target);
    fs::create_directories(outside);
    // The chunk's path, 20240101/01.data, is a good one as text. Only a look at the target on disk
    // shows that its first part leads elsewhere.
    if (c.linkedDay) fs::create_directory_symlink(outside, target / "20240101");
    // A window of one second lets the trickle case end well inside the 30 seconds that RunProgram
    // allows.
    std::map<QString, QString> limits{{"LW_TRANSFER_RATE_WINDOW_MS", "1000"}};
    if (c.diskFull) {
      struct statvfs disk {};
      ASSERT_EQ(statvfs(target.c_str(), &disk), 0);
      // The margin is the space free to ordinary users plus 1 GiB: with 10 GiB free the program is
      // told to keep 11. The disk thus counts as too full without being filled, even if some space
      // is freed meanwhile.
      limits["LW_TRANSFER_DISK_MARGIN"] = QString::number(uint64_t{disk.f_bavail} * disk.f_frsize + (1ull << 30));
    }
    HostileLogServer hostile({{kChunk, Chunk("20240101/01.data", 0, block, false)},
                              {kChunk, Chunk("20240101/01.data", static_cast<int>(block.size()), block, true)},
                              {kResult, Result(0)}},
                             c.trickleMs);
    const Ended run = RunProgram(Arguments(hostile.Port(), "20240101", "20240101", target, "DATA"), limits);
    EXPECT_EQ(run.code, c.code) << run.message.toStdString();
    EXPECT_TRUE(run.message.contains(QString::fromUtf8(c.words))) << run.message.toStdString();
    // No half file stays, and nothing went through the link.
    EXPECT_EQ(FilesUnder(target), std::set<std::string>());
    // The outside folder needs its own listing, because the recursive walk of the target does not
    // go into a linked folder.
    EXPECT_EQ(FilesUnder(outside), std::set<std::string>());
  }
}

TEST(LogTransferCommandLine, ThePasswordLeavesTheProgramsArgumentsAsSoonAsTheyAreRead) {
  // The program's own words, as the system shows them to every local user while it runs.
  TempFolder target;
  // One byte a minute keeps the program waiting for its answer, so it is still running when its
  // command line is read.
  HostileLogServer silent({{log_transfer::kResult, Result(0)}}, 60'000);
  QProcess process;
  process.start(QStringLiteral(LW_PROGRAM_FOLDER "/Haulmark.exe"),
                Arguments(silent.Port(), "20240101", "20240101", target.Path(), "DATA", "admin", "s3cret pass"));
  ASSERT_TRUE(process.waitForStarted());
  // A connection shows that the arguments have been read, so from here on the password must be
  // hidden already.
  ASSERT_TRUE(QTest::qWaitFor([&] { return silent.Connected(); }, 20000));
  // Reading to the end of the stream matters here, since files under /proc report a size of zero.
  std::string shown = Contents("/proc/" + std::to_string(process.processId()) + "/cmdline");
  process.kill();
  process.waitForFinished();
  // The system separates the arguments with null bytes. Spaces in their place let one search cover
  // USER and PW together.
  std::replace(shown.begin(), shown.end(), '\0', ' ');
  EXPECT_EQ(shown.find("s3cret"), std::string::npos) << shown;
  // The value is overwritten in place, so its 11 characters show as 11 stars.
  EXPECT_NE(shown.find("USER:admin PW:***********"), std::string::npos) << shown;
}

// The strings lend their own buffers as argv, so what the function overwrites shows up in words.
// Only an argument that starts with the key counts, in either case: "PW:" inside a path and "pw"
// as a user name stay, and an empty value has nothing to cover.
TEST(LogTransferCommandLine, OnlyThePasswordsValueIsOverwritten) {
  std::string words[] = {"Haulmark.exe", "PATH:/tmp/PW:x", "USER:pw", "pw:secret", "PW:"};
  char* argv[] = {words[0].data(), words[1].data(), words[2].data(), words[3].data(), words[4].data()};
  HidePasswordArgument(5, argv);
  EXPECT_EQ(words[1], "PATH:/tmp/PW:x");
  EXPECT_EQ(words[2], "USER:pw");
  EXPECT_EQ(words[3], "pw:******");
  EXPECT_EQ(words[4], "PW:");
}

}  // namespace

// The login dialog: what OK accepts and stores (the digest of the ANSI password, the saved user and server),
// what it refuses with which box and without storing anything, how it opens again, and its caption timer.
#include "console/session/LoginDlg.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <vector>

#include "common/AnsiCodec.h"
#include "console/controls/ControlId.h"
#include "console/controls/IpAddressEdit.h"
#include "console/controls/MessageBox.h"
#include "console/controls/Str.h"
#include "console/session/ConsoleSettings.h"
#include "console/session/LoginCheck.h"
#include "console/session/RegistryHelper.h"
#include "platform/MemoryRegistry.h"
#include "res/StringTable.h"
#include "res/ids/LoginIds.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TempFolder.h"

namespace {

// MD5 of zero bytes, which is what an empty password gives.
constexpr char kEmptyDigest[] = "d41d8cd98f00b204e9800998ecf8427e";

class LoginDlgTest : public testing::Test {
 protected:
  void SetUp() override {
    auto store = std::make_unique<CMemoryRegistry>();
    m_store = store.get();
    // The backend in use before is kept so that TearDown can put it back.
    m_previous = SetCurrentRegistry(std::move(store));
    SetMessageBoxResponder([this](const BoxRequest& box) {
      boxes.push_back(box.text);
      return QMessageBox::Ok;
    });
  }
  void TearDown() override {
    // The responder refers to this fixture and must be gone before the fixture is.
    SetMessageBoxResponder({});
    SetCurrentRegistry(std::move(m_previous));
  }

  // Every call makes a new object over the same two folders. Followed by Load it acts as a restart
  // of the console, because the store is shared.
  std::unique_ptr<CConsoleSettings> NewSettings() const {
    return std::make_unique<CConsoleSettings>(FromUtf8(folder / "program"), FromUtf8(folder / "data"));
  }
  // Gives nullopt when the value is missing, so a test can tell "never stored" from an empty text.
  std::optional<std::u16string> Stored(std::u16string_view name) const {
    const auto value = m_store->QueryValue(CRegistryHelper::KeyPath(u"sUserInfo"), name);
    return value ? TextOf(*value) : std::nullopt;
  }

  // Fills the dialog's three fields and presses OK.
  static void Enter(CLoginDlg& dialog, const QString& user, const QString& password, const QString& server) {
    auto* userEdit = FindById<QLineEdit>(&dialog, ids::IDC_LOGIN_USER);
    auto* passwordEdit = FindById<QLineEdit>(&dialog, ids::IDC_LOGIN_PASSWORD);
    auto* serverEdit = FindById<CIpAddressEdit>(&dialog, ids::IDC_LOGIN_SERVER);
    // A failed assertion leaves only this helper, but it does so before a missing control is
    // dereferenced.
    ASSERT_TRUE(userEdit && passwordEdit && serverEdit);
    userEdit->setText(user);
    passwordEdit->setText(password);
    serverEdit->SetText(server.toStdU16String());
    // The click is delivered synchronously, so OK has been fully handled when Enter returns and
    // callers can read the result at once. The dialog need not be shown.
    QTest::mouseClick(FindById<QPushButton>(&dialog, ids::IDC_LOGIN_OK), Qt::LeftButton);
  }

  TempFolder folder;
  // Runs before SetUp and uses folder, so folder must stay declared above it. No Load is called
  // here, so the object begins with the defaults.
  std::unique_ptr<CConsoleSettings> settings = NewSettings();
  std::vector<QString> boxes;
  CMemoryRegistry* m_store = nullptr;
  std::unique_ptr<CRegistryBackend> m_previous;
};

TEST_F(LoginDlgTest, LocalAdminWithoutPasswordIsAcceptedWithTheEmptyDigest) {
  CLoginDlg dialog(nullptr, *settings);
  // The timer already runs after construction; a nonzero id marks a dialog that is still open, and
  // the accepted login below resets it to 0.
  EXPECT_NE(dialog.TimerId(), 0);
  Enter(dialog, "admin", "", "127.0.0.1");
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.TimerId(), 0);
  EXPECT_EQ(settings->PasswordDigest, kEmptyDigest);
  EXPECT_EQ(settings->TypedPassword, u"");
  EXPECT_EQ(Stored(u"strUserName"), u"admin");
  EXPECT_EQ(Stored(u"strServer"), u"127.0.0.1");
}

TEST_F(LoginDlgTest, RemoteLoginStoresTheDigestOfTheAnsiPassword) {
  CLoginDlg dialog(nullptr, *settings);
  // Non-ASCII input makes the encoding matter: the digest is taken over the ANSI bytes, while the
  // typed password and the saved user keep their characters.
  Enter(dialog, "管理员", "密码", "192.168.1.20");
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(settings->PasswordDigest, "d2f0a637706a4ff67f6a21ed070aa25c");  // MD5 of the GBK bytes
  EXPECT_EQ(settings->TypedPassword, u"密码");
  EXPECT_EQ(Stored(u"strUserName"), u"管理员");
  EXPECT_EQ(Stored(u"strServer"), u"192.168.1.20");
}

TEST_F(LoginDlgTest, RefusalsShowTheirBoxAndStoreNothing) {
  struct Case {
    const char* user;
    const char* password;
    const char* server;
    uint32_t box;
  };
  // An empty password passes for the loopback address in the first test but not for a remote or
  // blank one. The last row has two faults, no user and no password for a remote server, and shows
  // that the user is checked first.
  const Case cases[] = {
      {"admin", "", "192.168.1.20", ids::IDS_LOGIN_NEEDS_PASSWORD},
      {"admin", "", "", ids::IDS_LOGIN_NEEDS_PASSWORD},  // a blank address reads 0.0.0.0
      {"", "secret", "127.0.0.1", ids::IDS_LOGIN_EMPTY_USER},
      {"", "", "10.0.0.1", ids::IDS_LOGIN_EMPTY_USER},
  };
  for (const Case& c : cases) {
    boxes.clear();
    CLoginDlg dialog(nullptr, *settings);
    Enter(dialog, c.user, c.password, c.server);
    ASSERT_EQ(boxes.size(), 1u) << c.user << '/' << c.server;
    EXPECT_EQ(boxes[0], Str(c.box));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_NE(dialog.TimerId(), 0);  // still open
  }
  // All the rows share one settings object and one store, so a single check after the loop covers
  // every refusal.
  EXPECT_TRUE(settings->PasswordDigest.empty());
  EXPECT_TRUE(settings->TypedPassword.empty());
  EXPECT_FALSE(Stored(u"strUserName").has_value());
  EXPECT_FALSE(Stored(u"strServer").has_value());
  EXPECT_EQ(LoadStr(ids::IDS_LOGIN_EMPTY_USER), u"错误:用户名不能为空!");
}

TEST_F(LoginDlgTest, AServerAddressTypedOverTheShownOneIsTheOneStored) {
  // As a user does: the password, Tab into the address, the new address dots and all, OK.
  CLoginDlg dialog(nullptr, *settings);
  auto* server = FindById<CIpAddressEdit>(&dialog, ids::IDC_LOGIN_SERVER);
  server->SetText(u"127.0.0.1");
  dialog.show();
  dialog.activateWindow();
  // Focus and the Tab key work only in an active window, so the test waits for it before sending
  // keys.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  FindById<QLineEdit>(&dialog, ids::IDC_LOGIN_USER)->setText("admin");
  auto* password = FindById<QLineEdit>(&dialog, ids::IDC_LOGIN_PASSWORD);
  password->setFocus();
  QTest::keyClicks(password, "pw");
  QTest::keyClick(password, Qt::Key_Tab);
  // The focused widget is looked up again for each character, so if a dot moves the focus to
  // another part of the address, the next digits follow it there.
  for (const QChar c : QString("192.168.100.5")) QTest::keyClicks(QApplication::focusWidget(), QString(c));
  EXPECT_EQ(server->text(), "192.168.100.5");
  QTest::mouseClick(FindById<QPushButton>(&dialog, ids::IDC_LOGIN_OK), Qt::LeftButton);
  EXPECT_EQ(Stored(u"strServer"), u"192.168.100.5");
}

TEST_F(LoginDlgTest, OpensAgainWithTheLastUserAndServerAndNoPassword) {
  {
    CLoginDlg dialog(nullptr, *settings);
    Enter(dialog, "operator", "pw", "10.1.2.3");
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
  }
  // The next start reads the saved values.
  const auto restarted = NewSettings();
  // Without Load the new object would show the default user and server and not the saved ones.
  restarted->Load();
  // Covers both ways of opening again: within the same run, with the values still in memory, and
  // after a restart, with the values from the store.
  for (CConsoleSettings* s : {settings.get(), restarted.get()}) {
    CLoginDlg dialog(nullptr, *s);
    EXPECT_EQ(FindById<QLineEdit>(&dialog, ids::IDC_LOGIN_USER)->text(), "operator");
    EXPECT_EQ(FindById<CIpAddressEdit>(&dialog, ids::IDC_LOGIN_SERVER)->text(), "10.1.2.3");
    // The first settings object still holds "pw" as its typed password, and the field must stay
    // empty all the same.
    EXPECT_TRUE(FindById<QLineEdit>(&dialog, ids::IDC_LOGIN_PASSWORD)->text().isEmpty());
    EXPECT_EQ(FindById<QLineEdit>(&dialog, ids::IDC_LOGIN_PASSWORD)->echoMode(), QLineEdit::Password);
  }
}

TEST_F(LoginDlgTest, CancelStopsTheTimerAndStoresNothing) {
  CLoginDlg dialog(nullptr, *settings);
  dialog.show();
  QTest::keyClicks(FindById<QLineEdit>(&dialog, ids::IDC_LOGIN_USER), "admin");
  // QDialog turns Escape into a rejection, the same path as Cancel, and the typed user must not
  // reach the store.
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(dialog.TimerId(), 0);
  EXPECT_TRUE(settings->PasswordDigest.empty());
  EXPECT_FALSE(Stored(u"strUserName").has_value());
}

TEST_F(LoginDlgTest, CaptionChangesWhileTheDialogIsOpen) {
  // The first three numbers lead the caption as unpadded hex: 5, 98 = 0x62 and 998 = 0x3e6 give
  // "5623e6". Another 32 hex digits follow.
  EXPECT_EQ(FormatLoginCaption(5, 98, 998, {2024, 5, 3, 17, 8, 9, 10, 11}), u"5623e6685e72640c66e6fe876765fcb0e8ed77");
  // 9, 99 and 999 each come out as a single 0, which gives the shortest possible lead of three
  // digits.
  EXPECT_EQ(FormatLoginCaption(9, 99, 999, {}).substr(0, 3), u"000");

  CLoginDlg dialog(nullptr, *settings);
  EXPECT_EQ(dialog.windowTitle(), "登陆");
  settings->strUserName = u"admin";
  settings->strServer = u"127.0.0.1";
  // Run again by hand so that the fields take the user and server set just above before the
  // screenshot.
  dialog.OnInitDialog();
  SaveScreenshot(dialog, "login-dialog");
  // qWaitFor keeps the event loop running, without which the timer could not fire.
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.windowTitle() != "登陆"; }, 2000));
  const QString first = dialog.windowTitle();
  // Three leading digits at the least and the 32 that follow make 35.
  EXPECT_GE(first.size(), 35);
  // A second change shows that the timer repeats and does not stop after its first tick.
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.windowTitle() != first; }, 2000));
}

}  // namespace

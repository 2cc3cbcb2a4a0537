// The value-input dialogs as a user works them, answered through the shared dialog answerer: each dialog's
// template, edit and rule, the refusal that keeps it open, and the value it hands back. The rules themselves
// are tested without windows in ValueChecksTest.cpp.
#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>

#include <functional>
#include <memory>

#include "common/TextHelpers.h"
#include "console/controls/ControlId.h"
#include "console/controls/IpAddressEdit.h"
#include "console/controls/Str.h"
#include "editors/values/ValueDlgs.h"
#include "res/ids/SharedIds.h"
#include "res/ids/ValueDlgIds.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Screenshot.h"

namespace {

// Drives the real dialogs through scripted answers. Each test first queues what the user will do,
// in order, and then calls exec(), which blocks until those answers close the dialog. When a
// dialog refuses its input, the script answers the box and then names the same dialog id again,
// because the same window is still open. Afterwards the tests read the result code and the public
// members that hold the accepted value.
uint32_t Ip(const char* dotted) { return *ParseIp(dotted); }

// The id must belong to an address box in this dialog, as the pointer found is used unchecked.
QString AddressText(const QWidget& dialog, int id) { return FindById<CIpAddressEdit>(&dialog, id)->text(); }

TEST(ValueDlg, EachTextDialogRefusesWithItsBoxStaysOpenAndHandsBackTheAcceptedText) {
  // The dialogs are different classes with a common base, so each row carries a function that
  // makes its own. The ids are written as plain numbers, which ties the test to the values
  // themselves and not to the names of the constants.
  struct Case {
    std::function<std::unique_ptr<CValueTextDlg>()> make;
    int dialogId;
    int editId;
    const char* refused;
    uint32_t box;
    const char* typed;
    std::u16string kept;
  };
  const Case cases[] = {
      {[] { return std::make_unique<CAddAdvRuleDlg>(nullptr); }, 174, 1171, "a\"b", 133, "Night (Sat)!",
       u"night (sat)!"},
      {[] { return std::make_unique<CAddFileExternDlg>(nullptr); }, 183, 1218, ".exe", 133, "EXE", u"exe"},
      {[] { return std::make_unique<CAddKeyWordDlg>(nullptr); }, 184, 1219, "free!", 133, "Casino", u"casino"},
      {[] { return std::make_unique<CAddURLDlg>(nullptr); }, 196, 1289, "www.ab", 133, "www.Example.com",
       u"Example.com"},
      {[] { return std::make_unique<CAddMailDlg>(nullptr); }, 188, 1262, "a/b.com", 146, "Mail.Example.com",
       u"mail.example.com"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialogId);
    DialogAnswerer answer;
    // Each refused text breaks a rule of its own kind: a quote in a rule name, a dot in an
    // extension, an exclamation mark in a key word, a site with 2 characters left after the cut, a
    // slash in a mail domain.
    answer.OnDialog(c.dialogId).SetText(c.editId, c.refused).Ok();
    answer.OnBox(c.box).Ok();
    // The second visit proves that the refused text is still in the edit, so the user can correct
    // it instead of typing it again.
    answer.OnDialog(c.dialogId)
        .Then([&](QWidget& dialog) { EXPECT_EQ(FindById<QLineEdit>(&dialog, c.editId)->text(), c.refused); })
        .SetText(c.editId, c.typed)
        .Ok();
    const std::unique_ptr<CValueTextDlg> dialog = c.make();
    EXPECT_EQ(dialog->exec(), QDialog::Accepted);
    // Without this check a dialog that accepted the first text without showing its box could go
    // unnoticed until the value is compared.
    EXPECT_TRUE(answer.Done());
    EXPECT_EQ(dialog->m_strText, c.kept);
  }
}

TEST(ValueDlg, CancelReturnsRejected) {
  DialogAnswerer answer;
  // The word itself would be accepted, so the rejected result can only come from Cancel.
  answer.OnDialog(ids::IDD_ADD_KEY_WORD).SetText(ids::IDC_KEY_WORD, "word").Cancel();
  CAddKeyWordDlg dialog(nullptr);
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
}

TEST(ValueDlg, TheRangeEndFollowsTheStartAndAReversedRangeIsRefused) {
  DialogAnswerer answer;
  answer.OnDialog(ids::IDD_ADD_IP_SECT)
      .SetText(ids::IDC_IP_SECT_START, "192.168.3.7")
      .Then([](QWidget& dialog) { EXPECT_EQ(AddressText(dialog, ids::IDC_IP_SECT_END), "192.168.3.255"); })
      .SetText(ids::IDC_IP_SECT_END, "192.168.3.6")
      .Ok();
  answer.OnBox(ids::IDS_RANGE_REVERSED).Ok();
  // The start goes first, because changing it fills in the end. This range crosses into the next
  // 256 addresses and must be accepted.
  answer.OnDialog(ids::IDD_ADD_IP_SECT)
      .SetText(ids::IDC_IP_SECT_START, "10.0.0.255")
      .SetText(ids::IDC_IP_SECT_END, "10.0.1.0")
      .Ok();
  CAddIPSectDlg dialog(nullptr);
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_TRUE(answer.Done());
  EXPECT_EQ(dialog.m_dwStartIp, Ip("10.0.0.255"));
  EXPECT_EQ(dialog.m_dwEndIp, Ip("10.0.1.0"));
}

TEST(ValueDlg, PortDialogsRefuseWith148AndReadTheLeadingNumber) {
  {
    DialogAnswerer answer;
    // This is 2^32 + 80, which would pass as port 80 if it were cut to 32 bits.
    answer.OnDialog(ids::IDD_ADD_NO_BLOCK_PORT).SetText(ids::IDC_NO_BLOCK_PORT, "4294967376").Ok();
    answer.OnBox(ids::IDS_BAD_PORT).Ok();
    answer.OnDialog(ids::IDD_ADD_NO_BLOCK_PORT).SetText(ids::IDC_NO_BLOCK_PORT, "80abc").Ok();
    CAddNoBlockPortDlg dialog(nullptr);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_nPort, 80);
  }
  DialogAnswerer answer;
  answer.OnDialog(ids::IDD_ADD_PORT_SECT)
      .SetText(ids::IDC_PORT_SECT_START, "81")
      .SetText(ids::IDC_PORT_SECT_END, "80")
      .Ok();
  answer.OnBox(ids::IDS_BAD_PORT).Ok();
  // Only the start is changed, so the end must still hold the refused 80. The result is the
  // one-port range 80 to 80.
  answer.OnDialog(ids::IDD_ADD_PORT_SECT).SetText(ids::IDC_PORT_SECT_START, "80").Ok();
  CAddPortSectDlg dialog(nullptr);
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_EQ(dialog.m_nStartPort, 80);
  EXPECT_EQ(dialog.m_nEndPort, 80);
}

TEST(ValueDlg, TheAddressIsAddedOnlyAfterYes) {
  const QString question = QStringLiteral("您确定要添 10.0.0.5 吗?");
  DialogAnswerer answer;
  answer.OnDialog(ids::IDD_ADD_NO_BLOCK_IP).SetText(ids::IDC_NO_BLOCK_IP, "10.0.0.5").Ok();
  // The box is matched by its whole text, so the address shown in the question is checked too.
  answer.OnBox(question).No();
  // Nothing is typed this time: after No the dialog must still hold the address, and OK asks the
  // same question again.
  answer.OnDialog(ids::IDD_ADD_NO_BLOCK_IP).Ok();
  answer.OnBox(question).Yes();
  CAddNoBlockIPDlg dialog(nullptr);
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_TRUE(answer.Done());
  EXPECT_EQ(dialog.m_dwInputIp, Ip("10.0.0.5"));
}

TEST(ValueDlg, TheSubnetDialogStaysOpenSilentlyOnNoSubnet) {
  DialogAnswerer answer;  // a box would fail the test
  // The first OK is pressed on an untouched dialog with a blank subnet, the second on typed zeros.
  // Both leave it open, and the mask keeps its preset value until the end.
  answer.OnDialog(ids::IDD_ADD_SUBNET)
      .Then([](QWidget& dialog) {
        EXPECT_TRUE(FindById<CIpAddressEdit>(&dialog, ids::IDC_SUBNET)->IsBlank());
        EXPECT_EQ(AddressText(dialog, ids::IDC_SUBNET_MASK), "255.255.255.0");
      })
      .Ok();
  answer.OnDialog(ids::IDD_ADD_SUBNET).SetText(ids::IDC_SUBNET, "0.0.0.0").Ok();
  answer.OnDialog(ids::IDD_ADD_SUBNET).SetText(ids::IDC_SUBNET, "192.168.0.0").Ok();
  CAddSubNetDlg dialog(nullptr);
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_TRUE(answer.Done());
  EXPECT_TRUE(answer.Boxes().empty());
  EXPECT_EQ(dialog.m_strSubnet, u"192.168.0.0");
  EXPECT_EQ(dialog.m_strMask, u"255.255.255.0");
}

// Passes once a path comes back for each picture; what the pictures show is not compared.
TEST(ValueDlg, Screenshots) {
  CAddURLDlg site(nullptr);
  EXPECT_FALSE(SaveScreenshot(site, "ValueDlg_Site").isEmpty());
  CAddSubNetDlg subnet(nullptr);
  EXPECT_FALSE(SaveScreenshot(subnet, "ValueDlg_Subnet").isEmpty());
}

}  // namespace

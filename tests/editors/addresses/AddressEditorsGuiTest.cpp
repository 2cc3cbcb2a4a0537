// The never-blocked and idle address editors as a user works them: the limits checked before the value
// dialog, the boxes of a held start, the requests of each addition and deletion, the one whole list on OK,
// and the link check before every request. The window-free core is tested in AddressEditsTest.cpp.
#include <gtest/gtest.h>
#include <QListWidget>

#include <string>
#include <vector>

#include "common/XMLparse/XmlElement.h"
#include "editors/addresses/IdleIPSectMgrDlg.h"
#include "editors/addresses/NoBlockManagerDlg.h"
#include "link/MessageTypes.h"
#include "res/ids/PolicyEditorIds.h"
#include "res/ids/SharedIds.h"
#include "res/ids/ValueDlgIds.h"
#include "tests/editors/EditorGuiTest.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Screenshot.h"

namespace {

// Works the two address dialogs with queued answers and compares three things: the list shown, the
// console's copy and the packets sent. The never-blocked editor sends each change as it is made,
// while the idle editor changes the copy and sends the whole list on OK. Sent() and Boxes() give
// what has come since they were last asked, so each check covers only the steps just before it.
// Answers have to be queued before the click that opens their dialog.
class AddressEditorsTest : public EditorGuiTest {
 protected:
  static uint32_t Nth(int n) { return Ip("10.1." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 1)); }
  // The address dialog answered with the address and Yes to its question.
  static void AnswerAddress(DialogAnswerer& answer, const char* dotted) {
    answer.OnDialog(ids::IDD_ADD_NO_BLOCK_IP).SetText(ids::IDC_NO_BLOCK_IP, dotted).Ok();
    // The question must quote the address as typed, so a wrong address in it fails the test as
    // well.
    answer.OnBox(QStringLiteral("您确定要添 %1 吗?").arg(dotted)).Yes();
  }
  static void AnswerRange(DialogAnswerer& answer, const char* start, const char* end) {
    answer.OnDialog(ids::IDD_ADD_IP_SECT)
        .SetText(ids::IDC_IP_SECT_START, start)
        .SetText(ids::IDC_IP_SECT_END, end)
        .Ok();
  }
  CIPMangager& NeverBlocked() { return manager.GetNeverBlocked(); }
  CIPSectManager& IdleRanges() { return manager.GetIdleRanges(); }
};

TEST_F(AddressEditorsTest, The500thNeverBlockedAddressIsTakenAndThe501stRefusedBeforeItIsAskedFor) {
  // Put straight into the set, one below the limit of 500, so no requests are sent for them.
  for (int n = 0; n < 499; ++n) NeverBlocked().Add(Nth(n));
  CNoBlockManagerDlg dialog(context.m_context);
  EXPECT_EQ(dialog.List()->count(), 499);
  DialogAnswerer answer;
  // Lies outside the 10.1 addresses used for filling, so it cannot be turned away as a duplicate.
  AnswerAddress(answer, "192.168.9.9");
  Click(dialog, ids::IDC_NO_BLOCK_ADD);
  EXPECT_TRUE(answer.Done());
  EXPECT_EQ(dialog.List()->count(), 500);
  EXPECT_TRUE(NeverBlocked().Contains(Ip("192.168.9.9")));
  // Only the address added through the dialog went out. Reading it here also clears the way for
  // the check that the refused one sends nothing.
  EXPECT_EQ(Sent().size(), 1u);

  answer.OnBox(ids::IDS_NO_BLOCK_FULL).Ok();  // and no address dialog
  Click(dialog, ids::IDC_NO_BLOCK_ADD);
  EXPECT_TRUE(answer.Done());
  // The refusal leaves the set at 500, in step with the list.
  EXPECT_EQ(NeverBlocked().Count(), 500u);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(AddressEditorsTest, NeverBlockedAdditionsAndDeletionsGoOutAtOnceWithTheDottedAddress) {
  NeverBlocked().Add(Ip("10.0.0.7"));
  CNoBlockManagerDlg dialog(context.m_context);
  (void)SaveScreenshot(dialog, "never-blocked-addresses");
  DialogAnswerer answer;
  AnswerAddress(answer, "10.0.0.7");  // held already: nothing, silently
  AnswerAddress(answer, "10.0.0.8");
  Click(dialog, ids::IDC_NO_BLOCK_ADD);
  Click(dialog, ids::IDC_NO_BLOCK_ADD);
  EXPECT_TRUE(answer.Done());
  EXPECT_EQ(Lines(*dialog.List()), (QStringList{"10.0.0.7", "10.0.0.8"}));

  Select(*dialog.List(), "10.0.0.7");
  // After No the entry is still there and still selected, which the second click relies on.
  answer.OnBox(QStringLiteral("您确定要删除 10.0.0.7 吗?")).No();
  Click(dialog, ids::IDC_NO_BLOCK_DELETE);
  answer.OnBox(QStringLiteral("您确定要删除 10.0.0.7 吗?")).Yes();
  Click(dialog, ids::IDC_NO_BLOCK_DELETE);
  EXPECT_TRUE(answer.Done());
  EXPECT_EQ(Lines(*dialog.List()), QStringList{"10.0.0.8"});
  EXPECT_FALSE(NeverBlocked().Contains(Ip("10.0.0.7")));

  const std::vector<DecodedPacket> sent = Sent();
  // Four actions but two requests: neither the duplicate nor the deletion answered with No may
  // send anything.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].header.m_dwType, static_cast<uint32_t>(MSG_ADD_ALLOWED_IP));
  EXPECT_EQ(sent[0].fields, (FieldList{{"ip", "10.0.0.8"}}));
  EXPECT_EQ(sent[1].header.m_dwType, static_cast<uint32_t>(MSG_REMOVE_ALLOWED_IP));
  EXPECT_EQ(sent[1].fields, (FieldList{{"ip", "10.0.0.7"}}));
  // Questions that were answered above do not count here, so the duplicate must have raised no
  // message.
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(AddressEditorsTest, The20thIdleRangeIsTakenAndThe21stRefused) {
  for (int n = 0; n < 19; ++n) IdleRanges().Add(Nth(n * 10), Nth(n * 10 + 5));
  CIdleIPSectMgrDlg dialog(context.m_context);
  DialogAnswerer answer;
  AnswerRange(answer, "10.2.0.1", "10.2.0.9");
  Click(dialog, ids::IDC_IDLE_ADD);
  answer.OnBox(ids::IDS_RANGES_FULL).Ok();  // and no range dialog
  Click(dialog, ids::IDC_IDLE_ADD);
  EXPECT_TRUE(answer.Done());
  EXPECT_EQ(dialog.List()->count(), 20);
  EXPECT_EQ(IdleRanges().Count(), 20u);
}

TEST_F(AddressEditorsTest, AnIdleRangeMayOverlapButNotShareItsStart) {
  IdleRanges().Add(Ip("10.0.0.1"), Ip("10.0.0.5"));
  CIdleIPSectMgrDlg dialog(context.m_context);
  (void)SaveScreenshot(dialog, "idle-ranges");
  DialogAnswerer answer;
  // Refused for its start alone, though its end differs from the range held. The next one overlaps
  // that range and shares its end, and is taken.
  AnswerRange(answer, "10.0.0.1", "10.0.0.9");
  answer.OnBox(ids::IDS_RANGE_START_TAKEN).Ok();
  AnswerRange(answer, "10.0.0.2", "10.0.0.5");
  Click(dialog, ids::IDC_IDLE_ADD);
  Click(dialog, ids::IDC_IDLE_ADD);
  EXPECT_TRUE(answer.Done());
  EXPECT_EQ(Lines(*dialog.List()), (QStringList{"10.0.0.1/10.0.0.5", "10.0.0.2/10.0.0.5"}));

  Select(*dialog.List(), "10.0.0.1/10.0.0.5");
  answer.OnBox(QStringLiteral("您确定要删除 10.0.0.1/10.0.0.5 吗?")).Yes();
  Click(dialog, ids::IDC_IDLE_DELETE);
  EXPECT_TRUE(answer.Done());
  EXPECT_FALSE(IdleRanges().Contains(Ip("10.0.0.1")));
  EXPECT_EQ(Lines(*dialog.List()), QStringList{"10.0.0.2/10.0.0.5"});
  EXPECT_TRUE(Sent().empty());  // nothing before OK
}

TEST_F(AddressEditorsTest, IdleRangesGoOutOnceOnOkAndOnlyWhenChanged) {
  {
    CIdleIPSectMgrDlg dialog(context.m_context);
    // OK on an untouched list closes the dialog and sends nothing.
    Click(dialog, 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(Sent().empty());
  }
  {
    // Cancel keeps what was added in the console's copy, unsent.
    CIdleIPSectMgrDlg dialog(context.m_context);
    DialogAnswerer answer;
    AnswerRange(answer, "10.0.0.1", "10.0.0.5");
    Click(dialog, ids::IDC_IDLE_ADD);
    EXPECT_TRUE(answer.Done());
    Click(dialog, 2);
    EXPECT_TRUE(IdleRanges().Contains(Ip("10.0.0.1")));
    EXPECT_TRUE(Sent().empty());
  }
  // Removes what the cancelled dialog left behind; otherwise the same start would be refused as
  // taken and the list would count as unchanged.
  IdleRanges().RemoveAll();
  CIdleIPSectMgrDlg dialog(context.m_context);
  DialogAnswerer answer;
  AnswerRange(answer, "10.0.0.1", "10.0.0.5");
  Click(dialog, ids::IDC_IDLE_ADD);
  EXPECT_TRUE(answer.Done());
  Click(dialog, 1);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  const std::vector<DecodedPacket> sent = Sent();
  // One packet for the whole list, however many ranges it holds.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header.m_dwType, static_cast<uint32_t>(MSG_IDLE_RANGES));
  EXPECT_EQ(sent[0].header.AccountWord(0), 0u);
  EXPECT_EQ(sent[0].header.AccountWord(1), 0u);
  ASSERT_EQ(sent[0].fields.size(), 1u);
  // The single field is XML, so it is parsed and the range compared in its attribute, written as
  // start/end.
  const auto element = XmlParseBytes(sent[0].fields[0].value.data(), sent[0].fields[0].value.size());
  ASSERT_TRUE(element);
  EXPECT_EQ(element->GetAttribute(u"V"), u"10.0.0.1/10.0.0.5");
}

TEST_F(AddressEditorsTest, WhileTheLinkIsDownNothingIsSentOrChanged) {
  NeverBlocked().Add(Ip("10.0.0.7"));
  CNoBlockManagerDlg never(context.m_context);
  // Selected now so that the delete further down has an entry to work on.
  Select(*never.List(), "10.0.0.7");
  {
    // The link drops while the address dialog is open.
    DialogAnswerer answer;
    answer.OnDialog(ids::IDD_ADD_NO_BLOCK_IP)
        .SetText(ids::IDC_NO_BLOCK_IP, "10.0.0.8")
        .Then([this](QWidget&) { DropLink(); })
        .Ok();
    // The question is still asked and answered with Yes. The link is checked after it and before
    // the set changes, so the address must not turn up in the list.
    answer.OnBox().Yes();
    Click(never, ids::IDC_NO_BLOCK_ADD);
    EXPECT_TRUE(answer.Done());
  }
  // With the link already down no dialog answer is queued: both buttons must stop at the message
  // before asking anything.
  Click(never, ids::IDC_NO_BLOCK_ADD);
  Click(never, ids::IDC_NO_BLOCK_DELETE);
  // One box each for the addition cut off midway, the second addition and the deletion.
  EXPECT_EQ(Boxes(), (std::vector<QString>{Str(140), Str(140), Str(140)}));
  EXPECT_EQ(Lines(*never.List()), QStringList{"10.0.0.7"});
  EXPECT_EQ(NeverBlocked().Count(), 1u);

  // The idle list stays open on OK, its change unsent.
  CIdleIPSectMgrDlg idle(context.m_context);
  DialogAnswerer answer;
  // Adding a range works without the link, because it touches only the console's copy until OK.
  AnswerRange(answer, "10.0.0.1", "10.0.0.5");
  Click(idle, ids::IDC_IDLE_ADD);
  EXPECT_TRUE(answer.Done());
  Click(idle, 1);
  EXPECT_EQ(Boxes(), std::vector<QString>{Str(140)});
  // The dialog was not accepted, so the unsent change is not passed off as saved.
  EXPECT_EQ(idle.result(), 0);
  EXPECT_TRUE(Sent().empty());
}

}  // namespace

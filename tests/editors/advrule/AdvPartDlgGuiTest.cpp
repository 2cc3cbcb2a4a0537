// The part editors of an advanced rule as a user works them: the mode they open in, the lists each mode
// enables, adding through the value dialogs with the refusals and the silent duplicates, deleting, the
// questions of OK, and Cancel, which undoes nothing; and the backup part, whose boxes are the backup rule's.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/AdvRule.h"
#include "common/Rule.h"
#include "common/TextHelpers.h"
#include "console/controls/ControlId.h"
#include "console/controls/Str.h"
#include "editors/advrule/AdvInfoBackRuleDlg.h"
#include "editors/advrule/AdvPartDlgs.h"
#include "editors/backup/BackupRulePage.h"
#include "res/ids/AdvRuleIds.h"
#include "res/ids/SharedIds.h"
#include "res/ids/ValueDlgIds.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Screenshot.h"

namespace {

using namespace ids;

// The finder captures the caller's rule by reference and hands out its address, so the rule has to
// be declared before the editor and outlive it. A part without a case gives null, which the
// callers would dereference unchecked.
std::unique_ptr<CAdvPartDlg> MakeEditor(AdvPart part, CAdvRule& rule) {
  switch (part) {
    case AdvPart::kIp:
      return std::make_unique<CAdvIPRuleDlg>(nullptr, [&rule] { return &rule; });
    case AdvPart::kPort:
      return std::make_unique<CAdvPortRuleDlg>(nullptr, [&rule] { return &rule; });
    case AdvPart::kKeyWord:
      return std::make_unique<CAdvKeyWordDlg>(nullptr, [&rule] { return &rule; });
    case AdvPart::kFileDown:
      return std::make_unique<CAdvFileDownDlg>(nullptr, [&rule] { return &rule; });
    case AdvPart::kFileUp:
      return std::make_unique<CAdvFileRuleUPDlg>(nullptr, [&rule] { return &rule; });
    case AdvPart::kSendMail:
      return std::make_unique<CAdvSendMailRuleDlg>(nullptr, [&rule] { return &rule; });
    case AdvPart::kReceiveMail:
      return std::make_unique<CAdvRecvMailRuleDlg>(nullptr, [&rule] { return &rule; });
  }
  return nullptr;
}

// The result refers to the mode field inside the rule, not to a copy: written before the editor is
// made, it is the mode the editor opens with, and read later it shows what the editor stored. For
// kPort, box 0 is the TCP half and box 1 the UDP half.
int32_t& Mode(AdvPart part, CAdvRule& rule, size_t box = 0) { return *BindPart(part, rule)[box].mode; }

QListWidget* List(const QWidget& dialog, int id) { return FindById<QListWidget>(&dialog, id); }
// click() does nothing on a disabled button, so a test first has to choose the mode that enables
// the buttons it presses.
void Click(const QWidget& dialog, int id) { FindById<QAbstractButton>(&dialog, id)->click(); }
// isEnabled() does not need a visible widget, so dialogs that were never shown can be asked too.
bool Enabled(const QWidget& dialog, int id) { return FindById<QWidget>(&dialog, id)->isEnabled(); }

// The address dialog with its own question answered Yes.
void AnswerAddress(DialogAnswerer& answer, const char* dotted) {
  answer.OnDialog(IDD_ADD_NO_BLOCK_IP).SetText(IDC_NO_BLOCK_IP, dotted).Ok();
  answer.OnBox().Yes();
}

// Unlike the address dialog, this one closes on OK without a question, so no box is queued; a test
// adds the box it expects from the editor itself.
void AnswerRange(DialogAnswerer& answer, const char* start, const char* end) {
  answer.OnDialog(IDD_ADD_IP_SECT).SetText(IDC_IP_SECT_START, start).SetText(IDC_IP_SECT_END, end).Ok();
}

// The correction reaches the rule while the editor is being made, before exec() runs, and Cancel
// does not bring the old value back. A stored 7 in the address part therefore reads 0 at both
// checks.
TEST(AdvPartDlgTest, AModeWithoutARadioOpensAsModeZeroAndStaysZeroAfterCancel) {
  struct Case {
    AdvPart part;
    int32_t stored;
    int checked;  // the radio checked on opening
    // The mode in the rule after opening, and again after Cancel.
    int32_t mode;
  };
  // Whether a number counts as a mode depends on the part: a stored 2 falls to 0 in the keyword
  // part but stays 2 in the download part.
  const Case cases[] = {
      {AdvPart::kIp, 7, IDC_MODE_NONE, 0},          {AdvPart::kKeyWord, 2, IDC_MODE_NONE, 0},
      {AdvPart::kPort, -1, IDC_MODE_NONE, 0},       {AdvPart::kFileDown, 2, IDC_MODE_BLOCK, 2},
      {AdvPart::kSendMail, 1, IDC_MAIL_S_MODE1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.part));
    CAdvRule rule(nullptr);
    Mode(c.part, rule) = c.stored;
    const auto dialog = MakeEditor(c.part, rule);
    EXPECT_TRUE(FindById<QRadioButton>(dialog.get(), c.checked)->isChecked());
    EXPECT_EQ(Mode(c.part, rule), c.mode);
    DialogAnswerer answer;
    // Queued before exec(), which blocks until the dialog closes.
    answer.OnDialog(PartEditorFormOf(c.part).templateId).Cancel();
    EXPECT_EQ(dialog->exec(), QDialog::Rejected);
    EXPECT_EQ(Mode(c.part, rule), c.mode);
  }
}

// No OK is pressed here: the click alone has to write the mode. A list and its Add and Delete
// buttons switch together.
TEST(AdvPartDlgTest, EachModeStoresAtOnceAndEnablesItsList) {
  CAdvRule rule(nullptr);
  CAdvIPRuleDlg dialog(nullptr, [&rule] { return &rule; });
  const int allowed[] = {IDC_IP_ALLOWED, IDC_IP_ADD, IDC_IP_DELETE};
  const int blocked[] = {IDC_IP_RANGES, IDC_IP_ADD_RANGE, IDC_IP_DELETE_RANGE};
  struct Case {
    int radio;
    int32_t mode;
    bool allowedOn;
    bool blockedOn;
  };
  // Mode 0 comes last, reached from mode 2, so it has to disable the controls that the step before
  // enabled.
  const Case cases[] = {
      {IDC_MODE_ALLOW, 1, true, false}, {IDC_MODE_BLOCK, 2, false, true}, {IDC_MODE_NONE, 0, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Click(dialog, c.radio);
    EXPECT_EQ(rule.m_ipRule.m_nCtrlType, c.mode);
    for (int id : allowed) EXPECT_EQ(Enabled(dialog, id), c.allowedOn) << id;
    for (int id : blocked) EXPECT_EQ(Enabled(dialog, id), c.blockedOn) << id;
  }
}

TEST(AdvPartDlgTest, AddressesAndRangesGoIntoTheRuleWithTheirRefusals) {
  CAdvRule rule(nullptr);
  // Mode 1 enables the address list, so its Add button can be clicked without choosing a radio
  // first.
  rule.m_ipRule.m_nCtrlType = 1;
  for (int i = 0; i < 18; ++i) rule.m_ipRule.ranges.Add(*ParseIp("10.1." + std::to_string(i) + ".0"), 0);
  rule.m_ipRule.ranges.Add(*ParseIp("10.0.0.1"), *ParseIp("10.0.0.5"));
  CAdvIPRuleDlg dialog(nullptr, [&rule] { return &rule; });
  dialog.show();
  EXPECT_EQ(List(dialog, IDC_IP_RANGES)->count(), 19);

  // An address already allowed is skipped without a word: the boxes are the address dialog's own questions.
  {
    DialogAnswerer answer;
    AnswerAddress(answer, "10.0.0.7");
    AnswerAddress(answer, "10.0.0.7");
    Click(dialog, IDC_IP_ADD);
    Click(dialog, IDC_IP_ADD);
    EXPECT_TRUE(answer.Done());
    // Two clicks, two questions: a refusal of the repeated address would have been a third box.
    EXPECT_EQ(answer.Boxes().size(), 2u);
    EXPECT_EQ(List(dialog, IDC_IP_ALLOWED)->count(), 1);
    EXPECT_TRUE(rule.m_ipRule.addresses.Contains(*ParseIp("10.0.0.7")));
  }

  // A range whose start is taken is refused; one that only overlaps is taken; at 20 the dialog does not open.
  Click(dialog, IDC_MODE_BLOCK);
  DialogAnswerer answer;
  AnswerRange(answer, "10.0.0.1", "10.0.0.9");
  answer.OnBox(IDS_RANGE_START_TAKEN).Ok();
  AnswerRange(answer, "10.0.0.2", "10.0.0.9");
  answer.OnBox(IDS_RANGES_FULL).Ok();
  // The first click is refused for its start, the second fills the set, the third meets the full
  // set.
  for (int i = 0; i < 3; ++i) Click(dialog, IDC_IP_ADD_RANGE);
  EXPECT_TRUE(answer.Done());
  EXPECT_EQ(rule.m_ipRule.ranges.Count(), 20u);
  EXPECT_TRUE(rule.m_ipRule.ranges.Contains(*ParseIp("10.0.0.2")));
  EXPECT_EQ(List(dialog, IDC_IP_RANGES)->findItems("10.0.0.2/10.0.0.9", Qt::MatchExactly).size(), 1);
  // The refused range did not overwrite the end of the one already held.
  EXPECT_EQ(List(dialog, IDC_IP_RANGES)->findItems("10.0.0.1/10.0.0.5", Qt::MatchExactly).size(), 1);
  (void)SaveScreenshot(dialog, "adv-ip-rule");
}

// Each case fills one set with a single entry, opens the editor on it and deletes through the
// list, counting what the rule has left after each answer.
TEST(AdvPartDlgTest, DeletingRemovesWhatTheEntryWasListedFrom) {
  struct Case {
    const char* name;
    AdvPart part;
    size_t box;
    // The mode that enables the list and its Delete button; in another mode the clicks would do
    // nothing.
    int32_t mode;
    std::function<void(CAdvRule&)> fill;
    int list;
    int remove;
    std::function<size_t(const CAdvRule&)> left;
  };
  const Case cases[] = {
      {"address", AdvPart::kIp, 0, 1, [](CAdvRule& r) { r.m_ipRule.addresses.Add(*ParseIp("10.0.0.7")); },
       IDC_IP_ALLOWED, IDC_IP_DELETE, [](const CAdvRule& r) { return r.m_ipRule.addresses.Count(); }},
      {"address range", AdvPart::kIp, 0, 2,
       [](CAdvRule& r) { r.m_ipRule.ranges.Add(*ParseIp("10.0.0.1"), *ParseIp("10.0.0.5")); }, IDC_IP_RANGES,
       IDC_IP_DELETE_RANGE, [](const CAdvRule& r) { return r.m_ipRule.ranges.Count(); }},
      {"UDP port", AdvPart::kPort, 1, 1, [](CAdvRule& r) { r.m_udpRule.ports.Add(53); }, IDC_PORT_UDP_PORTS,
       IDC_PORT_UDP_DELETE, [](const CAdvRule& r) { return r.m_udpRule.ports.Count(); }},
      {"TCP port range", AdvPart::kPort, 0, 2, [](CAdvRule& r) { r.m_tcpRule.ranges.Add(100, 200); },
       IDC_PORT_TCP_RANGES, IDC_PORT_TCP_DELETE_RANGE, [](const CAdvRule& r) { return r.m_tcpRule.ranges.Count(); }},
      // Bytes of no text of the code page: the entry shows another text, but removes these bytes.
      {"extension", AdvPart::kFileUp, 0, 2, [](CAdvRule& r) { r.m_fileUp.block.Add("ab\xFF"); }, IDC_WORDS_BLOCKED,
       IDC_WORDS_DELETE_BLOCKED, [](const CAdvRule& r) { return r.m_fileUp.block.Count(); }},
      {"receiver domain", AdvPart::kReceiveMail, 1, 1, [](CAdvRule& r) { r.m_recvMail.rBox.allow.Add("example.com"); },
       IDC_MAIL_R_ALLOWED, IDC_MAIL_R_DELETE, [](const CAdvRule& r) { return r.m_recvMail.rBox.allow.Count(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CAdvRule rule(nullptr);
    Mode(c.part, rule, c.box) = c.mode;
    c.fill(rule);
    const auto dialog = MakeEditor(c.part, rule);
    QListWidget* list = List(*dialog, c.list);
    ASSERT_EQ(list->count(), 1);
    Click(*dialog, c.remove);  // nothing selected: nothing asked
    list->setCurrentRow(0);
    // Built from the text on show, which for the extension case is not the stored bytes; the
    // deletion still has to find those bytes.
    const QString question = Str(IDS_DELETE_QUESTION).replace("%s", list->item(0)->text());
    DialogAnswerer answer;
    answer.OnBox(question).No();
    // The row stays selected after No, so the second click asks the same question without
    // selecting again.
    answer.OnBox(question).Yes();
    Click(*dialog, c.remove);
    EXPECT_EQ(c.left(rule), 1u);
    Click(*dialog, c.remove);
    EXPECT_TRUE(answer.Done());
    EXPECT_EQ(c.left(rule), 0u);
    EXPECT_EQ(list->count(), 0);
  }
}

// The questions are scripted in the order they must appear, and a box that is not in mode 1 asks
// nothing.
TEST(AdvPartDlgTest, OkAsksForEveryBoxInModeOneWithNothingAllowedAndNoKeepsTheDialogOpen) {
  struct Case {
    AdvPart part;
    std::vector<int32_t> modes;
    // In the order asked. For received mail {1, 2} leaves only the sender question, so that one
    // belongs to box 0, yet with {1, 1} the receiver question of box 1 comes first.
    std::vector<uint32_t> questions;
  };
  const Case cases[] = {
      {AdvPart::kIp, {1}, {IDS_AR_NO_ADDRESS}},
      {AdvPart::kPort, {1, 1}, {IDS_AR_NO_TCP_PORT}},
      {AdvPart::kPort, {0, 1}, {}},  // the UDP half asks nothing
      {AdvPart::kKeyWord, {1}, {IDS_AR_NO_SITE}},
      {AdvPart::kFileDown, {1}, {IDS_AR_NO_EXTENSION}},
      {AdvPart::kFileUp, {1}, {IDS_AR_NO_EXTENSION}},
      {AdvPart::kSendMail, {1, 1}, {IDS_AR_NO_RECEIVER_SERVER, IDS_AR_NO_SENDER_SERVER}},
      {AdvPart::kReceiveMail, {1, 1}, {IDS_AR_NO_RECEIVER_SERVER, IDS_AR_NO_SENDER_SERVER}},
      {AdvPart::kReceiveMail, {1, 2}, {IDS_AR_NO_SENDER_SERVER}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.part));
    CAdvRule rule(nullptr);
    for (size_t box = 0; box < c.modes.size(); ++box) Mode(c.part, rule, box) = c.modes[box];
    const auto dialog = MakeEditor(c.part, rule);
    const int ok = PartEditorFormOf(c.part).okId;
    // A No to any question keeps the dialog open and asks no further.
    for (size_t no = 0; no < c.questions.size(); ++no) {
      DialogAnswerer answer;
      // With two questions the rounds are No, then Yes and No: the questions before the refused
      // one have to be passed to reach it.
      for (size_t q = 0; q < no; ++q) answer.OnBox(c.questions[q]).Yes();
      answer.OnBox(c.questions[no]).No();
      Click(*dialog, ok);
      EXPECT_TRUE(answer.Done());
      EXPECT_EQ(dialog->result(), 0);
    }
    // The same dialog goes on after the refused rounds, so every No must have left it able to ask
    // again from the first question.
    DialogAnswerer answer;
    for (uint32_t question : c.questions) answer.OnBox(question).Yes();
    Click(*dialog, ok);
    EXPECT_TRUE(answer.Done());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // Accepting an empty allowed list does not switch the mode.
    for (size_t box = 0; box < c.modes.size(); ++box) EXPECT_EQ(Mode(c.part, rule, box), c.modes[box]);
  }
}

// Both the mode and the extensions are written as they are entered, so rejecting the dialog has
// nothing left to discard.
TEST(AdvPartDlgTest, CancelAfterAddingTwoExtensionsKeepsBoth) {
  CAdvRule rule(nullptr);
  DialogAnswerer answer;
  // The value dialogs open inside the two presses, so their answers are queued after the editor's.
  // By the time Then runs both words are in, and "RAR" is listed in lower case.
  answer.OnDialog(IDD_ADV_FILE_DOWN)
      .SetChecked(IDC_MODE_ALLOW, true)
      .Press(IDC_WORDS_ADD)
      .Press(IDC_WORDS_ADD)
      .Then([](QWidget& dialog) { EXPECT_EQ(List(dialog, IDC_WORDS_ALLOWED)->item(0)->text(), "rar"); })
      .Cancel();
  answer.OnDialog(IDD_ADD_FILE_EXTERN).SetText(IDC_FILE_EXTERN, "zip").Ok();
  answer.OnDialog(IDD_ADD_FILE_EXTERN).SetText(IDC_FILE_EXTERN, "RAR").Ok();
  CAdvFileDownDlg dialog(nullptr, [&rule] { return &rule; });
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  EXPECT_TRUE(answer.Done());
  EXPECT_EQ(rule.m_fileDown.m_nCtrlType, 1);
  EXPECT_TRUE(rule.m_fileDown.allow.Contains("zip"));
  EXPECT_TRUE(rule.m_fileDown.allow.Contains("rar"));
  EXPECT_EQ(rule.m_fileDown.block.Count(), 0u);
}

TEST(AdvPartDlgTest, BackupPartIsEditedInPlaceOnOkOnly) {
  constexpr auto Bit = [](int bit) { return uint64_t{1} << bit; };
  constexpr int64_t kDefault = CRule::kMachineBackupMask;
  CAdvRule rule(nullptr);
  rule.m_nAB = kDefault | static_cast<int64_t>(Bit(1) | Bit(63));
  // Cancel goes first on the same rule: the second round finds the default boxes again, which
  // shows that the first stored nothing.
  for (const bool ok : {false, true}) {
    CAdvInfoBackRuleDlg dialog(nullptr, [&rule] { return &rule; });
    // Bits 1 and 63, added to the stored mask above, do not appear in what the boxes read back.
    EXPECT_EQ(ReadBackupRuleBoxes(&dialog), static_cast<uint64_t>(kDefault));
    FindById<QCheckBox>(&dialog, 1240)->setChecked(false);
    FindById<QCheckBox>(&dialog, 1476)->setChecked(true);
    // The ids 1 and 2 are the OK and Cancel buttons.
    Click(dialog, ok ? 1 : 2);
    EXPECT_EQ(dialog.result(), ok ? QDialog::Accepted : QDialog::Rejected);
  }
  // Box 1240 cleared bit 49 and box 1476 set bit 0, while bits 1 and 63 came through OK unchanged.
  EXPECT_EQ(rule.m_nAB, (kDefault | static_cast<int64_t>(Bit(1) | Bit(63) | Bit(0))) & ~static_cast<int64_t>(Bit(49)));
}

}  // namespace

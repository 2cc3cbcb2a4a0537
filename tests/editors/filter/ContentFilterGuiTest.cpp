// The content-filter editor's window: the category and caption of its kind, the category shown for a tree item,
// the words added and deleted in place, and OK's option bits, refusals and requests. The window-free core is
// tested in ContentFilterEditsTest.cpp.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "common/AnsiCodec.h"
#include "common/XMLparse/XmlElement.h"
#include "console/controls/MachineTreeEx.h"
#include "editors/filter/ContentFilterRuleDlg.h"
#include "editors/filter/core/ContentFilterEdits.h"
#include "link/MessageTypes.h"
#include "res/ids/PolicyEditorIds.h"
#include "res/ids/ValueDlgIds.h"
#include "tests/editors/EditorGuiTest.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Screenshot.h"

namespace {

// Kind and category are the same number here, so the constant serves both as the dialog's argument
// and as the default of the helpers below.
constexpr int32_t kForum = 6;

// Works on four groups without machines. The tests keep two things apart in the tree: the current
// item is the group whose category is shown and edited, and the checked items are the groups that
// OK writes to.
class ContentFilterTest : public EditorGuiTest {
 protected:
  void SetUp() override {
    EditorGuiTest::SetUp();
    for (int g : {1, 2, 3, 5}) manager.GetGroupRule(g)->m_nUsed = 1;
  }
  CContentFilterManager::Category& Category(int32_t group, int32_t kind = kForum) {
    return *GetFilterCategory(manager, kind, group);
  }
  std::vector<std::string> Words(int32_t group, int32_t kind = kForum) {
    std::vector<std::string> words;
    Category(group, kind).words.GetAll(words);
    std::sort(words.begin(), words.end());
    return words;
  }
  // The item of a group in the dialog's tree.
  static QTreeWidgetItem* GroupItem(CContentFilterRuleDlg& dialog, int32_t group) {
    // Searches by the item's key and not by its position, so the tests do not depend on which
    // other groups the tree lists.
    QTreeWidgetItem* root = dialog.Tree()->GetRootItem();
    for (int i = 0; i < root->childCount(); ++i) {
      if (CMachineTreeEx::GetItemKey(root->child(i)) == static_cast<uint32_t>(group)) return root->child(i);
    }
    // Records the failure and hands back the root, so the callers can go on without a null
    // pointer.
    ADD_FAILURE() << "no group " << group;
    return root;
  }
  static void CheckOnly(CContentFilterRuleDlg& dialog, int32_t group) {
    // Other checks stay as they are, so two calls check two groups. The current item does not
    // change either.
    GroupItem(dialog, group)->setCheckState(0, Qt::Checked);
  }
  static std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    SplitFields(text, parts);
    return parts;
  }
  // Loads the group's category into the page without checking its box.
  static void Show(CContentFilterRuleDlg& dialog, QTreeWidgetItem* item) { dialog.Tree()->setCurrentItem(item); }
  // Block comes before alarm here, the reverse of ApplyFilterActions; both are bool, so a swap
  // would go unnoticed by the compiler.
  static void SetActions(CContentFilterRuleDlg& dialog, bool block, bool alarm) {
    FindById<QCheckBox>(&dialog, ids::IDC_EDITOR_BLOCK)->setChecked(block);
    FindById<QCheckBox>(&dialog, ids::IDC_EDITOR_ALARM)->setChecked(alarm);
  }
};

TEST_F(ContentFilterTest, KindsEditTheirCategoryUnderTheirCaption) {
  struct Case {
    int32_t kind;
    int32_t category;
    uint32_t caption;
  };
  for (const Case& c : {Case{9, 9, 271}, Case{12, 0, 271}, Case{kForum, kForum, 274}}) {
    SCOPED_TRACE(c.kind);
    // The word names its kind, so the list proves which category was opened: "k12" is put into
    // category 0 and must show up for kind 12.
    Category(3, c.category).words.Add("k" + std::to_string(c.kind));
    CContentFilterRuleDlg dialog(context.m_context, c.kind);
    EXPECT_EQ(dialog.windowTitle(), Str(c.caption));
    EXPECT_EQ(FindById<QLabel>(&dialog, ids::IDC_FILTER_CAPTION)->text(), Str(c.caption));
    Show(dialog, GroupItem(dialog, 3));
    EXPECT_EQ(Lines(*dialog.List()), QStringList{QString::fromStdString("k" + std::to_string(c.kind))});
  }
}

TEST_F(ContentFilterTest, WordsAreEditedInPlaceInTheShownGroupOnly) {
  Category(3).words.Add("old");
  CContentFilterRuleDlg dialog(context.m_context, kForum);
  (void)SaveScreenshot(dialog, "content-filter", QSize(820, 520));
  // Without a shown category, or with no group checked: box 183.
  Click(dialog, ids::IDC_FILTER_ADD);
  // From here a category is shown but no group is checked, so Delete and OK are turned away for
  // the second reason.
  Show(dialog, GroupItem(dialog, 3));
  Click(dialog, ids::IDC_FILTER_DELETE);
  Click(dialog, 1);
  EXPECT_EQ(Boxes(), (std::vector<QString>{Str(183), Str(183), Str(183)}));

  // Checks a group other than the shown one. That is enough to allow editing, while the words
  // still go to group 3.
  CheckOnly(dialog, 5);
  DialogAnswerer answer;
  // Queues one answer for each of the two Add clicks. The text typed as ABC is held as "abc", and
  // the second try finds it there and adds nothing.
  for (int twice = 0; twice < 2; ++twice) answer.OnDialog(ids::IDD_ADD_KEY_WORD).SetText(ids::IDC_KEY_WORD, "ABC").Ok();
  Click(dialog, ids::IDC_FILTER_ADD);
  Click(dialog, ids::IDC_FILTER_ADD);  // held already: nothing
  EXPECT_TRUE(answer.Done());
  EXPECT_EQ(Lines(*dialog.List()), (QStringList{"abc", "old"}));
  EXPECT_EQ(Words(3), (std::vector<std::string>{"abc", "old"}));

  // Delete acts on the selected line, and the question that follows names that word.
  Select(*dialog.List(), "old");
  answer.OnBox(QStringLiteral("您确定要删除 old 吗?")).Yes();
  Click(dialog, ids::IDC_FILTER_DELETE);
  // Done confirms that the queued answer was used, that is, that the question really appeared.
  EXPECT_TRUE(answer.Done());
  EXPECT_EQ(Words(3), std::vector<std::string>{"abc"});
  EXPECT_TRUE(Words(5).empty());  // until OK
  // Adding and deleting change the manager's copy at once, but the server hears nothing before OK.
  EXPECT_TRUE(Sent().empty());
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ContentFilterTest, OkSetsTheActionBitsOfTheShownCategoryAndKeepsTheOthers) {
  struct Case {
    const char* name;
    uint8_t option;
    bool block;
    bool alarm;
    uint8_t stored;
    bool refused;
  };
  // The values follow the bit rule: 12 with block only becomes 5, and 0xF6 with block becomes
  // 0xF7. In the last case 0x0D, binary 1101, loses bits 0 and 3 and leaves 0x04.
  const Case cases[] = {
      {"block only", 12, true, false, 5, false},
      {"alarm only", 12, false, true, 12, false},
      {"the other bits survive", 0xF6, true, false, 0xF7, false},
      {"neither: box 111, both bits left clear", 0x0D, false, false, 0x04, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The category keeps what the case before stored, so each case sets its own starting value
    // before the dialog is built.
    Category(3).m_byOption = c.option;
    CContentFilterRuleDlg dialog(context.m_context, kForum);
    CheckOnly(dialog, 3);
    Show(dialog, GroupItem(dialog, 3));
    SetActions(dialog, c.block, c.alarm);
    Click(dialog, 1);
    // Checked for the refused case as well: the bits are written before box 111 appears, so the
    // category holds 0x04 although nothing is sent.
    EXPECT_EQ(Category(3).m_byOption, c.stored);
    EXPECT_EQ(dialog.result(), c.refused ? 0 : int(QDialog::Accepted));
    // An accepted OK shows no box here; unlike the bandwidth editor, this one asks no question
    // first.
    EXPECT_EQ(Boxes(), c.refused ? Box(111) : std::vector<QString>{});
    EXPECT_EQ(Sent().size(), c.refused ? 0u : 1u);
  }
}

TEST_F(ContentFilterTest, TheShownGroupsCategoryGoesToEveryCheckedGroupInTreeOrder) {
  Category(3).words.AddFromString("abc/def");
  Category(5).words.AddFromString("gone");
  CContentFilterRuleDlg dialog(context.m_context, kForum);
  // Checked in the order 5, 3 on purpose: the requests below must come as 3, 5, which is the order
  // of the tree and not of the clicks.
  CheckOnly(dialog, 5);
  CheckOnly(dialog, 3);
  Show(dialog, GroupItem(dialog, 3));
  SetActions(dialog, true, true);
  Click(dialog, 1);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(Words(5), (std::vector<std::string>{"abc", "def"}));
  EXPECT_EQ(Category(5).m_byOption, Category(3).m_byOption);
  const std::vector<DecodedPacket> sent = Sent();
  ASSERT_EQ(sent.size(), 2u);
  // Each element's category, option and words (a set: in no order).
  std::vector<std::u16string> elements[2];
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(sent[i].header.m_dwType, static_cast<uint32_t>(MSG_SET_CONTENT_FILTER));
    EXPECT_EQ(sent[i].header.AccountWord(0), kUserId);
    EXPECT_EQ(sent[i].fields[0], (Field{"gid", i == 0 ? "3" : "5"}));
    const auto element = XmlParseBytes(sent[i].fields[1].value.data(), sent[i].fields[1].value.size());
    ASSERT_TRUE(element);
    elements[i] = {element->GetAttribute(u"CT"), element->GetAttribute(u"CO")};
    // The word list is one attribute; it goes through the ANSI form because the splitting helper
    // works on byte strings, and each part is turned back for the comparison.
    for (const std::string& word : Split(ToAnsi(element->GetAttribute(u"CV")))) elements[i].push_back(FromAnsi(word));
    // Sorting starts at the third entry, so category and option keep their places and just the
    // words are put in order.
    std::sort(elements[i].begin() + 2, elements[i].end());
  }
  EXPECT_EQ(elements[0], elements[1]);  // group 5's category equals group 3's
}

TEST_F(ContentFilterTest, TheRootShowsGroupZeroAndOkCopiesItsWords) {
  Category(0).words.Add("zero");
  Category(1).words.Add("one");
  CContentFilterRuleDlg dialog(context.m_context, kForum);
  // The root has no group of its own, so selecting it brings up group 0, whose words then serve as
  // the source.
  Show(dialog, dialog.Tree()->GetRootItem());
  EXPECT_EQ(Lines(*dialog.List()), QStringList{"zero"});
  CheckOnly(dialog, 1);
  CheckOnly(dialog, 2);
  Click(dialog, 1);
  EXPECT_EQ(Words(1), std::vector<std::string>{"zero"});
  EXPECT_EQ(Words(2), std::vector<std::string>{"zero"});
  // One request for each checked group. Group 0 was shown but not checked, so it is a source
  // without a request of its own.
  EXPECT_EQ(Sent().size(), 2u);
}

TEST_F(ContentFilterTest, WhileTheLinkIsDownOkChangesAndSendsNothing) {
  Category(3).words.Add("abc");
  // With block only, an OK that went through would turn 12 into 5, so the 12 found below proves
  // that the option was not touched.
  Category(3).m_byOption = 12;
  CContentFilterRuleDlg dialog(context.m_context, kForum);
  CheckOnly(dialog, 5);
  Show(dialog, GroupItem(dialog, 3));
  SetActions(dialog, true, false);
  // The link goes down after the page is filled in, so it is the OK click itself that has to
  // notice it.
  DropLink();
  Click(dialog, 1);
  EXPECT_EQ(Boxes(), Box(140));
  EXPECT_EQ(dialog.result(), 0);
  // The link check comes before the option bits are written, unlike the check for a missing
  // action, which comes after them.
  EXPECT_EQ(Category(3).m_byOption, 12);
  EXPECT_TRUE(Words(5).empty());
  EXPECT_TRUE(Sent().empty());
}

}  // namespace

// The word library editors as a user works them: the hub's buttons, the entry dialogs of each kind, the
// limits, the delete question, and the link check before every request. The window-free core is tested in
// LibraryEditsTest.cpp.
#include <gtest/gtest.h>
#include <QListWidget>

#include <string>
#include <vector>

#include "common/AnsiCodec.h"
#include "editors/libraries/AllLibManagerDlg.h"
#include "editors/libraries/LibManagerDlg.h"
#include "link/MessageTypes.h"
#include "res/ids/PolicyEditorIds.h"
#include "res/ids/ValueDlgIds.h"
#include "tests/editors/EditorGuiTest.h"
#include "tests/support/DialogAnswerer.h"

namespace {

// Opens the library editors over the fixture's manager and captured link, and works them with
// clicks. Answers for the dialogs a click will open are queued on a DialogAnswerer before that
// click, while question boxes take the fixture's own answer. What a click did is then read in
// three places: the lines of the editor's list, the library in the manager, and the decoded
// packets from Sent(). A refused action has to leave them as they were.
class LibraryEditorsTest : public EditorGuiTest {
 protected:
  // The result of ForLibType is dereferenced at once, so kind must be one that has a library, 1 to
  // 10.
  CStringLib& Library(int32_t kind) { return *manager.GetWordLibraries().ForLibType(kind); }
  // Adds entry0 up to entry(count - 1). The names are all different, so the library really holds
  // count more entries and none equals a word typed by a test.
  void Fill(int32_t kind, size_t count) {
    for (size_t n = 0; n < count; ++n) Library(kind).Add("entry" + std::to_string(n));
  }
};

TEST_F(LibraryEditorsTest, EachHubButtonOpensItsLibrary) {
  // Stored by set number, not by kind: set 8 is the one kind 5 edits. Finding the line in the
  // editor shows that the button opened the right set, not just the right title.
  manager.GetWordLibraries().Get(8).Add("movies.example.com");
  CAllLibManagerDlg hub(context.m_context);
  DialogAnswerer answer;
  answer.OnDialog(ids::IDD_LIB_MANAGER)
      .Then([](QWidget& editor) {
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("影视娱乐网址库管理"));
        EXPECT_EQ(Lines(*FindById<QListWidget>(&editor, ids::IDC_ENTRY_LIST)), QStringList{"movies.example.com"});
      })
      .Cancel();
  // Answers for the same dialog id are used in the order they were queued, so this one belongs to
  // the second click. Neither Cancel nor Ok in the editor sends a request.
  answer.OnDialog(ids::IDD_LIB_MANAGER)
      .Then([](QWidget& editor) { EXPECT_EQ(editor.windowTitle(), QStringLiteral("过滤关键词库管理")); })
      .Ok();
  Click(hub, ids::IDC_LIB_ENTERTAINMENT);
  Click(hub, ids::IDC_LIB_KEYWORDS);
  EXPECT_TRUE(answer.Done());
  // There is no library of kind 11. The editor can still be built and then has no title.
  EXPECT_TRUE(CLibManagerDlg(nullptr, manager.GetWordLibraries(), capture.link, 11).windowTitle().isEmpty());
  EXPECT_TRUE(Sent().empty());
}

TEST_F(LibraryEditorsTest, TheKeywordLibraryTakesItsFiftiethWordAndRefusesTheNext) {
  // One short of the limit of 50: the first click adds the fiftieth word, the second finds 50 held
  // and is refused.
  Fill(10, 49);
  CLibManagerDlg editor(nullptr, manager.GetWordLibraries(), capture.link, 10);
  DialogAnswerer answer;
  answer.OnDialog(ids::IDD_ADD_KEY_WORD).SetText(ids::IDC_KEY_WORD, "Casino").Ok();
  answer.OnDialog(ids::IDD_ADD_KEY_WORD).SetText(ids::IDC_KEY_WORD, "poker").Ok();
  // Queued after the second entry dialog, because the limit is reported once a word has been
  // entered, not when Add is clicked.
  answer.OnBox(ids::IDS_KEYWORDS_FULL).Ok();
  Click(editor, ids::IDC_LIB_ADD);
  Click(editor, ids::IDC_LIB_ADD);
  EXPECT_TRUE(answer.Done());

  EXPECT_EQ(editor.List()->count(), 50);
  EXPECT_TRUE(Library(10).Contains("casino"));  // lower-cased by the key-word dialog
  EXPECT_FALSE(Library(10).Contains("poker"));
  const std::vector<DecodedPacket> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header.m_dwType, static_cast<uint32_t>(MSG_ADD_LIBRARY_WORD));
  EXPECT_EQ(sent[0].header.AccountWord(0), kUserId);
  EXPECT_EQ(sent[0].fields, (FieldList{{"libtype", "10"}, {"kvalue", "casino"}}));
}

TEST_F(LibraryEditorsTest, ASiteIsStoredWithoutItsWwwAndOnlyOnce) {
  CLibManagerDlg editor(nullptr, manager.GetWordLibraries(), capture.link, 3);
  DialogAnswerer answer;
  // Both rounds enter the same text. The second is cut to Sina.com, which is held by then, so it
  // is dropped with neither a request nor a box. The capital S stays, unlike in the key-word
  // dialog.
  for (int twice = 0; twice < 2; ++twice) answer.OnDialog(ids::IDD_ADD_URL).SetText(ids::IDC_URL, "www.Sina.com").Ok();
  Click(editor, ids::IDC_LIB_ADD);
  Click(editor, ids::IDC_LIB_ADD);
  EXPECT_TRUE(answer.Done());
  EXPECT_EQ(Lines(*editor.List()), QStringList{"Sina.com"});
  // Kind 3 edits set 2, so the entry is looked up under 2 while the request below carries libtype
  // 3.
  EXPECT_TRUE(manager.GetWordLibraries().Get(2).Contains("Sina.com"));
  const std::vector<DecodedPacket> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].fields, (FieldList{{"libtype", "3"}, {"kvalue", "Sina.com"}}));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(LibraryEditorsTest, DeleteAsksFirstAndSendsTheLinesBytes) {
  // The library and the request hold ANSI bytes while the list and the question show Unicode, so
  // the line is selected by its text and the rest is compared with these bytes.
  const std::string word = ToAnsi(u"赌博");
  Library(10).Add(word);
  Library(10).Add("poker");
  CLibManagerDlg editor(nullptr, manager.GetWordLibraries(), capture.link, 10);
  Click(editor, ids::IDC_LIB_DELETE);  // no line selected
  EXPECT_TRUE(Boxes().empty());

  Select(*editor.List(), QStringLiteral("赌博"));
  // This is the reply the next question box gets. After No the list line stays selected, so the
  // second Delete click needs no new selection.
  answer = QMessageBox::No;
  Click(editor, ids::IDC_LIB_DELETE);
  EXPECT_EQ(Boxes(), std::vector<QString>{QStringLiteral("您确定要删除 赌博 吗?")});
  EXPECT_TRUE(Sent().empty());
  EXPECT_TRUE(Library(10).Contains(word));

  answer = QMessageBox::Yes;
  Click(editor, ids::IDC_LIB_DELETE);
  EXPECT_EQ(Lines(*editor.List()), QStringList{"poker"});
  EXPECT_FALSE(Library(10).Contains(word));
  const std::vector<DecodedPacket> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header.m_dwType, static_cast<uint32_t>(MSG_REMOVE_LIBRARY_WORD));
  EXPECT_EQ(sent[0].fields, (FieldList{{"libtype", "10"}, {"kvalue", word}}));
}

TEST_F(LibraryEditorsTest, WhileTheLinkIsDownNothingIsSentOrChanged) {
  Library(1).Add("example.com");
  CLibManagerDlg editor(nullptr, manager.GetWordLibraries(), capture.link, 1);
  // Without a current line Delete returns silently, and its link check further down would not be
  // reached.
  editor.List()->setCurrentRow(0);
  {
    // The link drops while the entry dialog is open.
    DialogAnswerer answer;
    // The step in Then runs before Ok, so the link is up when Add is clicked and down when the
    // entry is accepted. This reaches the check made after the entry dialog.
    answer.OnDialog(ids::IDD_ADD_URL).SetText(ids::IDC_URL, "other.com").Then([this](QWidget&) { DropLink(); }).Ok();
    Click(editor, ids::IDC_LIB_ADD);
    EXPECT_TRUE(answer.Done());
  }
  DialogAnswerer answer;  // fails the test on any dialog
  Click(editor, ids::IDC_LIB_ADD);
  Click(editor, ids::IDC_LIB_DELETE);
  // One box for the entry accepted after the drop, one for the Add refused before its dialog
  // opens, and one for Delete, which is refused before it asks its question.
  EXPECT_EQ(Boxes(), (std::vector<QString>{Str(140), Str(140), Str(140)}));
  EXPECT_EQ(Lines(*editor.List()), QStringList{"example.com"});
  EXPECT_EQ(Library(1).Count(), 1u);
  EXPECT_TRUE(Sent().empty());
}

}  // namespace

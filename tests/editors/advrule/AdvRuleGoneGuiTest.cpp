// The editors of one advanced rule when the rule goes while they are open (a new login, a reply that replaced
// the list): they find it again whenever they act, change nothing and close.
#include <gtest/gtest.h>
#include <QAbstractButton>

#include <functional>
#include <memory>

#include "common/AdvRule.h"
#include "console/controls/ControlId.h"
#include "editors/advrule/AdvAppRuleDlg.h"
#include "editors/advrule/AdvInfoBackRuleDlg.h"
#include "editors/advrule/AdvPartDlgs.h"
#include "res/ids/AdvRuleIds.h"
#include "res/ids/ValueDlgIds.h"
#include "tests/support/DialogAnswerer.h"

namespace {

using namespace ids;

TEST(AdvRuleGoneTest, AnEditorWhoseRuleWentChangesNothingAndCloses) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<QDialog>(AdvRuleFinder)> make;
    // Acts on the editor; gone() takes the rule away at the moment it would go.
    std::function<void(QDialog& editor, const std::function<void()>& gone)> act;
  };
  const Case cases[] = {
      {"address added after its value dialog",
       [](AdvRuleFinder find) { return std::make_unique<CAdvIPRuleDlg>(nullptr, std::move(find)); },
       [](QDialog& editor, const std::function<void()>& gone) {
         FindById<QAbstractButton>(&editor, IDC_MODE_ALLOW)->click();
         DialogAnswerer answer;
         answer.OnDialog(IDD_ADD_NO_BLOCK_IP).SetText(IDC_NO_BLOCK_IP, "10.0.0.7").Then([&](QWidget&) { gone(); }).Ok();
         answer.OnBox().Yes();
         FindById<QAbstractButton>(&editor, IDC_IP_ADD)->click();
         EXPECT_TRUE(answer.Done());
       }},
      {"mode clicked", [](AdvRuleFinder find) { return std::make_unique<CAdvIPRuleDlg>(nullptr, std::move(find)); },
       [](QDialog& editor, const std::function<void()>& gone) {
         gone();
         FindById<QAbstractButton>(&editor, IDC_MODE_ALLOW)->click();
       }},
      {"application part's OK",
       [](AdvRuleFinder find) { return std::make_unique<CAdvAppRuleDlg>(nullptr, std::move(find)); },
       [](QDialog& editor, const std::function<void()>& gone) {
         gone();
         dynamic_cast<CAdvAppRuleDlg&>(editor).OnOK();
       }},
      {"backup part's OK",
       [](AdvRuleFinder find) { return std::make_unique<CAdvInfoBackRuleDlg>(nullptr, std::move(find)); },
       [](QDialog& editor, const std::function<void()>& gone) {
         gone();
         dynamic_cast<CAdvInfoBackRuleDlg&>(editor).OnOK();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto rule = std::make_unique<CAdvRule>(nullptr);
    const std::unique_ptr<QDialog> editor = c.make([&rule] { return rule.get(); });
    editor->show();
    c.act(*editor, [&rule] { rule.reset(); });
    EXPECT_EQ(rule, nullptr);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->result(), QDialog::Rejected);
  }
}

}  // namespace

// One content-filter category of group rule sets: the tree lists the groups the console user may manage, the
// selected group's category (the root: group 0's) is shown and edited in place, its words in a sorted list and
// its actions in two boxes. OK copies the shown category into every checked group and sends each as request
// 139. The shown category is kept as its group index and looked up again whenever the dialog acts.
#pragma once

#include <cstdint>
#include <optional>

#include "common/ContentFilterManager.h"
#include "editors/kit/RuleTreeDlg.h"

class QCheckBox;
class QListWidget;

class CContentFilterRuleDlg : public CRuleTreeDlg {
  Q_OBJECT

 public:
  // A kind outside 0..9 edits category 0.
  CContentFilterRuleDlg(const ConsoleContext& context, int32_t kind);

  QListWidget* List() const { return m_list; }
  // The words of a category in the list and its actions in the boxes; nothing for no category.
  void ShowCategory(const CContentFilterManager::Category* category);

  void OnOK() override;

 public slots:
  void OnAdd();     // button 1110
  void OnDelete();  // button 1053

 protected:
  void ShowRule(const CRule& rule) override;
  // The root shows group 0's category (to a user of every group; to any other user no category), a group item
  // its group's; that category becomes the current one.
  void OnItemSelected(QTreeWidgetItem* item) override;

 private:
  // The current category, or null (box 183) when there is none or no group is checked.
  CContentFilterManager::Category* CurrentForEdit();

  const int32_t m_kind;
  std::optional<int32_t> m_group;  // of the current category
  QListWidget* m_list;
  QCheckBox* m_block;
  QCheckBox* m_alarm;
};

// A rule editor's frame: the check-box machine tree on the left, the editor's page on the right, OK and
// Cancel. Selecting a tree item shows what the page shows of the item's rule set; OK runs the editor's own
// checks and question and closes the dialog once the page is applied. The dialogs work on the console's
// context and look every record up again when they act. A dialog opens at the size its page wants but never
// larger than the screen; on a small screen the page scrolls. The protected steps are those the machine editors
// share: fill and preset the tree, take the checked machines, ask, check the link, send.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

#include "console/session/ConsoleContext.h"
#include "editors/kit/core/MachineBatch.h"

class CRule;
class CMachineTreeEx;
class QScrollArea;
class QShowEvent;
class QTreeWidgetItem;
class QVBoxLayout;

class CRuleTreeDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int32_t kNoGroup = -1;
  static constexpr uint32_t kNoAddress = 0xFFFFFFFF;

  CMachineTreeEx* Tree() const { return m_tree; }
  QWidget* Page() const { return m_page; }

 public slots:
  // OK (id 1): the editor's own checks and question; it closes the dialog when it has applied the page.
  virtual void OnOK() = 0;

 protected:
  // The dialog takes page over. The tree stays empty until the editor fills it.
  CRuleTreeDlg(QWidget* parent, const ConsoleContext& context, int templateId, uint32_t captionId, QWidget* page);

  // Puts what the page shows of a rule set into the page.
  virtual void ShowRule(const CRule& rule) = 0;
  // A tree item has become the selected one: the page shows its rule set; an item whose rule set the store no
  // longer holds leaves the page as it is.
  virtual void OnItemSelected(QTreeWidgetItem* item);
  // The rule set that a tree item stands for: the root the whole network's, a group item its group's (an index
  // above 99 is group 0), a machine item the machine's own; null when the store holds none.
  const CRule* RuleOfItem(const QTreeWidgetItem* item) const;

  // The tree with the groups that the console user may manage and their machines, limited by the presets (an
  // address in network order); then the preset machine is checked when both are preset, else the preset group,
  // else the first machine when checkFirstMachine. Checking selects the item, so the page shows its rule set.
  void FillMachines(int32_t group, uint32_t address, bool checkFirstMachine);
  // The checked machines' addresses in tree order; box 164 when there are none.
  std::vector<uint32_t> CheckedMachines();
  // The question with Yes and No; true on Yes.
  bool Confirm(const std::u16string& question);
  // False after box 140 when the command link is not logged in: then nothing may be changed, so that the
  // console's copy never runs ahead of the server. A question shown before runs an event loop in which the link
  // can drop, so the check comes right before the change.
  bool LinkReady();
  // Hands packets to the command link.
  PacketSender Sender() const;
  QVBoxLayout* LeftColumn() const { return m_left; }
  void showEvent(QShowEvent* event) override;

  const ConsoleContext m_context;

 private:
  CMachineTreeEx* m_tree;
  QWidget* m_page;
  QScrollArea* m_pageArea;
  QVBoxLayout* m_left;
  bool m_sized = false;
};

// The frame shared by the simple switch-mask editors of the whole network, the groups and the machines: the
// check-box machine tree on the left, the page of switch boxes on the right, OK and Cancel. The dialogs work on
// the console's context and look every record up again when they act. A dialog opens at the size its boxes
// want but never larger than the screen; on a small screen the boxes scroll.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

#include "console/shell/ConsoleContext.h"

class CRule;
class CMachineTreeEx;
class CSimpleRulePage;
class QScrollArea;
class QShowEvent;
class QTreeWidgetItem;
class QVBoxLayout;

class CSimpleRuleDlg : public QDialog {
  Q_OBJECT

 public:
  CMachineTreeEx* Tree() const { return tree_; }
  CSimpleRulePage* Page() const { return page_; }

 public slots:
  // OK (id 1): the dialog's own checks and question; it closes itself when it has applied the boxes.
  virtual void OnOK() = 0;

 protected:
  CSimpleRuleDlg(QWidget* parent, const ConsoleContext& context, int templateId, uint32_t captionId);

  // The rule set whose mask the dialog shows for a tree item (the root: the whole network's; a group item:
  // the group's), or null to leave the boxes as they are.
  virtual const CRule* RuleOfItem(const QTreeWidgetItem* item) const;
  // Sends one packet through the command link.
  void Send(std::string packet) const;
  QVBoxLayout* LeftColumn() const { return left_; }
  void showEvent(QShowEvent* event) override;

  const ConsoleContext m_context;

 private:
  void OnItemSelected(QTreeWidgetItem* item);

  CMachineTreeEx* tree_;
  CSimpleRulePage* page_;
  QScrollArea* pageArea_;
  QVBoxLayout* left_;
  bool sized_ = false;
};

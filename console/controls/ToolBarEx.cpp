/*
 * Builds a fixed tool bar from parallel lists and turns clicks into command ids. CreateWithIcons
 * makes one action per entry and keeps it in buttons_, whose order gives the indexes the other
 * methods take. A click emits CommandTriggered with the id.
 */
#include "console/controls/ToolBarEx.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

#include "console/controls/ConsoleIcons.h"
#include "console/controls/ControlId.h"
#include "console/controls/Str.h"
#include "res/ids/ControlsIds.h"

CToolBarEx::CToolBarEx(QWidget* parent) : QToolBar(parent) {
  SetControlId(this, ids::AFX_IDW_TOOLBAR);
  setMovable(false);
  setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

QIcon CToolBarEx::LoadIconResource(int id) { return ConsoleIcon(id); }

int CToolBarEx::CreateWithIcons(const std::vector<int>& iconIds, const std::vector<int>& commandIds,
                                const std::vector<uint32_t>& textIds, QSize imageSize) {
  // Checked before anything is added, so a mismatch leaves the bar as it was.
  if (iconIds.size() != commandIds.size() || textIds.size() != commandIds.size()) return -1;
  setIconSize(imageSize);
  for (size_t i = 0; i < commandIds.size(); ++i) {
    const int command = commandIds[i];
    QAction* action = addAction(LoadIconResource(iconIds[i]), Str(textIds[i]));
    SetControlId(action, command);
    action->setData(command);
    // The command is captured by value, since the loop variable is gone when a click comes.
    connect(action, &QAction::triggered, this, [this, command] { emit CommandTriggered(command); });
    buttons_.push_back(action);
  }
  return 1;
}

QAction* CToolBarEx::GetButton(int index) const {
  return index >= 0 && index < GetButtonCount() ? buttons_[index] : nullptr;
}

QToolButton* CToolBarEx::GetButtonWidget(int index) const {
  QAction* action = GetButton(index);
  return action ? qobject_cast<QToolButton*>(widgetForAction(action)) : nullptr;
}

bool CToolBarEx::SetButtonDropDown(int index, int commandId, QMenu* menu) {
  QAction* action = GetButton(index);
  QToolButton* button = GetButtonWidget(index);
  // The id must match the button at index, so a wrong index does not put the menu on another
  // command.
  if (!action || !button || action->data().toInt() != commandId) return false;
  // The button does not take ownership of the menu.
  button->setMenu(menu);
  button->setPopupMode(QToolButton::MenuButtonPopup);
  return true;
}

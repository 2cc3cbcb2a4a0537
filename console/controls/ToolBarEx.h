// A button bar of 16 x 16 icons with text labels from the string table; buttons carry their command ids, and a
// button may get a drop-down arrow with a menu of its own.
#pragma once

#include <QIcon>
#include <QSize>
#include <QToolBar>
#include <cstdint>
#include <vector>

class QAction;
class QMenu;
class QToolButton;

class CToolBarEx : public QToolBar {
  Q_OBJECT

 public:
  explicit CToolBarEx(QWidget* parent = nullptr);

  // Builds the buttons: button i has the icon of iconIds[i] (LoadIconResource), command commandIds[i] and the
  // label string textIds[i]. 1, or -1 when the lists differ in length.
  int CreateWithIcons(const std::vector<int>& iconIds, const std::vector<int>& commandIds,
                      const std::vector<uint32_t>& textIds, QSize imageSize = QSize(16, 16));
  // Gives button index a drop-down arrow that opens menu; a click on the button itself still sends its command.
  bool SetButtonDropDown(int index, int commandId, QMenu* menu);

  QAction* GetButton(int index) const;
  QToolButton* GetButtonWidget(int index) const;
  int GetButtonCount() const { return static_cast<int>(buttons_.size()); }

  // The icon of an icon resource (ConsoleIcon), or an empty icon when the program has none.
  static QIcon LoadIconResource(int id);

 signals:
  void CommandTriggered(int commandId);

 private:
  std::vector<QAction*> buttons_;
};

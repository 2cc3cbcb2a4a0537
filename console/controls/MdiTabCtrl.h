// The tab bar of the main frame's MDI area: one tab (icon and title) per shown child window, through which the
// user switches, maximises and restores windows. A hidden window loses its tab and gets a new one at the end
// when it is shown again.
#pragma once

#include <QBasicTimer>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QTabBar>
#include <vector>

class CMdiTabClientWnd;
class QMdiSubWindow;

class CMdiTabCtrl : public QTabBar {
  Q_OBJECT

 public:
  static constexpr int kMargin = 5;              // the frame around the tab control, on each side
  static constexpr int kUpdateIntervalMs = 500;  // the update timer (333)

  explicit CMdiTabCtrl(CMdiTabClientWnd* owner, QWidget* parent);
  ~CMdiTabCtrl() override;

  // Brings titles, icons and tabs in step with the MDI area's children; with addNew, shown children without a
  // tab get one at the end.
  void Update(bool addNew);
  // Runs Update(true) once the event loop turns again (the events that post the timer message).
  void ScheduleUpdate();
  // The tab of window, or -1; className receives the window's class name when given.
  int FindTab(const QMdiSubWindow* window, QString* className = nullptr) const;
  // True when a tab was removed.
  bool RemoveTab(const QMdiSubWindow* window, bool recalcLayout);
  // The text the window gives for its tab, else its document's title, else its window title.
  static QString GetTabTitle(const QMdiSubWindow* window);
  // Selects the window's tab without activating anything.
  void SelectWindowTab(const QMdiSubWindow* window);
  // Drops every tab, record and icon and stops the timer (the clean-up at program end).
  void ReleaseAll();

  QMdiSubWindow* GetTabWindow(int index) const;
  // The tab's index in the icon list, -1 without an icon.
  int GetTabImage(int index) const;
  int GetIconCount() const { return static_cast<int>(icons_.size()); }
  bool IsTimerActive() const { return timer_.isActive(); }

 protected:
  void timerEvent(QTimerEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  struct TabRecord {
    QString title;
    QString className;
    QPointer<QMdiSubWindow> window;
    int image = -1;
    // The window's plain address: it still matches while the window is being destroyed, when it is no longer
    // a QMdiSubWindow to look at.
    const QObject* m_object = nullptr;
  };

  void OnSelectionChanged(int index);
  void OnWindowDestroyed(QObject* object);
  void ActivateTab(int index);
  int IconIndex(const QIcon& icon);
  // Tab changes made by the control itself, which must not activate windows.
  void SelectQuietly(int index);
  void RemoveTabAt(int index);
  bool DropVanishedWindows();

  CMdiTabClientWnd* owner_;
  std::vector<TabRecord> records_;  // in tab order
  std::vector<QIcon> icons_;
  QBasicTimer timer_;
  bool quiet_ = false;
};

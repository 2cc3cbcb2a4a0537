// The main frame's MDI client with its tab bar: attached to an MDI frame (a main window whose central widget is
// an MDI area), it takes the area's place, hosts the tab bar above it inside a framed margin and follows the
// area's children.
#pragma once

#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QRect>
#include <QWidget>

class CMdiTabCtrl;
class QMdiSubWindow;

class CMdiTabClientWnd : public QWidget {
  Q_OBJECT

 public:
  explicit CMdiTabClientWnd(QWidget* parent = nullptr);
  ~CMdiTabClientWnd() override;

  // Fails when attached already or when frame's central widget is not an MDI area.
  bool Attach(QMainWindow* frame);
  // False when not attached: the tab bar goes and the area is the frame's central widget again.
  bool Detach();

  // Places the tab bar and the MDI area in rect; returns the area's rectangle.
  QRect CalcWindowRect(const QRect& rect);
  // The frame's layout: CalcWindowRect over the whole client.
  void RecalcLayout();
  // A child window is destroyed and its tab removed; without a window every tab, icon and record is released
  // and the tab bar stops (the clean-up at program end).
  void MdiDestroy(QMdiSubWindow* window = nullptr);

  QMainWindow* GetFrame() const { return frame_; }
  QMdiArea* GetMdiClient() const { return area_; }
  CMdiTabCtrl* GetTabCtrl() const { return tabs_; }
  bool IsLayoutDirty() const { return layoutDirty_; }
  void ClearLayoutDirty() { layoutDirty_ = false; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void OnSubWindowActivated(QMdiSubWindow* window);
  bool TabsShown() const;

  QPointer<QMainWindow> frame_;
  QPointer<QMdiArea> area_;
  CMdiTabCtrl* tabs_ = nullptr;  // a child while attached
  QRect tabFrame_;               // the tab control's whole rectangle, framed in its margin
  bool layoutDirty_ = false;
};

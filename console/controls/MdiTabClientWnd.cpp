/*
 * Takes the place of a main window's central MDI area: the area becomes a child widget below a tab
 * bar, and detaching puts it back. Layout requests end in CalcWindowRect, which places both and
 * records the frame that paintEvent draws. Event filters on the area and its viewport, together
 * with the activation signal, feed the tab bar, mostly through queued updates. Attach sets the
 * pointers and Detach clears them, so the event filter and the activation slot test them first.
 */
#include "console/controls/MdiTabClientWnd.h"

#include <QEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <algorithm>

#include "console/controls/MdiTabCtrl.h"

CMdiTabClientWnd::CMdiTabClientWnd(QWidget* parent) : QWidget(parent) { setAutoFillBackground(true); }

CMdiTabClientWnd::~CMdiTabClientWnd() {
  // The area is still a child and dies after this object's own part: nothing of it may reach back here.
  if (area_) {
    area_->removeEventFilter(this);
    area_->viewport()->removeEventFilter(this);
    disconnect(area_, nullptr, this, nullptr);
  }
  // The tab bar calls back through its owner pointer, so it goes here, before the base class would
  // delete it as a child.
  delete tabs_;
}

bool CMdiTabClientWnd::Attach(QMainWindow* frame) {
  if (frame_ || !frame) return false;
  auto* area = qobject_cast<QMdiArea*>(frame->centralWidget());
  if (!area) return false;
  frame_ = frame;
  area_ = area;
  // setCentralWidget deletes the widget it replaces, so the area is taken out and reparented
  // first.
  frame->takeCentralWidget();
  area->setParent(this);
  frame->setCentralWidget(this);
  area->show();
  show();
  tabs_ = new CMdiTabCtrl(this, this);
  tabs_->show();
  area->installEventFilter(this);
  area->viewport()->installEventFilter(this);
  connect(area, &QMdiArea::subWindowActivated, this, &CMdiTabClientWnd::OnSubWindowActivated);
  RecalcLayout();
  tabs_->Update(true);
  return true;
}

bool CMdiTabClientWnd::Detach() {
  if (!frame_) return false;
  QMainWindow* frame = frame_;
  QMdiArea* area = area_;
  if (area) {
    area->removeEventFilter(this);
    area->viewport()->removeEventFilter(this);
    disconnect(area, nullptr, this, nullptr);
  }
  delete tabs_;
  tabs_ = nullptr;
  tabFrame_ = QRect();
  frame_ = nullptr;
  area_ = nullptr;
  // Taken out first for the same reason as in Attach: the main window would otherwise delete this
  // object.
  if (frame->centralWidget() == this) frame->takeCentralWidget();
  if (area) {
    frame->setCentralWidget(area);
    area->show();
  }
  setParent(frame);
  hide();
  return true;
}

bool CMdiTabClientWnd::TabsShown() const { return tabs_ && !tabs_->isHidden(); }

QRect CMdiTabClientWnd::CalcWindowRect(const QRect& rect) {
  QRect client = rect;
  tabFrame_ = QRect();
  if (TabsShown()) {
    // The tab control takes the whole rectangle inside its margin; the area gets what lies below the tabs.
    tabFrame_ = rect;
    constexpr int m = CMdiTabCtrl::kMargin;
    if (client.width() > 2 * m) {
      client.adjust(m, 0, -m, 0);
    } else {
      client.setWidth(0);
    }
    if (client.height() > 2 * m) {
      client.adjust(0, m, 0, -m);
    } else {
      client.setHeight(0);
    }
    // With rect 200 by 100 at the origin and a hint of 24, the margins leave 190 by 90 at (5, 5);
    // the tabs take y 5 to 28 and the area gets 190 by 66 from y 29.
    const int strip = std::min(tabs_->sizeHint().height(), std::max(client.height(), 0));
    tabs_->setGeometry(client.left(), client.top(), std::max(client.width(), 0), strip);
    client.setTop(client.top() + strip);
    if (client.width() <= 0 || client.height() <= 0) client = QRect(client.topLeft(), QSize(0, 0));
    update();
  }
  if (area_) area_->setGeometry(client);
  return client;
}

void CMdiTabClientWnd::RecalcLayout() { CalcWindowRect(rect()); }

void CMdiTabClientWnd::MdiDestroy(QMdiSubWindow* window) {
  if (window) {
    // The tab goes while the window can still be looked up; the destroyed signal then finds no
    // record left.
    if (tabs_) tabs_->RemoveTab(window, true);
    delete window;
    return;
  }
  if (tabs_) tabs_->ReleaseAll();
  RecalcLayout();
}

void CMdiTabClientWnd::OnSubWindowActivated(QMdiSubWindow* window) {
  if (!tabs_) return;
  tabs_->SelectWindowTab(window);
  tabs_->ScheduleUpdate();
}

bool CMdiTabClientWnd::eventFilter(QObject* watched, QEvent* event) {
  if (tabs_ && area_ && watched == area_->viewport() && event->type() == QEvent::ChildAdded) {
    // ChildAdded can arrive before the child is fully constructed, so its tab is made on a later
    // turn of the event loop.
    tabs_->ScheduleUpdate();  // a new child window
  } else if (tabs_ && area_ && watched == area_) {
    switch (event->type()) {
      case QEvent::Resize:
        // Makes the next Update lay out again even when no tab changed.
        layoutDirty_ = true;
        tabs_->ScheduleUpdate();
        break;
      case QEvent::Show:
      case QEvent::Hide:
        // The tab bar follows the area's own visibility, not that of its parents.
        if (tabs_->isHidden() != area_->isHidden()) {
          tabs_->setVisible(!area_->isHidden());
          RecalcLayout();
        }
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void CMdiTabClientWnd::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  RecalcLayout();
}

void CMdiTabClientWnd::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (tabFrame_.isEmpty()) return;
  // The tab control's frame: a 3D rectangle in the button highlight and shadow colours.
  QPainter painter(this);
  const QRect r = tabFrame_.adjusted(0, 0, -1, -1);
  painter.setPen(palette().color(QPalette::Light));
  painter.drawLine(r.topLeft(), r.topRight());
  painter.drawLine(r.topLeft(), r.bottomLeft());
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawLine(r.bottomLeft(), r.bottomRight());
  painter.drawLine(r.topRight(), r.bottomRight());
}

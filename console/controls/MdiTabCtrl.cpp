/*
 * Keeps one tab and one TabRecord per shown child window by comparing the area's children with
 * records_. Update does this work, driven by the timer and by queued calls, and has the owner lay
 * out again when something changed. Record i describes tab i, so additions and removals touch
 * both. A user's selection runs through OnSelectionChanged to ActivateTab, while quiet_ holds back
 * the same signal when the control changes tabs itself.
 */
#include "console/controls/MdiTabCtrl.h"

#include <QDragMoveEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTimerEvent>
#include <utility>

#include "console/controls/ControlId.h"
#include "console/controls/MdiChildFrame.h"
#include "console/controls/MdiTabClientWnd.h"
#include "res/ids/MdiIds.h"

CMdiTabCtrl::CMdiTabCtrl(CMdiTabClientWnd* owner, QWidget* parent) : QTabBar(parent), owner_(owner) {
  SetControlId(this, ids::IDC_MDI_TABCTRL);
  setFocusPolicy(Qt::NoFocus);
  setAcceptDrops(true);
  setExpanding(false);
  setUsesScrollButtons(true);
  setDrawBase(false);
  setIconSize(QSize(16, 16));
  connect(this, &QTabBar::currentChanged, this, &CMdiTabCtrl::OnSelectionChanged);
  // Polling catches what no signal connected here reports, such as a changed title.
  timer_.start(kUpdateIntervalMs, this);
}

CMdiTabCtrl::~CMdiTabCtrl() = default;

QString CMdiTabCtrl::GetTabTitle(const QMdiSubWindow* window) {
  if (!window) return {};
  if (const auto* frame = qobject_cast<const CMdiChildFrame*>(window)) {
    QString title = frame->GetTabText();
    if (title.isEmpty()) title = frame->GetDocumentTitle();
    if (!title.isEmpty()) return title;
  }
  QString title = window->windowTitle();
  if (title.isEmpty() && window->widget()) title = window->widget()->windowTitle();
  return title;
}

int CMdiTabCtrl::FindTab(const QMdiSubWindow* window, QString* className) const {
  if (className) *className = window ? QString::fromLatin1(window->metaObject()->className()) : QString();
  if (!window) return -1;
  for (size_t i = 0; i < records_.size(); ++i) {
    if (records_[i].window == window) return static_cast<int>(i);
  }
  return -1;
}

QMdiSubWindow* CMdiTabCtrl::GetTabWindow(int index) const {
  return index >= 0 && static_cast<size_t>(index) < records_.size() ? records_[index].window.data() : nullptr;
}

int CMdiTabCtrl::GetTabImage(int index) const {
  return index >= 0 && static_cast<size_t>(index) < records_.size() ? records_[index].image : -1;
}

void CMdiTabCtrl::SelectQuietly(int index) {
  // The former value is restored, not false, so a nested quiet call does not end an outer one.
  const bool was = std::exchange(quiet_, true);
  setCurrentIndex(index);
  quiet_ = was;
}

void CMdiTabCtrl::SelectWindowTab(const QMdiSubWindow* window) {
  const int index = FindTab(window);
  if (index >= 0) SelectQuietly(index);
}

void CMdiTabCtrl::RemoveTabAt(int index) {
  // removeTab can change the current tab and emit currentChanged while records_ still holds the
  // old row, so the slot must not act on that index.
  const bool was = std::exchange(quiet_, true);
  removeTab(index);
  quiet_ = was;
  records_.erase(records_.begin() + index);
}

bool CMdiTabCtrl::RemoveTab(const QMdiSubWindow* window, bool recalcLayout) {
  const int index = FindTab(window);
  if (index < 0) return false;
  RemoveTabAt(index);
  if (recalcLayout) owner_->RecalcLayout();
  return true;
}

bool CMdiTabCtrl::DropVanishedWindows() {
  bool dropped = false;
  // Backwards, so a removal does not shift the indexes still to be visited.
  for (int i = static_cast<int>(records_.size()) - 1; i >= 0; --i) {
    const QMdiSubWindow* window = records_[i].window;
    // A null guard means the window is gone; another area means it was moved out of this one.
    if (!window || window->mdiArea() != owner_->GetMdiClient()) {
      RemoveTabAt(i);
      dropped = true;
    }
  }
  return dropped;
}

int CMdiTabCtrl::IconIndex(const QIcon& icon) {
  if (icon.isNull()) return -1;
  for (size_t i = 0; i < icons_.size(); ++i) {
    if (icons_[i].cacheKey() == icon.cacheKey()) return static_cast<int>(i);
  }
  // Entries stay until ReleaseAll, so the image indexes kept in the records remain valid.
  icons_.push_back(icon);
  return static_cast<int>(icons_.size()) - 1;
}

void CMdiTabCtrl::Update(bool addNew) {
  QMdiArea* area = owner_->GetMdiClient();
  if (!owner_->GetFrame() || !area) return;
  bool dirty = owner_->IsLayoutDirty();
  dirty |= DropVanishedWindows();
  const QMdiSubWindow* active = area->activeSubWindow();
  int activeIndex = -1;
  // Creation order sets the order of tabs added in one pass; a window shown again later goes to
  // the end, so its index comes from FindTab, not from the loop.
  for (QMdiSubWindow* window : area->subWindowList(QMdiArea::CreationOrder)) {
    const QString title = GetTabTitle(window);
    QString className;
    int index = FindTab(window, &className);
    // A window's own hidden flag counts, not its parents': hiding the main frame keeps the tabs.
    if (index >= 0) {
      if (window->isHidden()) {
        RemoveTabAt(index);
        dirty = true;
        continue;
      }
      if (title != records_[index].title) {
        records_[index].title = title;
        setTabText(index, title);
        dirty = true;
      }
    } else if (addNew && !window->isHidden()) {
      TabRecord record{title, className, window, IconIndex(window->windowIcon()), window};
      // The first tab added becomes current at once and emits currentChanged, before its record is
      // in records_.
      const bool was = std::exchange(quiet_, true);
      index = addTab(title);
      if (record.image >= 0) setTabIcon(index, icons_[record.image]);
      quiet_ = was;
      records_.push_back(std::move(record));
      // A window hidden and shown again passes here twice; the unique connection keeps the slot
      // from running once per showing.
      connect(window, &QObject::destroyed, this, &CMdiTabCtrl::OnWindowDestroyed, Qt::UniqueConnection);
      dirty = true;
    } else {
      continue;
    }
    if (window == active) activeIndex = index;
  }
  // A change of the active window needs a layout even when nothing else is dirty.
  if (activeIndex >= 0 && activeIndex != currentIndex()) {
    SelectQuietly(activeIndex);
    owner_->RecalcLayout();
  } else if (dirty) {
    owner_->RecalcLayout();
  }
  owner_->ClearLayoutDirty();
}

void CMdiTabCtrl::ScheduleUpdate() {
  // With this as the context object, a pending call is dropped when the control is deleted first.
  QMetaObject::invokeMethod(
      this, [this] { Update(true); }, Qt::QueuedConnection);
}

void CMdiTabCtrl::OnWindowDestroyed(QObject* object) {
  // A widget announces its end before its guards are cleared, and it is no longer a sub-window by then: the
  // dying window is matched by its address alone.
  bool dropped = false;
  for (int i = static_cast<int>(records_.size()) - 1; i >= 0; --i) {
    if (records_[i].m_object == object) {
      RemoveTabAt(i);
      dropped = true;
    }
  }
  if (dropped) owner_->RecalcLayout();
}

void CMdiTabCtrl::ReleaseAll() {
  // Muted because a removal can make another tab current, which would activate its window.
  const bool was = std::exchange(quiet_, true);
  while (count() > 0) removeTab(0);
  quiet_ = was;
  records_.clear();
  icons_.clear();
  timer_.stop();
}

void CMdiTabCtrl::timerEvent(QTimerEvent* event) {
  if (event->timerId() == timer_.timerId()) {
    Update(true);
    return;
  }
  QTabBar::timerEvent(event);
}

void CMdiTabCtrl::ActivateTab(int index) {
  QMdiSubWindow* window = GetTabWindow(index);
  QMdiArea* area = owner_->GetMdiClient();
  if (!window || !area) return;
  // A window can be hidden before Update has dropped its tab; it is shown before it is activated.
  if (window->isHidden()) window->showNormal();
  area->setActiveSubWindow(window);
  owner_->RecalcLayout();
}

void CMdiTabCtrl::OnSelectionChanged(int index) {
  if (!quiet_ && index >= 0) ActivateTab(index);
}

void CMdiTabCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  QTabBar::mouseDoubleClickEvent(event);
  if (event->button() != Qt::LeftButton) return;
  // Works on the current tab, not the one under the pointer: an active maximised window is
  // restored, otherwise the window is maximised.
  QMdiSubWindow* window = GetTabWindow(currentIndex());
  QMdiArea* area = owner_->GetMdiClient();
  if (!window || !area) return;
  if (window == area->activeSubWindow() && window->isMaximized()) {
    window->showNormal();
  } else {
    window->showMaximized();
  }
}

void CMdiTabCtrl::dragEnterEvent(QDragEnterEvent* event) {
  // Accepted so that the moves arrive; they never allow the drop.
  event->accept();
}

void CMdiTabCtrl::dragMoveEvent(QDragMoveEvent* event) {
  const int index = tabAt(event->position().toPoint());
  QMdiArea* area = owner_->GetMdiClient();
  // Moves keep coming while the pointer stays over one tab, so a window already active is left
  // alone.
  if (index >= 0 && area && GetTabWindow(index) != area->activeSubWindow()) ActivateTab(index);
  event->ignore();
}

void CMdiTabCtrl::dropEvent(QDropEvent* event) { event->ignore(); }

/*
 * Lays out and shows a tip window over a label too narrow for its text, and takes it away at the
 * next input. Show works out the box in screen coordinates, keeps it on the screen and installs
 * this object as an event filter on the application. eventFilter then watches for input and calls
 * Hide, which takes the filter off again.
 */
#include "console/controls/TitleTip.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>

namespace {
constexpr int kScreenMargin = 8;
}

CTitleTip::CTitleTip(QWidget* parent) : QObject(parent), parent_(parent), popup_(new QLabel) {
  popup_->setWindowFlags(Qt::ToolTip | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
  popup_->setAttribute(Qt::WA_ShowWithoutActivating);
  popup_->setTextFormat(Qt::PlainText);
  popup_->setWordWrap(true);
  popup_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  popup_->setBackgroundRole(QPalette::ToolTipBase);
  popup_->setForegroundRole(QPalette::ToolTipText);
  popup_->setAutoFillBackground(true);
  popup_->setContentsMargins(0, 0, 0, 0);
  popup_->setMargin(0);
}

// Hide takes the filter off the application first; popup_ has no parent widget, so it is deleted
// here.
CTitleTip::~CTitleTip() {
  Hide();
  delete popup_;
}

bool CTitleTip::IsVisible() const { return popup_->isVisible(); }

QRect CTitleTip::GetDisplayRect() const { return popup_->isVisible() ? popup_->geometry() : QRect(); }

QString CTitleTip::GetText() const { return popup_->text(); }

bool CTitleTip::Show(const QRect& label, const QString& text, int xOffset, int maxChars, std::optional<QRect> hover,
                     std::optional<QFont> font) {
  if (!parent_ || label.isEmpty() || popup_->isVisible() || !QApplication::focusWidget()) return false;
  const QString shown = QLatin1Char(' ') + text + QLatin1Char(' ');
  const QFont tipFont = font ? *font : parent_->font();
  const QFontMetrics metrics(tipFont);
  const int width = metrics.horizontalAdvance(shown);

  // The text starts at label.left + xOffset - 1 and must end before the label's right edge (less the offset).
  QRect rect(parent_->mapToGlobal(label.topLeft()), label.size());
  int left = rect.left() + xOffset - 1;
  const int top = rect.top() + 2;
  int right = left + width;
  // For a label 100 pixels wide at x 200 and no offset, left is 199 and the limit 300: a text 101
  // wide fits, one 102 wide gets a tip.
  if (right <= rect.right() + 1 - xOffset) return false;

  if (maxChars > 0) right = std::min(right, left + metrics.averageCharWidth() * maxChars);
  const QScreen* screen = parent_->screen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
  const int limitRight = area.right() + 1 - kScreenMargin;
  const int limitBottom = area.bottom() + 1 - kScreenMargin;
  const int clientLeft = parent_->mapToGlobal(QPoint(0, 0)).x();
  if (right > limitRight) {
    // Moves left by what sticks out, but not past the parent's left edge; the rest is cut off.
    // With left 900, right 1200, limit 1000 and client edge 800, the box moves by 100 and ends up
    // as 800 to 1000.
    const int shift = std::min(right - limitRight, std::max(0, left - clientLeft));
    left -= shift;
    right = std::min(right - shift, limitRight);
  }
  if (left < clientLeft) {
    const int shift = std::min(clientLeft - left, std::max(0, limitRight - right));
    left += shift;
    right += shift;
    left = std::max(left, clientLeft);
  }
  const QRect wrapped =
      metrics.boundingRect(QRect(0, 0, std::max(1, right - left), 1 << 16), Qt::TextWordWrap | Qt::AlignLeft, shown);
  // A text that stays on one line gets its full width and 3 spare pixels.
  if (wrapped.height() <= metrics.height()) right = std::min(left + width + 3, limitRight);
  const int bottom = std::min(top + wrapped.height(), limitBottom);

  // One pixel more on the right and at the bottom still counts as inside.
  hover_ = (hover ? *hover : label).adjusted(0, 0, 1, 1);
  popup_->setFont(tipFont);
  popup_->setText(shown);
  popup_->setGeometry(left - 3, top - 1, right - left + 3, std::max(1, bottom - top));
  popup_->show();
  popup_->raise();
  // The popup takes no input itself, so the events that end it are caught on their way to other
  // objects.
  qApp->installEventFilter(this);
  return true;
}

void CTitleTip::Hide() {
  if (!popup_->isVisible()) return;
  qApp->removeEventFilter(this);
  popup_->hide();
}

bool CTitleTip::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseMove:
      // Window objects get mouse moves too; those sent to widgets are the ones used.
      if (watched->isWidgetType() && parent_) {
        const QPoint at = parent_->mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        if (!hover_.contains(at)) Hide();
      }
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::WindowDeactivate:
    case QEvent::Wheel:
      Hide();  // the event itself goes on to its widget
      break;
    default:
      break;
  }
  return false;
}

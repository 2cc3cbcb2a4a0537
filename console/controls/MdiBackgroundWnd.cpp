/*
 * Paints the empty area of an MDI workspace: a background colour or picture with an embossed
 * caption in the lower right corner. The setters store what to draw and call Repaint, which
 * schedules an update of the MDI area's viewport. The paint event that follows is caught in
 * eventFilter and handed to OnPaint, which draws according to bitmap_ and the mode. The
 * constructor leaves the bitmaps empty, so the plain colour shows until LoadBitmaps or SetBitmap
 * has run.
 */
#include "console/controls/MdiBackgroundWnd.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QMdiArea>
#include <QPainter>
#include <QRadialGradient>

#include "console/controls/Str.h"
#include "res/ids/MdiIds.h"

namespace {

// The background bitmap: a blue desk with a soft light in its upper third.
QPixmap MakeBackgroundBitmap() {
  QPixmap pixmap(320, 240);
  QPainter painter(&pixmap);
  QLinearGradient desk(0, 0, 0, pixmap.height());
  desk.setColorAt(0, QColor(24, 56, 104));
  desk.setColorAt(1, QColor(88, 136, 192));
  // Covers the whole pixmap, whose pixels are undefined until then; the translucent light is laid
  // over it.
  painter.fillRect(pixmap.rect(), desk);
  QRadialGradient light(pixmap.width() * 0.7, pixmap.height() * 0.3, pixmap.width() * 0.5);
  light.setColorAt(0, QColor(255, 255, 255, 96));
  // Beyond the radius of 160 pixels the last stop carries on, and since it is fully transparent
  // the desk stays as it is there.
  light.setColorAt(1, QColor(255, 255, 255, 0));
  painter.fillRect(pixmap.rect(), light);
  return pixmap;
}

}  // namespace

CMdiBackgroundWnd::CMdiBackgroundWnd(QWidget* parent) : CMdiTabClientWnd(parent) { SetCaption(true, true); }

CMdiBackgroundWnd::~CMdiBackgroundWnd() = default;

QPixmap CMdiBackgroundWnd::LoadBitmapResource(int resourceId) {
  return resourceId == ids::IDB_MDI_BACKGROUND ? MakeBackgroundBitmap() : QPixmap();
}

void CMdiBackgroundWnd::SetCaption(bool useAltBitmap, bool resetBitmaps) {
  caption_ = Str(ids::IDS_MDI_CAPTION);
  captionFont_ = QFont(QStringLiteral("Times New Roman"));
  // 18 points at the screen's vertical resolution, rounded as MulDiv rounds.
  captionFont_.setPixelSize((18 * logicalDpiY() + 36) / 72);
  captionFont_.setWeight(QFont::Bold);
  captionFont_.setFixedPitch(true);
  captionFont_.setStyleHint(QFont::Serif);
  const QPalette palette = QApplication::palette();
  backBrush_ = QBrush(palette.color(QPalette::Dark));  // the workspace colour of an MDI area
  captionColour_ = palette.color(QPalette::Button);
  useAltBitmap_ = useAltBitmap;
  if (resetBitmaps) {
    bitmap_ = QPixmap();
    altBitmap_ = QPixmap();
  }
  Repaint();
}

bool CMdiBackgroundWnd::LoadBitmaps() {
  SetAltBitmap(ids::IDB_MDI_BACKGROUND);
  SetBitmap(ids::IDB_MDI_BACKGROUND);
  return true;
}

bool CMdiBackgroundWnd::SetBitmap(int resourceId) { return LoadSlot(bitmap_, resourceId); }

bool CMdiBackgroundWnd::SetAltBitmap(int resourceId) { return LoadSlot(altBitmap_, resourceId); }

bool CMdiBackgroundWnd::LoadSlot(QPixmap& slot, int resourceId) {
  QPixmap pixmap = LoadBitmapResource(resourceId);
  // An unknown id yields a null pixmap; the slot then keeps its former picture and nothing is
  // repainted.
  if (pixmap.isNull()) return false;
  slot = std::move(pixmap);
  Repaint();
  return true;
}

void CMdiBackgroundWnd::SetBackColor(const QColor& colour) {
  backBrush_ = QBrush(colour);
  Repaint();
}

void CMdiBackgroundWnd::SetBitmapMode(BitmapMode mode) {
  mode_ = mode;
  Repaint();
}

void CMdiBackgroundWnd::Repaint() {
  // Before there is an MDI area, as may be the case during construction, there is nothing to
  // update.
  if (QMdiArea* area = GetMdiClient()) area->viewport()->update();
}

void CMdiBackgroundWnd::OnPaint(QPainter& painter, const QRect& client) const {
  if (bitmap_.isNull()) {
    painter.fillRect(client, backBrush_);
    DrawCaption(painter, client);
    return;
  }
  switch (mode_) {
    case kTile:
      painter.drawTiledPixmap(client, bitmap_);
      DrawCaption(painter, client);
      break;
    case kCentre: {
      // The picture is composed off screen and copied in one step, so the bare background does not
      // flash up. The buffer has its origin at 0,0, hence the separate area rectangle for the
      // caption.
      QPixmap buffer(client.size());
      QPainter offscreen(&buffer);
      const QRect area(QPoint(0, 0), client.size());
      offscreen.fillRect(area, backBrush_);
      // A client 800 wide puts the 320 wide bitmap at 240; one 200 wide puts it at -60, which cuts
      // both sides equally.
      offscreen.drawPixmap((area.width() - bitmap_.width()) / 2, (area.height() - bitmap_.height()) / 2, bitmap_);
      DrawCaption(offscreen, area);
      // Painting on the buffer has to end before it serves as a source.
      offscreen.end();
      painter.drawPixmap(client.topLeft(), buffer);
      break;
    }
    case kStretch:
      // A plain copy stretched over the whole client, no smoothing.
      painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
      painter.drawPixmap(client, bitmap_);
      DrawCaption(painter, client);
      break;
  }
}

QRect CMdiBackgroundWnd::CaptionRect(const QRect& client) const {
  const QFontMetrics metrics(captionFont_);
  const int a = metrics.averageCharWidth();
  const int h = metrics.height();
  const QSize s = metrics.size(Qt::TextSingleLine, caption_);
  // QRect::right() would be one pixel less, so the edges are computed from position and size.
  const int right = client.left() + client.width();
  const int bottom = client.top() + client.height();
  // The rectangle reaches to the client's corner and is larger than the text by the margins. With
  // a = 10 and a text 200 wide in a client 800 wide, left is 595 and the width 205; centring then
  // splits the 5 spare pixels between both sides.
  const int left = right - a / 2 - s.width();
  const int top = bottom - h / 5 - s.height();
  return QRect(left, top, right - left, bottom - top);
}

void CMdiBackgroundWnd::DrawCaption(QPainter& painter, const QRect& client) const {
  const int shift = QFontMetrics(captionFont_).averageCharWidth() / 5;
  const QRect r = CaptionRect(client);
  constexpr int flags = Qt::AlignCenter | Qt::TextSingleLine;
  painter.save();
  // Three copies make the relief: black a little to the right, white to the left, and the caption
  // colour last so that it lies on top.
  painter.setFont(captionFont_);
  painter.setPen(Qt::black);
  painter.drawText(r.translated(shift, 0), flags, caption_);
  painter.setPen(Qt::white);
  painter.drawText(r.translated(-shift, 0), flags, caption_);
  painter.setPen(captionColour_);
  painter.drawText(r, flags, caption_);
  painter.restore();
}

bool CMdiBackgroundWnd::eventFilter(QObject* watched, QEvent* event) {
  QMdiArea* area = GetMdiClient();
  if (area && watched == area->viewport() && event->type() == QEvent::Paint) {
    QPainter painter(area->viewport());
    OnPaint(painter, area->viewport()->rect());
    // Returning true ends the event here; otherwise the area's own painting would follow and cover
    // the picture.
    return true;
  }
  return CMdiTabClientWnd::eventFilter(watched, event);
}

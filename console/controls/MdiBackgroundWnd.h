// The MDI client's tab window that also paints the empty client area: a bitmap (tiled, centred or stretched)
// over the workspace colour, and the console's caption in the bottom-right corner.
#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

#include "console/controls/MdiTabClientWnd.h"

class QPainter;

class CMdiBackgroundWnd : public CMdiTabClientWnd {
  Q_OBJECT

 public:
  enum BitmapMode { kTile = 0, kCentre = 1, kStretch = 2 };

  explicit CMdiBackgroundWnd(QWidget* parent = nullptr);
  ~CMdiBackgroundWnd() override;

  // Caption text, font and colours; resetBitmaps empties both bitmap slots.
  void SetCaption(bool useAltBitmap, bool resetBitmaps);
  // Bitmap 155 into the second slot, then into the first.
  bool LoadBitmaps();
  // False when there is no bitmap of that id.
  bool SetBitmap(int resourceId);
  bool SetAltBitmap(int resourceId);
  void SetBackColor(const QColor& colour);
  void SetBitmapMode(BitmapMode mode);

  // Paints the client area of the given rectangle.
  void OnPaint(QPainter& painter, const QRect& client) const;

  // The console's bitmap resources; a null pixmap for an unknown id.
  static QPixmap LoadBitmapResource(int resourceId);

  const QPixmap& GetBitmap() const { return bitmap_; }
  const QPixmap& GetAltBitmap() const { return altBitmap_; }
  const QString& GetCaption() const { return caption_; }
  const QFont& GetCaptionFont() const { return captionFont_; }
  // Where DrawCaption puts the caption in client.
  QRect CaptionRect(const QRect& client) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void DrawCaption(QPainter& painter, const QRect& client) const;
  bool LoadSlot(QPixmap& slot, int resourceId);
  void Repaint();

  QString caption_;
  QFont captionFont_;
  QBrush backBrush_;
  QColor captionColour_;
  QPixmap bitmap_;
  QPixmap altBitmap_;
  bool useAltBitmap_ = false;
  BitmapMode mode_ = kStretch;
};

// A popup over a tree label that shows its whole text when the tree cuts it (and the machine tree's pop-up
// information). Input passes through the popup to the tree; a mouse move off the hover area, a button press
// or a key press hides it.
#pragma once

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <optional>

class QLabel;
class QWidget;

class CTitleTip : public QObject {
  Q_OBJECT

 public:
  // parent: the widget whose coordinates the rectangles are in (a tree's viewport).
  explicit CTitleTip(QWidget* parent);
  ~CTitleTip() override;

  // Shows text (with one space on each side) over label when the text, starting xOffset into the label, does
  // not fit in it. maxChars > 0 limits the width to that many average characters; the text then wraps.
  // Nothing happens for an empty label, while the tip is shown, or when no widget has the focus.
  // True when the tip was shown.
  bool Show(const QRect& label, const QString& text, int xOffset = 0, int maxChars = 0,
            std::optional<QRect> hover = std::nullopt, std::optional<QFont> font = std::nullopt);
  void Hide();
  bool IsVisible() const;
  // The popup's geometry in screen coordinates and its text, while shown.
  QRect GetDisplayRect() const;
  QString GetText() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> parent_;
  QLabel* popup_;
  QRect hover_;  // in the parent's coordinates
};

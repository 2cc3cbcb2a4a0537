// The report list of the account, user and log dialogs: a click on a cell (not in column 0, not with Shift)
// opens a read-only viewer over it, so that the whole text can be read, selected and copied; a double click
// still reaches the list.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>

class CEditListCtrl;

// The read-only cell viewer. It reports its end to the list when it loses the focus, then deletes itself; when
// its dialog closes or its list goes, it ends without a report.
class CInPlaceEdit : public QLineEdit {
  Q_OBJECT

 public:
  CInPlaceEdit(CEditListCtrl* list, int row, int column, const QString& text);

  int GetRow() const { return row_; }
  int GetColumn() const { return column_; }

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  // The second press of a double click on the cell lands on the viewer that the first one opened: it ends the
  // viewer and reaches the list as the double click on the cell.
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  friend class CEditListCtrl;
  void End(bool report = true);

  CEditListCtrl* list_;
  int row_;
  int column_;
  bool cancelled_ = false;
  bool ended_ = false;
};

class CEditListCtrl : public QTableWidget {
  Q_OBJECT

 public:
  static constexpr int kMinViewerWidth = 5;

  explicit CEditListCtrl(QWidget* parent = nullptr);
  ~CEditListCtrl() override;

  // The row under point (viewport coordinates) or -1; column receives its column.
  int HitTestEx(const QPoint& point, int* column) const;
  // Opens the viewer over a cell; null when the cell does not exist or its column is narrower than 5 pixels.
  CInPlaceEdit* EditSubLabel(int row, int column);
  CInPlaceEdit* GetViewer() const { return viewer_; }

 signals:
  // The viewer's end (LVN_ENDLABELEDIT): the text, or cancelled (Escape) without text.
  void EndLabelEdit(int row, int column, bool cancelled, const QString& text);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  friend class CInPlaceEdit;
  QPointer<CInPlaceEdit> viewer_;
};

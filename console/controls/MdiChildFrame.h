// The frame of a child window of the main frame's MDI area. A frame is created once and lives until the
// program ends: closing it only hides it, and the tab bar drops its tab until it is shown again.
#pragma once

#include <QMdiSubWindow>
#include <QString>

class CMdiChildFrame : public QMdiSubWindow {
  Q_OBJECT

 public:
  explicit CMdiChildFrame(QWidget* parent = nullptr);
  ~CMdiChildFrame() override;

  // The close command of the frame (and the commands that only hide a window).
  void HideFrameOnClose();

  // The tab text the window asks for; an empty text lets the tab bar take the document title, then the
  // window title.
  virtual QString GetTabText() const { return {}; }
  virtual QString GetDocumentTitle() const { return {}; }

 protected:
  void closeEvent(QCloseEvent* event) override;
};

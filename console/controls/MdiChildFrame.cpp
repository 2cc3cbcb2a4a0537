/*
 * Turns a close of the frame into a hide, ignoring the event so that Qt keeps the window.
 */
#include "console/controls/MdiChildFrame.h"

#include <QCloseEvent>

CMdiChildFrame::CMdiChildFrame(QWidget* parent) : QMdiSubWindow(parent) { setAttribute(Qt::WA_DeleteOnClose, false); }

CMdiChildFrame::~CMdiChildFrame() = default;

void CMdiChildFrame::HideFrameOnClose() { hide(); }

void CMdiChildFrame::closeEvent(QCloseEvent* event) {
  HideFrameOnClose();
  event->ignore();
}

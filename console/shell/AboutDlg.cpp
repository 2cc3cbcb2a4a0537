/*
 * Builds the whole dialog in its constructor, stacking the controls vertically from texts looked
 * up by id; the layout is a child of the dialog, so Qt deletes it along with the dialog.
 */
#include "console/shell/AboutDlg.h"

#include <QVBoxLayout>

#include "console/controls/DlgKit.h"
#include "res/ids/MainFrameIds.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  SetControlId(this, ids::IDD_ABOUTBOX);
  setWindowTitle(Str(ids::IDS_ABOUT_CAPTION));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeControl<QLabel>(this, ids::IDC_ABOUT_PRODUCT, ids::IDS_ABOUT_PRODUCT));
  layout->addWidget(MakeControl<QLabel>(this, ids::IDC_ABOUT_CONTACT, ids::IDS_ABOUT_CONTACT));
  layout->addWidget(MakeOkButton(this, ids::IDS_ABOUT_OK));
}

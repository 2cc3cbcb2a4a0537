#include "console/shell/AboutDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "console/controls/DlgParts.h"
#include "res/ids/MainFrameIds.h"

namespace {

QLabel* PlainLabel(const QString& text, int id, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  SetControlId(label, id);
  return label;
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  SetControlId(this, ids::IDD_ABOUTBOX);
  setWindowTitle(DlgText(ids::IDS_ABOUT_CAPTION));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PlainLabel(DlgText(ids::IDS_ABOUT_PRODUCT), ids::IDC_ABOUT_PRODUCT, this));
  layout->addWidget(PlainLabel(DlgText(ids::IDS_ABOUT_CONTACT), ids::IDC_ABOUT_CONTACT, this));
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(DlgText(ids::IDS_ABOUT_OK), QDialogButtonBox::AcceptRole);
  SetControlId(ok, ids::IDC_ABOUT_OK);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
}

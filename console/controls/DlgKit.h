// The dialog kit: controls made with their resource id and string-table text, a dialog's label/control pairs
// laid out from a list of rows, and the row of closing buttons. A dialog reads as the list of its rows:
//
//   const FormRow rows[] = {
//       {ids::IDS_LOGIN_USER_LABEL, ids::IDC_LOGIN_USER, m_user},
//       {ids::IDS_LOGIN_SERVER_LABEL, ids::IDC_LOGIN_SERVER, m_server},
//   };
//   auto* layout = new QVBoxLayout(this);
//   layout->addLayout(MakeForm(this, rows));
//   layout->addWidget(MakeOkCancel(this, ids::IDS_OK_TEXT, ids::IDS_CANCEL_TEXT, &CLoginDlg::OnOK));
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <cstdint>
#include <span>
#include <type_traits>

#include "console/controls/ControlId.h"
#include "console/controls/Str.h"

// A control whose constructor takes (text, parent): a button, check box, radio button, group box or label,
// with its id (0: none) and its text from the string table. Labels show their text as plain text.
template <typename Control>
Control* MakeControl(QWidget* parent, int id, uint32_t textId) {
  auto* control = new Control(Str(textId), parent);
  if (id != 0) SetControlId(control, id);
  if constexpr (std::is_base_of_v<QLabel, Control>) control->setTextFormat(Qt::PlainText);
  return control;
}

// What stands in a form row's label column: a string-table text (a plain label made for it), or a widget of
// the dialog's own (a radio button, a label with an id). Neither: the control spans the label column too.
struct FormLabel {
  FormLabel() = default;
  FormLabel(uint32_t textId) : m_textId(textId) {}
  FormLabel(QWidget* widget) : m_widget(widget) {}

  uint32_t m_textId = 0;
  QWidget* m_widget = nullptr;
};

// One row of a form: label | control | side (a button beside the control). controlId, when not 0, becomes the
// control's id. A row with neither label nor control is a gap of kFormGap pixels between groups of rows.
struct FormRow {
  FormLabel label;
  int controlId = 0;
  QWidget* control = nullptr;
  QWidget* side = nullptr;
};

inline constexpr int kFormGap = 12;

// The rows in a grid, one line each, the controls' column taking the width; a label is its control's buddy.
// The caller puts the grid in the dialog's layout, or makes it that layout.
QGridLayout* MakeForm(QWidget* parent, std::span<const FormRow> rows);

// MakeOkCancel's buttons before OK has its handler; a text id 0 takes Qt's own text.
QDialogButtonBox* MakeOkCancelBox(QDialog* dialog, uint32_t okTextId, uint32_t cancelTextId);

// OK (control 1, the default button) runs onOk, which closes the dialog only when its checks pass; Cancel
// (control 2) rejects the dialog. The texts come from the string table.
template <typename Dialog>
QDialogButtonBox* MakeOkCancel(std::type_identity_t<Dialog>* dialog, uint32_t okTextId, uint32_t cancelTextId,
                               void (Dialog::*onOk)()) {
  QDialogButtonBox* buttons = MakeOkCancelBox(dialog, okTextId, cancelTextId);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, onOk);
  return buttons;
}

// The same with Qt's own OK and Cancel texts, for the dialogs whose buttons have no string of their own.
template <typename Dialog>
QDialogButtonBox* MakeOkCancel(std::type_identity_t<Dialog>* dialog, void (Dialog::*onOk)()) {
  return MakeOkCancel<Dialog>(dialog, 0, 0, onOk);
}

// A lone OK (control 1, the default button) that accepts the dialog: the about box and the plain notices.
QDialogButtonBox* MakeOkButton(QDialog* dialog, uint32_t okTextId);

// A window that opens maximised: it is also given the available area of its screen, for the desktops whose
// window manager does not maximise it.
void OpenMaximized(QWidget* window);

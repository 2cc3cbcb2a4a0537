/*
 * Builds the shared parts of dialogs: a three-column form grid, a box of closing buttons and a
 * maximised window. Both button makers go through AddButton, which gives each button its text,
 * role and id; the role decides whether a click emits the box's accepted or rejected signal.
 */
#include "console/controls/DlgKit.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>

namespace {

// A standard button keeps Qt's text in every language; one with a text of the string table has its role only.
QPushButton* AddButton(QDialogButtonBox* buttons, QDialogButtonBox::StandardButton standard, uint32_t textId, int id) {
  const QDialogButtonBox::ButtonRole role =
      standard == QDialogButtonBox::Ok ? QDialogButtonBox::AcceptRole : QDialogButtonBox::RejectRole;
  QPushButton* button = textId != 0 ? buttons->addButton(Str(textId), role) : buttons->addButton(standard);
  SetControlId(button, id);
  return button;
}

}  // namespace

QGridLayout* MakeForm(QWidget* parent, std::span<const FormRow> rows) {
  auto* grid = new QGridLayout;
  int line = 0;
  for (const FormRow& row : rows) {
    QWidget* label = row.label.m_widget;
    if (!label && row.label.m_textId != 0) label = MakeControl<QLabel>(parent, 0, row.label.m_textId);
    // A radio button in the label column fails the cast and gets no buddy.
    if (auto* text = qobject_cast<QLabel*>(label)) text->setBuddy(row.control);
    if (!label && !row.control) {
      // The gap takes a grid line of its own, so the rows after it move down by one.
      grid->setRowMinimumHeight(line++, kFormGap);
      continue;
    }
    if (label) grid->addWidget(label, line, 0);
    if (row.control) {
      if (row.controlId != 0) SetControlId(row.control, row.controlId);
      // With a label the control sits in column 1; without one it spans columns 0 and 1, leaving
      // column 2 for side.
      grid->addWidget(row.control, line, label ? 1 : 0, 1, label ? 1 : 2);
    }
    if (row.side) grid->addWidget(row.side, line, 2);
    ++line;
  }
  return grid;
}

QDialogButtonBox* MakeOkCancelBox(QDialog* dialog, uint32_t okTextId, uint32_t cancelTextId) {
  auto* buttons = new QDialogButtonBox(dialog);
  AddButton(buttons, QDialogButtonBox::Ok, okTextId, 1)->setDefault(true);
  AddButton(buttons, QDialogButtonBox::Cancel, cancelTextId, 2);
  // Only rejected is connected here: OK does nothing until the caller connects accepted, as
  // MakeOkCancel does.
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

QDialogButtonBox* MakeOkButton(QDialog* dialog, uint32_t okTextId) {
  auto* buttons = new QDialogButtonBox(dialog);
  AddButton(buttons, QDialogButtonBox::Ok, okTextId, 1)->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  return buttons;
}

void OpenMaximized(QWidget* window) {
  const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (screen) window->setGeometry(screen->availableGeometry());
  // Adding the flag with OR keeps the window's other states.
  window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

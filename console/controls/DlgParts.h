// Pieces that the console's dialogs share: string-table texts for widgets and the OK and Cancel buttons.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QString>
#include <cstdint>

#include "console/controls/ControlId.h"
#include "res/StringTable.h"

inline QString DlgText(uint32_t id) { return QString::fromStdU16String(LoadStr(id)); }

// OK (control 1, the default button) runs onOk, which closes the dialog only when its checks pass; Cancel
// (control 2) rejects the dialog.
template <typename Dialog>
QDialogButtonBox* MakeOkCancel(Dialog* dialog, uint32_t okTextId, uint32_t cancelTextId, void (Dialog::*onOk)()) {
  auto* buttons = new QDialogButtonBox(dialog);
  QPushButton* ok = buttons->addButton(DlgText(okTextId), QDialogButtonBox::AcceptRole);
  QPushButton* cancel = buttons->addButton(DlgText(cancelTextId), QDialogButtonBox::RejectRole);
  SetControlId(ok, 1);
  SetControlId(cancel, 2);
  ok->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, onOk);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

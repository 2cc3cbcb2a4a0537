// The modal dialog that changes a machine's mark name, address and bound address (and its MAC while the
// server knows none). It keeps the machine's address and finds the record again when it acts; after OK the
// caller reads the record, which is the one under the new address after a move.
#pragma once

#include <QDialog>
#include <cstdint>

#include "console/machines/core/MachineDlgChecks.h"
#include "console/session/ConsoleContext.h"

class CIpAddressEdit;
class CMachineItem;
class QLineEdit;

class CMotifyMachineInfoDlg : public QDialog {
  Q_OBJECT

 public:
  CMotifyMachineInfoDlg(QWidget* parent, const ConsoleContext& context, uint32_t address);

  // The record's texts; a machine without a MAC gets an editable MAC field and a disabled address.
  void OnInitDialog();
  // The checks and the change (see CMachineInfoEdit::Apply); a box keeps the dialog open.
  void OnOK();
  void accept() override { OnOK(); }

  // The record now, or null when the store no longer holds it.
  CMachineItem* Record() const;
  const CMachineInfoEdit& Edit() const { return m_edit; }

 private:
  const ConsoleContext m_context;
  CMachineInfoEdit m_edit;

  QLineEdit* m_mark;
  QLineEdit* m_name;
  CIpAddressEdit* m_address;
  CIpAddressEdit* m_bound;
  QLineEdit* m_mac;
};

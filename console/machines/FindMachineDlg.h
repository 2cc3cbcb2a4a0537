// The modal dialog that says how to find a machine: by address, MAC, machine name or mark name. The caller
// reads the kind and the text after OK.
#pragma once

#include <QDialog>
#include <array>
#include <string>

class CIpAddressEdit;
class QLineEdit;
class QRadioButton;

class CFindMachineDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CFindMachineDlg(QWidget* parent);

  // The address button checked, the MAC field at "00:00:00:00:00:00", and the four buttons' handlers run once.
  void OnInitDialog();
  // The field of the kind read into the text; a malformed MAC (box 138, the field reset), a short address
  // (136) or an empty name (133) keeps the dialog open.
  void OnOK();
  void accept() override { OnOK(); }

  int Kind() const { return m_nKind; }  // 0 address, 1 MAC, 3 machine name, 4 mark name
  const std::u16string& Text() const { return m_strText; }

 private:
  // The handler of the button of one kind: a checked button takes the kind and enables only its own field;
  // an unchecked one disables its own field.
  void OnKindButton(size_t index);
  QWidget* Field(size_t index) const;
  std::u16string FieldText(size_t index) const;

  int m_nKind = 0;
  std::u16string m_strText;
  std::array<QRadioButton*, 4> m_buttons{};
  CIpAddressEdit* m_address;
  QLineEdit* m_mac;
  QLineEdit* m_name;
  QLineEdit* m_mark;
};

// Shows the find dialog modally; true on OK with its kind and text (the check-box tree's find dialog).
bool RunFindMachineDlg(QWidget* parent, int& kind, std::u16string& text);

// The value-input dialogs: small modal dialogs through which an editor asks for one checked value. Each
// opens empty (the subnet dialog with the mask 255.255.255.0), checks the value on OK as editors/values/core/
// ValueChecks.h says, and stays open with a box while it is refused. After exec() returns Accepted the
// caller reads the public result members:
//
//   CAddKeyWordDlg dialog(this);
//   if (dialog.exec() == QDialog::Accepted) AddWord(ToAnsi(dialog.m_strText));
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

#include "editors/values/core/ValueChecks.h"

class CIpAddressEdit;
class QLineEdit;
class QVBoxLayout;

// The five dialogs of one text in one edit.
class CValueTextDlg : public QDialog {
  Q_OBJECT

 public:
  void OnOK();

  std::u16string m_strText;

 protected:
  struct Template {
    int dialogId;
    uint32_t captionId;
    uint32_t labelId;
    int editId;
    uint32_t hintId;
    ValueTextKind kind;
  };
  CValueTextDlg(QWidget* parent, const Template& form);

 private:
  ValueTextKind m_kind;
  QLineEdit* m_edit;
};

// 174: a rule name.
class CAddAdvRuleDlg : public CValueTextDlg {
  Q_OBJECT
 public:
  explicit CAddAdvRuleDlg(QWidget* parent);
};

// 183: a file extension, without its dot.
class CAddFileExternDlg : public CValueTextDlg {
  Q_OBJECT
 public:
  explicit CAddFileExternDlg(QWidget* parent);
};

// 184: a key word.
class CAddKeyWordDlg : public CValueTextDlg {
  Q_OBJECT
 public:
  explicit CAddKeyWordDlg(QWidget* parent);
};

// 196: a site, handed back without a leading "www.".
class CAddURLDlg : public CValueTextDlg {
  Q_OBJECT
 public:
  explicit CAddURLDlg(QWidget* parent);
};

// 188: a mail-server domain.
class CAddMailDlg : public CValueTextDlg {
  Q_OBJECT
 public:
  explicit CAddMailDlg(QWidget* parent);
};

// 177: an address range; a change of the start sets the end to the start's a.b.c.255.
class CAddIPSectDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CAddIPSectDlg(QWidget* parent);
  void OnOK();
  void OnStartChanged();

  uint32_t m_dwStartIp = 0;  // network byte order
  uint32_t m_dwEndIp = 0;

 private:
  CIpAddressEdit* m_start;
  CIpAddressEdit* m_end;
};

// 178: a port range.
class CAddPortSectDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CAddPortSectDlg(QWidget* parent);
  void OnOK();

  int32_t m_nStartPort = 0;
  int32_t m_nEndPort = 0;

 private:
  QLineEdit* m_start;
  QLineEdit* m_end;
};

// 168: one address, added after a Yes to box 147.
class CAddNoBlockIPDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CAddNoBlockIPDlg(QWidget* parent);
  void OnOK();

  uint32_t m_dwInputIp = 0;  // network byte order

 private:
  CIpAddressEdit* m_address;
};

// 171: one port.
class CAddNoBlockPortDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CAddNoBlockPortDlg(QWidget* parent);
  void OnOK();

  int32_t m_nPort = 0;

 private:
  QLineEdit* m_port;
};

// 197: a subnet and its mask as dotted text; OK does nothing while the subnet is 0.0.0.0.
class CAddSubNetDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CAddSubNetDlg(QWidget* parent);
  void OnOK();

  std::u16string m_strSubnet;
  std::u16string m_strMask;

 private:
  CIpAddressEdit* m_subnet;
  CIpAddressEdit* m_mask;
};

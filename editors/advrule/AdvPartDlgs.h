// The part editors of an advanced rule: one panel of "mode + allowed/blocked list" boxes, and the seven
// editors as configurations of it (editors/advrule/core/AdvPartForms.h). Every mode click, addition and
// deletion goes into the rule at once and nothing is sent; Cancel undoes nothing, so the caller treats the rule
// as changed whichever button closed the editor. The editor finds its rule again whenever it acts; once the
// rule is gone it changes nothing and closes.
#pragma once

#include <QDialog>
#include <utility>
#include <vector>

#include "editors/advrule/core/AdvPartLists.h"
#include "editors/advrule/core/AdvRulePages.h"

class QListWidget;
class QPushButton;
class QRadioButton;

class CAdvPartDlg : public QDialog {
  Q_OBJECT

 public:
  // OK (control 1, 7 in the port editor): the questions of the boxes in mode 1 with nothing allowed; a No
  // keeps the dialog open.
  void OnOK();

 protected:
  CAdvPartDlg(QWidget* parent, AdvRuleFinder rule, AdvPart part);

 private:
  struct ListWidgets {
    QListWidget* list = nullptr;
    QPushButton* add = nullptr;
    QPushButton* remove = nullptr;
  };
  struct BoxWidgets {
    std::vector<QRadioButton*> radios;  // by mode; null for a mode without a radio
    ListWidgets lists[2];               // allowed, blocked
  };

  QWidget* MakeBox(size_t index);
  QWidget* MakeList(const PartListForm& form, ListWidgets& widgets, size_t box, bool allowed);
  // The rule's boxes now; empty once the rule is gone, and the editor closes.
  std::vector<PartBoxRef> Parts();
  void OnMode(size_t box, int32_t mode);
  void ShowMode(size_t box, int32_t mode);
  void OnAdd(size_t box, bool allowed);
  void OnDelete(size_t box, bool allowed);
  static void Append(QListWidget& list, const PartEntry& entry);

  const PartEditorForm& m_form;
  const AdvPart m_part;
  const AdvRuleFinder m_rule;
  std::vector<BoxWidgets> m_boxes;
};

class CAdvIPRuleDlg : public CAdvPartDlg {
  Q_OBJECT
 public:
  CAdvIPRuleDlg(QWidget* parent, AdvRuleFinder rule) : CAdvPartDlg(parent, std::move(rule), AdvPart::kIp) {}
};

// The TCP and the UDP half, each with its own mode and lists.
class CAdvPortRuleDlg : public CAdvPartDlg {
  Q_OBJECT
 public:
  CAdvPortRuleDlg(QWidget* parent, AdvRuleFinder rule) : CAdvPartDlg(parent, std::move(rule), AdvPart::kPort) {}
};

// The designated sites: modes 0 and 1 only, the allowed words.
class CAdvKeyWordDlg : public CAdvPartDlg {
  Q_OBJECT
 public:
  CAdvKeyWordDlg(QWidget* parent, AdvRuleFinder rule) : CAdvPartDlg(parent, std::move(rule), AdvPart::kKeyWord) {}
};

class CAdvFileDownDlg : public CAdvPartDlg {
  Q_OBJECT
 public:
  CAdvFileDownDlg(QWidget* parent, AdvRuleFinder rule) : CAdvPartDlg(parent, std::move(rule), AdvPart::kFileDown) {}
};

class CAdvFileRuleUPDlg : public CAdvPartDlg {
  Q_OBJECT
 public:
  CAdvFileRuleUPDlg(QWidget* parent, AdvRuleFinder rule) : CAdvPartDlg(parent, std::move(rule), AdvPart::kFileUp) {}
};

// The sender box and the receiver box of the mail that machines send, and of the mail they receive.
class CAdvSendMailRuleDlg : public CAdvPartDlg {
  Q_OBJECT
 public:
  CAdvSendMailRuleDlg(QWidget* parent, AdvRuleFinder rule) : CAdvPartDlg(parent, std::move(rule), AdvPart::kSendMail) {}
};

class CAdvRecvMailRuleDlg : public CAdvPartDlg {
  Q_OBJECT
 public:
  CAdvRecvMailRuleDlg(QWidget* parent, AdvRuleFinder rule)
      : CAdvPartDlg(parent, std::move(rule), AdvPart::kReceiveMail) {}
};

// The dialog answerer over a dialog shaped like the editors': fields, a button that opens a dialog inside it,
// and an OK that refuses an empty name with a box and asks before it closes. A script answers all of it in
// order; every way a script can go wrong fails the test with a message that says what, and never hangs.
#include "tests/support/DialogAnswerer.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <functional>
#include <vector>

#include "console/controls/ControlId.h"
#include "console/controls/DlgKit.h"
#include "console/controls/IpAddressEdit.h"
#include "console/controls/MessageBox.h"

namespace {

constexpr int kOuter = 100, kName = 101, kKind = 102, kOpenInner = 103, kLocked = 104;
constexpr int kInner = 200, kSure = 201, kCount = 202;
constexpr int kAddressDialog = 300, kAddress = 301;

const QString kNameMissing = QStringLiteral("A name, please");
const QString kKeep = QStringLiteral("Keep the changes?");

// The dialog opened from within the outer one. It has no Q_OBJECT, so failure messages call it
// "QDialog 200".
class InnerDialog : public QDialog {
 public:
  explicit InnerDialog(QWidget* parent) : QDialog(parent) {
    SetControlId(this, kInner);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sure = new QCheckBox(QStringLiteral("sure"), this));
    layout->addWidget(count = new QSpinBox(this));
    SetControlId(sure, kSure);
    SetControlId(count, kCount);
    // The failing script below sets 11, just past this range.
    count->setRange(1, 10);
    layout->addWidget(MakeOkCancel<QDialog>(this, &QDialog::accept));
  }
  QCheckBox* sure;
  QSpinBox* count;
};

// The dialog under test. Its OK has three outcomes: a refusal when the name is empty, a question,
// and closing only when the answer is Yes.
class OuterDialog : public QDialog {
 public:
  OuterDialog() {
    SetControlId(this, kOuter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name = new QLineEdit(this));
    layout->addWidget(kind = new QComboBox(this));
    auto* locked = new QLineEdit(this);
    locked->setEnabled(false);
    layout->addWidget(locked);
    auto* open = new QPushButton(QStringLiteral("more"), this);
    layout->addWidget(open);
    SetControlId(name, kName);
    SetControlId(kind, kKind);
    SetControlId(locked, kLocked);
    SetControlId(open, kOpenInner);
    kind->addItems({QStringLiteral("web"), QStringLiteral("mail")});
    QObject::connect(open, &QPushButton::clicked, this, [this] {
      // exec() blocks inside the click, so the outer step that pressed the button waits here while
      // the next step answers inner. The results are copied because inner goes at the end of the
      // slot.
      InnerDialog inner(this);
      innerResult = inner.exec();
      innerCount = inner.count->value();
      innerSure = inner.sure->isChecked();
    });
    layout->addWidget(MakeOkCancel<OuterDialog>(this, &OuterDialog::OnOK));
  }
  void OnOK() {
    if (name->text().isEmpty()) {
      ShowMessageBox(this, kNameMissing);
    } else if (ShowMessageBox(this, kKeep, BoxButtons::YesNo) == QMessageBox::Yes) {
      accept();
    }
  }

  QLineEdit* name;
  QComboBox* kind;
  // Stays -1 unless the inner dialog has been opened and closed.
  int innerResult = -1;
  int innerCount = 0;
  bool innerSure = false;
};

TEST(DialogAnswerer, AnswersNestedDialogsAndBoxesInTheOrderTheyAppear) {
  OuterDialog dialog;
  DialogAnswerer answer;
  // This step ends without closing the dialog, so the later steps for kOuter find it still open.
  answer.OnDialog(kOuter).SetIndex(kKind, 1).Press(kOpenInner);
  answer.OnDialog<InnerDialog>().SetChecked(kSure, true).SetValue(kCount, 7).Ok();
  answer.OnDialog(kOuter).Ok();  // no name yet: refused, the dialog stays
  // No answer is named, so the step uses its default, Ok, the one button this box offers.
  answer.OnBox(kNameMissing);
  answer.OnDialog(kOuter).SetText(kName, QStringLiteral("sales")).Ok();
  QString nameWhileAsked;
  // The action runs before the box is answered, so it sees the name set by the step before while
  // OnOK still waits.
  answer.OnBox(kKeep).Then([&] { nameWhileAsked = dialog.name->text(); }).Yes();

  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_TRUE(answer.Done());
  EXPECT_EQ(nameWhileAsked, QStringLiteral("sales"));
  EXPECT_EQ(dialog.name->text(), QStringLiteral("sales"));
  EXPECT_EQ(dialog.kind->currentIndex(), 1);
  EXPECT_EQ(dialog.innerResult, QDialog::Accepted);
  EXPECT_EQ(dialog.innerCount, 7);
  EXPECT_TRUE(dialog.innerSure);
  EXPECT_EQ(answer.Boxes(), (std::vector<QString>{kNameMissing, kKeep}));
}

// Each script breaks in one way and must give just one failure, with the text beside it, and leave
// no modal window open.
TEST(DialogAnswerer, AScriptThatGoesWrongFailsWithWhatAndClosesTheDialog) {
  struct Case {
    const char* failure;
    std::function<void(DialogAnswerer&)> script;
  };
  const Case cases[] = {
      {"QDialog 100 has been open for 200 ms and no step takes it", [](DialogAnswerer&) {}},
      {"QDialog 200 has been open for 200 ms and no step takes it",
       [](DialogAnswerer& answer) { answer.OnDialog(kOuter).Press(kOpenInner).Ok(); }},
      {"SetText(104, \"x\"): QLineEdit 104 is disabled",
       [](DialogAnswerer& answer) { answer.OnDialog(kOuter).SetText(kLocked, "x").Ok(); }},
      {"SetText(999, \"x\"): there is no control 999",
       [](DialogAnswerer& answer) { answer.OnDialog(kOuter).SetText(999, "x").Ok(); }},
      {"SetText(102, \"news\"): QComboBox 102 has no item \"news\"",
       [](DialogAnswerer& answer) { answer.OnDialog(kOuter).SetText(kKind, "news").Ok(); }},
      {"SetValue(202, 11): QSpinBox 202 takes 1..10, not 11",
       [](DialogAnswerer& answer) {
         // Cancel() waits for the inner dialog: the failed SetValue closes only that one, and then
         // this step goes on to close the outer.
         answer.OnDialog(kOuter).Press(kOpenInner).Cancel();
         answer.OnDialog(kInner).SetValue(kCount, 11).Ok();
       }},
      {"step 2 (box \"Sure?\": Yes) met a box saying \"Keep the changes?\"",
       [](DialogAnswerer& answer) {
         // The name is needed to get past the empty-name refusal to the question. The mismatch
         // aborts the script, which closes the outer dialog.
         answer.OnDialog(kOuter).SetText(kName, "a").Ok();
         answer.OnBox(QStringLiteral("Sure?")).Yes();
       }},
      {"the box \"Keep the changes?\" has no such button",
       [](DialogAnswerer& answer) {
         answer.OnDialog(kOuter).SetText(kName, "a").Ok();
         // The question offers Yes and No. The step fails and the box gets No, so the dialog stays
         // open for the Cancel() step.
         answer.OnBox(kKeep).Ok();
         answer.OnDialog(kOuter).Cancel();
       }},
      {"A box that no step expects: \"Keep the changes?\"",
       [](DialogAnswerer& answer) {
         answer.OnDialog(kOuter).SetText(kName, "a").Ok();
         // A dialog step is at the front when the box shows, so the box is unexpected and gets No;
         // the step stays queued and closes the dialog afterwards.
         answer.OnDialog(kOuter).Cancel();
       }},
      {"Steps never taken: step 2 (dialog 200: Ok())",
       [](DialogAnswerer& answer) {
         answer.OnDialog(kOuter).Cancel();
         // The outer dialog closes without opening the inner one, so this step is reported when
         // the answerer is destroyed.
         answer.OnDialog(kInner).Ok();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    int result = -1;
    // The macro demands exactly one non-fatal failure containing the text. The answerer lives
    // inside the statement so that a failure from its destructor is caught too, and its limit is
    // 200 ms to keep the timeout cases short.
    EXPECT_NONFATAL_FAILURE(
        {
          DialogAnswerer answer(200);
          c.script(answer);
          OuterDialog dialog;
          result = dialog.exec();
        },
        c.failure);
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

TEST(DialogAnswerer, TypesAnAddressFieldByFieldAsAUserDoes) {
  QDialog dialog;
  SetControlId(&dialog, kAddressDialog);
  auto* layout = new QVBoxLayout(&dialog);
  auto* address = new CIpAddressEdit(&dialog);
  SetControlId(address, kAddress);
  layout->addWidget(address);
  layout->addWidget(MakeOkCancel<QDialog>(&dialog, &QDialog::accept));
  std::vector<int> changed;
  QObject::connect(address, &CIpAddressEdit::fieldChanged, [&](int field, int) { changed.push_back(field); });
  // Set after the connection is made, yet the list expected below has no entries for it: only the
  // typed keys give notices.
  address->SetText(u"1.2.3.4");

  DialogAnswerer answer;
  answer.OnDialog(kAddressDialog).SetText(kAddress, "10.0.0.255").Ok();
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_EQ(address->text(), "10.0.0.255");
  // "10" gives two notices for field 0, each "0" one for fields 1 and 2, and "255" three for field
  // 3.
  EXPECT_EQ(changed, (std::vector<int>{0, 0, 1, 2, 3, 3, 3}));  // one notice a key

  // 256 does not fit an octet, so the text is refused before a key is typed and the failed step
  // rejects the dialog. The first answerer still polls here, but it has no steps and a limit of
  // 5000 ms, so it does not interfere.
  EXPECT_NONFATAL_FAILURE(
      {
        DialogAnswerer wrong;
        wrong.OnDialog(kAddressDialog).SetText(kAddress, "10.0.0.256").Ok();
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
      },
      "\"10.0.0.256\" is not a dotted address");
}

TEST(DialogAnswerer, BoxesNoStepExpectsGoToTheResponderInstalledBefore) {
  std::vector<QString> logged;
  // Answers Yes, where the answerer's own cautious answer would be No, so an accepted dialog shows
  // that this responder was asked.
  SetMessageBoxResponder([&](const BoxRequest& box) {
    logged.push_back(box.text);
    return QMessageBox::Yes;
  });
  {
    // The inner scope ends the answerer's life before the last box is shown, which checks that its
    // destructor puts this responder back.
    DialogAnswerer answer;
    answer.OnDialog(kOuter).SetText(kName, "a").Ok();
    OuterDialog dialog;
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(logged, std::vector<QString>{kKeep});
  }
  EXPECT_EQ(ShowMessageBox(nullptr, QStringLiteral("after"), BoxButtons::YesNo), QMessageBox::Yes);
  EXPECT_EQ(logged, (std::vector<QString>{kKeep, QStringLiteral("after")}));
  // The responder refers to the local logged, so it must be removed before the test returns.
  SetMessageBoxResponder({});
}

}  // namespace

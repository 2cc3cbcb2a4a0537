/*
 * Plays a queue of steps against the modal windows a test opens. A timer calls Poll; when the
 * front step is a dialog step matching the active modal window, Take removes it and queues Run,
 * which carries out its actions from the event loop. Message boxes arrive through the installed
 * responder, so Answer takes box steps from the same queue within the call that shows the box,
 * which keeps dialogs and boxes in one order. Abort ends the script: it drops the remaining steps
 * and closes the modal windows, and m_aborted stays set until a new step is queued.
 */
#include "tests/support/DialogAnswerer.h"

#include <cxxabi.h>
#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <cstdlib>

#include "console/controls/ControlId.h"
#include "console/controls/IpAddressEdit.h"
#include "res/StringTable.h"

namespace {

constexpr int kPollMs = 5;

std::string Quoted(const QString& text) { return '"' + text.toStdString() + '"'; }

// What a failure message calls a window or a control.
std::string Named(const QWidget& widget) {
  // The meta-object names the nearest class with Q_OBJECT, so a subclass without the macro appears
  // under its base: "QDialog 100".
  std::string text = widget.metaObject()->className();
  if (const int id = GetControlId(&widget)) text += ' ' + std::to_string(id);
  if (widget.isWindow() && !widget.windowTitle().isEmpty()) text += ' ' + Quoted(widget.windowTitle());
  if (const auto* box = qobject_cast<const QMessageBox*>(&widget)) text += " saying " + Quoted(box->text());
  return text;
}

// The control of window with id; controls of windows inside it (a child dialog) do not count.
QWidget* Control(QWidget& window, int id) {
  for (QWidget* widget : window.findChildren<QWidget*>(ControlIdName(id))) {
    if (widget->window() == &window) return widget;
  }
  return nullptr;
}

// What stops a user from working a control, or nothing.
std::string Unusable(const QWidget* control, int id) {
  if (!control) return "there is no control " + std::to_string(id);
  if (!control->isEnabled()) return Named(*control) + " is disabled";
  return {};
}

// An address box is typed into field by field, as a user does, so that its field-changed notices go out.
std::string TypeAddress(CIpAddressEdit& address, const QString& text) {
  // The whole address is parsed before the first key, so malformed text leaves the fields as they
  // were.
  const auto octets = CIpAddressEdit::ParseDotted(text.toStdU16String());
  if (!octets) return Quoted(text) + " is not a dotted address";
  for (int i = 0; i < CIpAddressEdit::kFieldCount; ++i) {
    QLineEdit* field = address.FieldEdit(i);
    if (field->isReadOnly()) return Named(address) + " is read-only";
    // With the old text selected, the first key replaces it instead of adding to it.
    field->selectAll();
    QTest::keyClicks(field, QString::number((*octets)[i]));
  }
  return {};
}

// Presses button, or says why it cannot. click() on a disabled button does nothing, hence the
// check. click() returns only after the connected slots have run, so a button whose slot calls
// exec() holds the step here until that inner dialog closes.
std::string Click(QAbstractButton& button) {
  if (!button.isEnabled()) return Named(button) + " is disabled";
  button.click();
  return {};
}

// A dialog is rejected, so its exec() returns Rejected unless the class overrides reject(); other
// windows are just closed.
void CloseWindow(QWidget& window) {
  if (auto* dialog = qobject_cast<QDialog*>(&window)) {
    dialog->reject();
  } else {
    window.close();
  }
}

// Closes every modal window, the innermost first.
void CloseModalWindows() {
  for (int i = 0; i < 64; ++i) {  // a window that refuses to close ends the loop below
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    // A window that closes is hidden at once, though the exec() that showed it returns later, so
    // the next pass finds the window below it.
    CloseWindow(*modal);
    if (QApplication::activeModalWidget() == modal) return;
  }
}

// Whether a box with these buttons could be answered so: YesNo offers Yes and No, but not Ok.
bool Offers(BoxButtons buttons, QMessageBox::StandardButton answer) {
  switch (buttons) {
    case BoxButtons::Ok:
      return answer == QMessageBox::Ok;
    case BoxButtons::YesNo:
      return answer == QMessageBox::Yes || answer == QMessageBox::No;
    case BoxButtons::OkCancel:
      return answer == QMessageBox::Ok || answer == QMessageBox::Cancel;
  }
  return false;
}

// The answer that changes nothing.
QMessageBox::StandardButton Cautious(BoxButtons buttons) {
  switch (buttons) {
    case BoxButtons::Ok:
      return QMessageBox::Ok;
    case BoxButtons::YesNo:
      return QMessageBox::No;
    case BoxButtons::OkCancel:
      return QMessageBox::Cancel;
  }
  return QMessageBox::Cancel;
}

}  // namespace

// Steps

std::string DialogAnswerer::Step::Describe() const {
  // Gives, for example, "step 1 (dialog 100: SetIndex(102, 1), Press(103))", or just "step 1 (any
  // box)" when nothing has been added.
  std::string text = "step " + std::to_string(m_number) + " (" + m_what;
  for (size_t i = 0; i < m_doing.size(); ++i) text += (i == 0 ? ": " : ", ") + m_doing[i];
  return text + ')';
}

// Only records the action; Run performs it later. m_doing and m_actions grow together, so the same
// index gives an action and its name in a failure message.
DialogAnswerer::DialogStep& DialogAnswerer::DialogStep::Add(std::string doing, Action action) {
  m_doing.push_back(std::move(doing));
  m_actions.push_back(std::move(action));
  return *this;
}

DialogAnswerer::DialogStep& DialogAnswerer::DialogStep::SetText(int controlId, const QString& text) {
  // The lambda copies its arguments, since it runs long after the call that queued it. The other
  // setters do the same.
  return Add("SetText(" + std::to_string(controlId) + ", " + Quoted(text) + ')', [=](QWidget& dialog) {
    QWidget* control = Control(dialog, controlId);
    if (std::string why = Unusable(control, controlId); !why.empty()) return why;
    if (auto* address = qobject_cast<CIpAddressEdit*>(control)) return TypeAddress(*address, text);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
      if (edit->isReadOnly()) return Named(*edit) + " is read-only";
      edit->setText(text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
      if (plain->isReadOnly()) return Named(*plain) + " is read-only";
      plain->setPlainText(text);
    } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
      if (rich->isReadOnly()) return Named(*rich) + " is read-only";
      rich->setPlainText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
      if (combo->isEditable()) {
        combo->setEditText(text);
      } else {
        // A combo box that is not editable can only choose an item it has; findText matches the
        // whole text, case included, and gives -1 when there is none.
        const int index = combo->findText(text);
        if (index < 0) return Named(*combo) + " has no item " + Quoted(text);
        combo->setCurrentIndex(index);
      }
    } else {
      return Named(*control) + " takes no text";
    }
    return std::string();
  });
}

DialogAnswerer::DialogStep& DialogAnswerer::DialogStep::SetChecked(int controlId, bool checked) {
  return Add("SetChecked(" + std::to_string(controlId) + ", " + (checked ? "true" : "false") + ')',
             [=](QWidget& dialog) {
               QWidget* control = Control(dialog, controlId);
               if (std::string why = Unusable(control, controlId); !why.empty()) return why;
               auto* button = qobject_cast<QAbstractButton*>(control);
               if (!button || !button->isCheckable()) return Named(*control) + " cannot be ticked";
               // A click toggles, so a button already in the wanted state is left alone.
               if (button->isChecked() != checked) button->click();
               // A click need not bring the wanted state: a ticked radio button, for one, stays
               // ticked when clicked, so SetChecked(id, false) on it ends here.
               if (button->isChecked() != checked) return Named(*button) + " does not change with a click";
               return std::string();
             });
}

DialogAnswerer::DialogStep& DialogAnswerer::DialogStep::SetIndex(int controlId, int index) {
  return Add("SetIndex(" + std::to_string(controlId) + ", " + std::to_string(index) + ')', [=](QWidget& dialog) {
    QWidget* control = Control(dialog, controlId);
    if (std::string why = Unusable(control, controlId); !why.empty()) return why;
    // Entries count from 0, so index 2 of a two-item combo box fails with "has no entry 2 of 2".
    // The check comes first because Qt raises no error for an index out of range.
    const auto outside = [&](int count) {
      return Named(*control) + " has no entry " + std::to_string(index) + " of " + std::to_string(count);
    };
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
      if (index < 0 || index >= combo->count()) return outside(combo->count());
      combo->setCurrentIndex(index);
    } else if (auto* list = qobject_cast<QListWidget*>(control)) {
      if (index < 0 || index >= list->count()) return outside(list->count());
      list->setCurrentRow(index);
    } else if (auto* tabs = qobject_cast<QTabWidget*>(control)) {
      if (index < 0 || index >= tabs->count()) return outside(tabs->count());
      // A user cannot open a disabled page, so the step fails instead of switching to it.
      if (!tabs->isTabEnabled(index)) return Named(*tabs) + " has page " + std::to_string(index) + " disabled";
      tabs->setCurrentIndex(index);
    } else {
      return Named(*control) + " has no entries to choose";
    }
    return std::string();
  });
}

DialogAnswerer::DialogStep& DialogAnswerer::DialogStep::SetValue(int controlId, int value) {
  return Add("SetValue(" + std::to_string(controlId) + ", " + std::to_string(value) + ')', [=](QWidget& dialog) {
    QWidget* control = Control(dialog, controlId);
    if (std::string why = Unusable(control, controlId); !why.empty()) return why;
    // setValue() would silently clamp: 11 in a 1..10 spin box would become 10 and the script would
    // go on with the wrong value.
    const auto outside = [&](int low, int high) {
      return Named(*control) + " takes " + std::to_string(low) + ".." + std::to_string(high) + ", not " +
             std::to_string(value);
    };
    if (auto* spin = qobject_cast<QSpinBox*>(control)) {
      if (value < spin->minimum() || value > spin->maximum()) return outside(spin->minimum(), spin->maximum());
      spin->setValue(value);
    } else if (auto* slider = qobject_cast<QAbstractSlider*>(control)) {
      if (value < slider->minimum() || value > slider->maximum()) return outside(slider->minimum(), slider->maximum());
      slider->setValue(value);
    } else {
      return Named(*control) + " takes no value";
    }
    return std::string();
  });
}

DialogAnswerer::DialogStep& DialogAnswerer::DialogStep::Press(int controlId) {
  return Add("Press(" + std::to_string(controlId) + ')', [=](QWidget& dialog) {
    QWidget* control = Control(dialog, controlId);
    // Only the missing control is reported here; Click reports a disabled button.
    if (!control) return Unusable(control, controlId);
    auto* button = qobject_cast<QAbstractButton*>(control);
    return button ? Click(*button) : Named(*control) + " is not a button";
  });
}

// The action returns nothing, so it cannot fail the step itself; checks inside it report through
// their own assertions, and the step goes on.
DialogAnswerer::DialogStep& DialogAnswerer::DialogStep::Then(std::function<void(QWidget& dialog)> action) {
  return Add("Then(...)", [action = std::move(action)](QWidget& dialog) {
    action(dialog);
    return std::string();
  });
}

void DialogAnswerer::DialogStep::Ok() {
  Add("Ok()", [](QWidget& dialog) {
    auto* ok = qobject_cast<QAbstractButton*>(Control(dialog, 1));
    if (!ok) {
      // The search also reaches dialogs parented to this one, whose default buttons must not be
      // pressed, hence the window() test.
      for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->window() == &dialog && button->isDefault()) ok = button;
      }
    }
    return ok ? Click(*ok) : Named(dialog) + " has no OK button (control 1 or a default button)";
  });
}

void DialogAnswerer::DialogStep::Cancel() {
  Add("Cancel()", [](QWidget& dialog) {
    // The fallback is only for a dialog without a button 2: a disabled Cancel button fails the
    // step.
    if (auto* cancel = qobject_cast<QAbstractButton*>(Control(dialog, 2))) return Click(*cancel);
    CloseWindow(dialog);
    return std::string();
  });
}

// The actions run in the order added, once the box has matched and offers the step's answer. They
// are not added to m_doing, so Describe does not list them.
DialogAnswerer::BoxStep& DialogAnswerer::BoxStep::Then(std::function<void()> action) {
  m_actions.push_back(std::move(action));
  return *this;
}

void DialogAnswerer::BoxStep::Answer(QMessageBox::StandardButton button, const char* name) {
  m_answer = button;
  // Replaces the earlier entry, so the last answer set counts and is the only one described.
  m_doing.assign(1, name);
}

// The answerer

DialogAnswerer::DialogAnswerer(int timeoutMs) : m_timeoutMs(timeoutMs) {
  // Installing returns the responder in force before. It is kept both to pass on boxes that no
  // step expects and to be put back, so responders must go in the reverse order of their
  // installation.
  m_previous = SetMessageBoxResponder([this](const BoxRequest& box) { return Answer(box); });
  // The timer also fires inside the event loop of a dialog's exec(), which is how the answerer
  // works while the test's own code is blocked there.
  QObject::connect(&m_poll, &QTimer::timeout, [this] { Poll(); });
  m_poll.start(kPollMs);
  // Started here because restart() and elapsed() need a timer that has been started.
  m_since.start();
}

DialogAnswerer::~DialogAnswerer() {
  m_poll.stop();
  SetMessageBoxResponder(std::move(m_previous));
  // An aborted script has no steps left, so it is not reported a second time here.
  if (!m_steps.empty()) ADD_FAILURE() << "Steps never taken: " << StepsLeft();
}

DialogAnswerer::DialogStep& DialogAnswerer::AddDialog(std::string what, std::function<bool(const QWidget&)> matches) {
  m_aborted = false;  // a new script
  // The constructor is private, which rules out make_shared. The step lives on the heap, so the
  // reference returned for chaining stays valid while the queue grows; finish the chain before the
  // event loop can take and release the step.
  auto step = std::shared_ptr<DialogStep>(new DialogStep(++m_queued, std::move(what), std::move(matches)));
  m_steps.push_back(step);
  return *step;
}

DialogAnswerer::BoxStep& DialogAnswerer::AddBox(std::string what, std::function<bool(const QString&)> matches) {
  m_aborted = false;
  auto step = std::shared_ptr<BoxStep>(new BoxStep(++m_queued, std::move(what), std::move(matches)));
  m_steps.push_back(step);
  return *step;
}

DialogAnswerer::DialogStep& DialogAnswerer::OnDialog(int dialogId) {
  return AddDialog("dialog " + std::to_string(dialogId),
                   [dialogId](const QWidget& window) { return GetControlId(&window) == dialogId; });
}

DialogAnswerer::BoxStep& DialogAnswerer::OnBox() {
  return AddBox("any box", [](const QString&) { return true; });
}

DialogAnswerer::BoxStep& DialogAnswerer::OnBox(uint32_t stringId) {
  // This reading only serves the step's description; the match below does its own.
  const QString text = QString::fromStdU16String(LoadStr(stringId));
  return AddBox("box " + std::to_string(stringId) + ' ' + Quoted(text),
                // The table is read when the box shows: a test may switch the language in between.
                [stringId](const QString& shown) { return shown == QString::fromStdU16String(LoadStr(stringId)); });
}

DialogAnswerer::BoxStep& DialogAnswerer::OnBox(const QString& text) {
  return AddBox("box " + Quoted(text), [text](const QString& shown) { return shown == text; });
}

std::string DialogAnswerer::TypeName(const std::type_info& type) {
  int status = 0;
  // The demangled name is allocated with malloc, so it is copied and then freed. If demangling
  // fails, the raw type name is used, and free() accepts the null pointer.
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string text = status == 0 && name ? name : type.name();
  std::free(name);
  return "dialog " + text;
}

testing::AssertionResult DialogAnswerer::Done() const {
  // A step leaves the queue when it is taken, before its actions have run, so an empty queue means
  // taken, not finished. Abort empties it too, after recording its own failure.
  if (m_steps.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "steps not taken: " << StepsLeft();
}

testing::AssertionResult DialogAnswerer::WaitDone(int timeoutMs) {
  (void)QTest::qWaitFor([this] { return m_steps.empty(); }, timeoutMs);
  return Done();
}

std::string DialogAnswerer::StepsLeft() const {
  if (m_steps.empty()) return "none";
  std::string text;
  for (const auto& step : m_steps) text += (text.empty() ? "" : "; ") + step->Describe();
  return text;
}

void DialogAnswerer::Poll() {
  QWidget* modal = QApplication::activeModalWidget();
  // m_seen turns null when its window is destroyed, so a new dialog at the same address still
  // counts as new and gets the full time limit.
  if (modal != m_seen) {
    m_seen = modal;
    m_since.restart();
  }
  if (!modal) return;
  // Windows that open after an abort are closed too, one a poll, so the blocked exec() calls can
  // return.
  if (m_aborted) {
    CloseWindow(*modal);
    return;
  }
  // A step already acts on this window; it goes on once the window inside it has closed.
  if (std::find(m_busy.begin(), m_busy.end(), modal) != m_busy.end()) return;
  // Null when the front step is a box step: a dialog that opens before the expected box is not
  // skipped over but runs into the time limit.
  auto* step = m_steps.empty() ? nullptr : dynamic_cast<DialogStep*>(m_steps.front().get());
  if (step && step->m_matches(*modal)) {
    Take(*modal);
  } else if (m_since.elapsed() >= m_timeoutMs) {
    Abort(Named(*modal) + " has been open for " + std::to_string(m_timeoutMs) +
          " ms and no step takes it; steps left: " + StepsLeft());
  }
}

void DialogAnswerer::Take(QWidget& window) {
  // Shared ownership lets the queued call keep the step alive after it has left the queue, even if
  // Abort clears the rest.
  std::shared_ptr<Step> step = std::move(m_steps.front());
  m_steps.pop_front();
  // Marked before the call is queued: otherwise the next poll could take a following step for the
  // same window before this one has run.
  m_busy.emplace_back(&window);
  // The step runs from the event loop rather than from this poll, so that a dialog it opens runs a loop of its
  // own in which the polls go on.
  QMetaObject::invokeMethod(
      &m_poll,
      [this, step, target = QPointer<QWidget>(&window)] {
        // The cast holds because Poll calls Take only when the front step is a DialogStep. With
        // m_poll as the context object, a call still waiting when the answerer goes is dropped.
        Run(static_cast<DialogStep&>(*step), target);
        // If the window has been destroyed, target and its entry are both null and still compare
        // equal, so the entry is removed.
        if (auto it = std::find(m_busy.begin(), m_busy.end(), target); it != m_busy.end()) m_busy.erase(it);
        m_since.restart();
      },
      Qt::QueuedConnection);
}

void DialogAnswerer::Run(DialogStep& step, const QPointer<QWidget>& window) {
  for (size_t i = 0; i < step.m_actions.size(); ++i) {
    // An earlier action may have opened a window that aborted the script; that failure is already
    // recorded.
    if (m_aborted) return;
    // Checked before each action but not after the last, so a final Ok() may close the dialog
    // while an earlier action may not.
    if (!window || !window->isVisible()) {
      ADD_FAILURE() << step.Describe() << ": the dialog closed before " << step.m_doing[i];
      return;
    }
    m_since.restart();
    const std::string why = step.m_actions[i](*window);
    if (!why.empty()) {
      ADD_FAILURE() << step.Describe() << ": " << step.m_doing[i] << ": " << why;
      // The action may have run an event loop in which the window was destroyed, so the pointer is
      // tested again.
      if (window) CloseWindow(*window);
      return;
    }
  }
}

QMessageBox::StandardButton DialogAnswerer::Answer(const BoxRequest& box) {
  m_boxes.push_back(box.text);
  // Null when the queue is empty, the script was aborted or a dialog step is at the front; that
  // step then stays queued.
  auto* step = m_aborted || m_steps.empty() ? nullptr : dynamic_cast<BoxStep*>(m_steps.front().get());
  if (!step) {
    if (m_previous) return m_previous(box);
    // After an abort the failure is known, so later boxes just get the cautious answer.
    if (!m_aborted)
      ADD_FAILURE() << "A box that no step expects: " << Quoted(box.text) << "; steps left: " << StepsLeft();
    return Cautious(box.buttons);
  }
  // taken owns the step from here on, which keeps the raw pointer step valid after the pop and
  // through Abort.
  const std::shared_ptr<Step> taken = std::move(m_steps.front());
  m_steps.pop_front();
  // The wrong box means the script no longer fits what happens, so all of it is dropped. A button
  // the box lacks, below, fails only this step and the following steps go on.
  if (!step->m_matches(box.text)) {
    Abort(taken->Describe() + " met a box saying " + Quoted(box.text));
    return Cautious(box.buttons);
  }
  if (!Offers(box.buttons, step->m_answer)) {
    ADD_FAILURE() << taken->Describe() << ": the box " << Quoted(box.text) << " has no such button";
    return Cautious(box.buttons);
  }
  for (const std::function<void()>& action : step->m_actions) action();
  return step->m_answer;
}

void DialogAnswerer::Abort(const std::string& why) {
  ADD_FAILURE() << why;
  // The flag is set and the queue emptied before any window closes, because closing one can show a
  // box, and Answer must not match that against the old script.
  m_aborted = true;
  m_steps.clear();
  CloseModalWindows();
}

// Answers the modal dialogs and the message boxes that a test's action opens, as a user would. A test queues
// steps in the order the windows appear, then runs the action:
//
//   DialogAnswerer answer;
//   answer.OnDialog(ids::IDD_MACHINE_MODIFY).SetText(ids::IDC_MODIFY_MARK, "front").Ok();
//   answer.OnBox(140).Ok();  // a box of string-table entry 140
//   commands.OnCommand(ids::ID_TREE_MODIFY_MACHINE);
//   EXPECT_TRUE(answer.Done());
//
// A dialog step is taken when its dialog is the active modal window. It sets controls by control id (the
// objectName "id<n>") and presses buttons as a user would: a control that is missing or disabled fails the
// step, which then closes its dialog. When a button opens a dialog from within the dialog, the next steps
// answer that one, and the step goes on once it has closed. A box step answers the next box shown through
// ShowMessageBox.
//
// Whatever no step takes fails the test, and nothing hangs: a modal window that no step takes within the time
// limit fails the test and is closed with every modal window below it; a box that no step expects fails the
// test and gets the cautious answer (No, Cancel), unless the responder installed before the answerer (a
// fixture's box log) takes it. Steps never taken fail the test when the answerer goes. Make the answerer after
// the fixture has installed its own box responder, and queue its steps just before the action.
#pragma once

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "console/controls/MessageBox.h"

class QWidget;

class DialogAnswerer {
  class Step;

 public:
  static constexpr int kDefaultTimeoutMs = 5000;

  class DialogStep;
  class BoxStep;

  explicit DialogAnswerer(int timeoutMs = kDefaultTimeoutMs);
  ~DialogAnswerer();
  DialogAnswerer(const DialogAnswerer&) = delete;
  DialogAnswerer& operator=(const DialogAnswerer&) = delete;

  // When the active modal window carries control id dialogId.
  DialogStep& OnDialog(int dialogId);
  // When the active modal window is a Dialog.
  template <typename Dialog>
  DialogStep& OnDialog() {
    return AddDialog(TypeName(typeid(Dialog)),
                     [](const QWidget& window) { return dynamic_cast<const Dialog*>(&window) != nullptr; });
  }
  // The next box: any box, the box of string-table entry stringId, or a box showing text.
  BoxStep& OnBox();
  BoxStep& OnBox(uint32_t stringId);
  BoxStep& OnBox(const QString& text);

  // Whether every step has been taken; a failure names the steps left.
  testing::AssertionResult Done() const;
  // Runs the event loop until every step has been taken or the time is up, for windows that open later.
  testing::AssertionResult WaitDone(int timeoutMs = kDefaultTimeoutMs);
  // The text of every box shown while the answerer lived, in order.
  const std::vector<QString>& Boxes() const { return m_boxes; }

 private:
  DialogStep& AddDialog(std::string what, std::function<bool(const QWidget&)> matches);
  BoxStep& AddBox(std::string what, std::function<bool(const QString&)> matches);
  static std::string TypeName(const std::type_info& type);

  void Poll();
  void Take(QWidget& window);
  void Run(DialogStep& step, const QPointer<QWidget>& window);
  QMessageBox::StandardButton Answer(const BoxRequest& box);
  void Abort(const std::string& why);
  std::string StepsLeft() const;

  int m_timeoutMs;
  int m_queued = 0;  // steps queued so far, to number them
  std::deque<std::shared_ptr<Step>> m_steps;
  std::vector<QPointer<QWidget>> m_busy;  // windows whose step runs or waits to run, innermost last
  QPointer<QWidget> m_seen;               // the active modal window at the last poll
  QElapsedTimer m_since;                  // since m_seen opened or a step last acted on it
  bool m_aborted = false;
  std::vector<QString> m_boxes;
  BoxResponder m_previous;
  QTimer m_poll;
};

class DialogAnswerer::Step {
 public:
  Step(int number, std::string what) : m_number(number), m_what(std::move(what)) {}
  virtual ~Step() = default;
  std::string Describe() const;

 protected:
  int m_number;
  std::string m_what;
  std::vector<std::string> m_doing;
};

class DialogAnswerer::DialogStep : public Step {
 public:
  // The text of a line edit, text edit, address box or editable combo box; in another combo box, the item
  // showing text. An address box is typed into field by field, so it reports each field change as it does
  // for a user.
  DialogStep& SetText(int controlId, const QString& text);
  // Ticks or clears a check box or radio button with a click, as the user does.
  DialogStep& SetChecked(int controlId, bool checked);
  // The item of a combo box, the row of a list or the page of a tab control.
  DialogStep& SetIndex(int controlId, int index);
  // The value of a spin box or slider, within its range.
  DialogStep& SetValue(int controlId, int value);
  DialogStep& Press(int controlId);
  // Anything else, such as checks of what the dialog shows.
  DialogStep& Then(std::function<void(QWidget& dialog)> action);
  // Presses OK: control 1, else the default button.
  void Ok();
  // Presses Cancel (control 2), else rejects the dialog as the Escape key does.
  void Cancel();

 private:
  friend class DialogAnswerer;
  // An action returns what went wrong, or nothing.
  using Action = std::function<std::string(QWidget& dialog)>;

  DialogStep(int number, std::string what, std::function<bool(const QWidget&)> matches)
      : Step(number, std::move(what)), m_matches(std::move(matches)) {}
  DialogStep& Add(std::string doing, Action action);

  std::function<bool(const QWidget&)> m_matches;
  std::vector<Action> m_actions;
};

class DialogAnswerer::BoxStep : public Step {
 public:
  // Something done while the box is open, before it is answered (the link dropping, for one).
  BoxStep& Then(std::function<void()> action);
  // The button the step answers with; OK unless told.
  void Ok() { Answer(QMessageBox::Ok, "Ok"); }
  void Yes() { Answer(QMessageBox::Yes, "Yes"); }
  void No() { Answer(QMessageBox::No, "No"); }
  void Cancel() { Answer(QMessageBox::Cancel, "Cancel"); }

 private:
  friend class DialogAnswerer;

  BoxStep(int number, std::string what, std::function<bool(const QString&)> matches)
      : Step(number, std::move(what)), m_matches(std::move(matches)) {}
  void Answer(QMessageBox::StandardButton button, const char* name);

  std::function<bool(const QString&)> m_matches;
  std::vector<std::function<void()>> m_actions;
  QMessageBox::StandardButton m_answer = QMessageBox::Ok;
};

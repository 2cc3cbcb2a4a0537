// Ending modal windows from outside, as a new login or the exit does: each kind of window as its Cancel would,
// and a window whose own Cancel is refused while it runs something through its CancelNow.
#include <gtest/gtest.h>

#include <QDialog>
#include <QMessageBox>
#include <functional>
#include <memory>

#include "console/controls/CancelNow.h"
#include "console/controls/MessageBox.h"

namespace {

// Refuses every close while it runs something, as the log windows do while their reader or copy runs.
class BusyDialog : public QDialog, public ICancelNow {
 public:
  int cancelsNow = 0;
  void CancelNow() override {
    ++cancelsNow;
    m_busy = false;
    QDialog::done(Rejected);
  }

 protected:
  void done(int result) override {
    if (!m_busy) QDialog::done(result);
  }

 private:
  bool m_busy = true;
};

TEST(EndModalAsCancel, EndsEachWindowAsItsCancelWouldAndABusyOneThroughCancelNow) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> make;
    int result;  // once ended
  };
  const Case cases[] = {
      {"a dialog", [] { return std::make_unique<QDialog>(); }, QDialog::Rejected},
      {"a box",
       [] {
         return std::make_unique<QMessageBox>(QMessageBox::Question, "", "", QMessageBox::Ok | QMessageBox::Cancel);
       },
       QMessageBox::Cancel},
      {"a window busy with its reader", [] { return std::make_unique<BusyDialog>(); }, QDialog::Rejected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QDialog> window = c.make();
    window->open();
    ASSERT_TRUE(window->isVisible());
    EndModalAsCancel(*window);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), c.result);
    if (auto* busy = dynamic_cast<BusyDialog*>(window.get())) {
      EXPECT_EQ(busy->cancelsNow, 1);
    }
  }
}

}  // namespace

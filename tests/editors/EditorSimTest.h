// What the editors' tests against the server stand-in share: a main frame logged in as admin, with every dialog
// registered as the program registers them.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "common/MachineManager.h"
#include "editors/Register.h"
#include "tests/support/FrameTestUtil.h"

class EditorSimTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    StartServer();
    frame = LoggedIn(u"admin", u"");
    ASSERT_TRUE(frame);
    RegisterEditorDialogs(*frame);
  }
  void TearDown() override {
    frame.reset();
    FrameTest::TearDown();
  }

  CMachineManager& Store() { return *frame->GetMachineManager(); }

  std::unique_ptr<CMainFrame> frame;
};

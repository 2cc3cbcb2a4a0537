// The machine tree view fixture: the view over a real document with the real-time windows attached.
#pragma once

#include <gtest/gtest.h>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "common/AnsiCodec.h"
#include "common/MachineManager.h"
#include "console/controls/MessageBox.h"
#include "console/live/LiveWindows.h"
#include "console/machines/MachineDoc.h"
#include "console/machines/MachineTreeView.h"
#include "console/session/ConsoleSettings.h"
#include "link/ServerLink.h"
#include "tests/support/FakeReplyViews.h"
#include "tests/support/MemoryRegistryScope.h"
#include "tests/support/TempFolder.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// The view and its document, owned in the order they are built; SetUp of a fixture starts the view.
class TreeViewTest : public testing::Test {
 protected:
  void TearDown() override {
    SetMessageBoxResponder({});
    doc.OnCloseDocument();
  }

  // The administrator with the empty password at the loopback server.
  void StoreAdminLogin() {
    settings.strServer = u"127.0.0.1";
    settings.strUserName = u"admin";
    settings.PasswordDigest = "d41d8cd98f00b204e9800998ecf8427e";
  }

  CMachineManager& Store() { return *doc.GetMachineManager(); }
  CServerLink& Link() { return *doc.GetServerLink(); }

  MemoryRegistryScope registry;  // what the settings save stays in the test
  TempFolder folder;
  CConsoleSettings settings{FromUtf8(folder.Path()), FromUtf8(folder.Path())};
  AdminStore adminStore;
  AdminObjects admin = adminStore.Objects();
  CMachineDoc doc;
  CLiveWindows live;
  CMachineTreeView view{doc};
};

// A console context of a test's own: the test's store and command link, console settings in a temporary folder
// (saved into a settings store in memory) and fresh administration objects; dialogs made on it open without a
// parent.
#pragma once

#include "common/AnsiCodec.h"
#include "console/session/ConsoleContext.h"
#include "console/session/ConsoleSettings.h"
#include "tests/support/FakeReplyViews.h"
#include "tests/support/MemoryRegistryScope.h"
#include "tests/support/TempFolder.h"

struct TestContext {
  // store and link must outlive the context.
  TestContext(CMachineManager& store, CServerLink& link)
      : m_context(nullptr, store, link, m_settings, m_admin.Objects()) {}

  MemoryRegistryScope m_registry;
  TempFolder m_folder;
  CConsoleSettings m_settings{FromUtf8(m_folder.Path()), FromUtf8(m_folder.Path())};
  AdminStore m_admin;
  ConsoleContext m_context;
};

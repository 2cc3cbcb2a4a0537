// An in-memory settings store in place of the user's registry file while a test's object lives, so that what a
// dialog saves stays in the test.
#pragma once

#include <memory>

#include "platform/MemoryRegistry.h"
#include "platform/RegistryBackend.h"

class MemoryRegistryScope {
 public:
  MemoryRegistryScope() : m_previous(SetCurrentRegistry(std::make_unique<CMemoryRegistry>())) {}
  ~MemoryRegistryScope() { SetCurrentRegistry(std::move(m_previous)); }
  MemoryRegistryScope(const MemoryRegistryScope&) = delete;
  MemoryRegistryScope& operator=(const MemoryRegistryScope&) = delete;

 private:
  std::unique_ptr<CRegistryBackend> m_previous;
};

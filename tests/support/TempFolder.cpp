/*
 * Makes a uniquely named folder and deletes it with its owner.
 */
#include "tests/support/TempFolder.h"

#include <stdlib.h>

#include <filesystem>

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "lw-test-XXXXXX").string();
  // mkdtemp fills in the name in place; on failure m_path stays empty.
  if (mkdtemp(pattern.data()) != nullptr) m_path = pattern;
}

TempFolder::~TempFolder() {
  std::error_code error;
  if (!m_path.empty()) std::filesystem::remove_all(m_path, error);
}

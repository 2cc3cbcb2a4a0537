/*
 * Builds folder paths from environment variables, with the password database and then /tmp as
 * fallbacks for the home folder. Nothing here creates a folder.
 */
#include "platform/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  const passwd* entry = getpwuid(getuid());
  return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "/tmp";
}

// The base directory specification ignores relative values of its variables.
std::string XdgFolder(const char* variable, const char* fallbackUnderHome) {
  const char* value = std::getenv(variable);
  // With HOME=/home/u and XDG_CONFIG_HOME unset, the base becomes /home/u/.config.
  std::string base = value != nullptr && value[0] == '/' ? std::string(value) : HomeFolder() + fallbackUnderHome;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/lanwarden";
}

}  // namespace

std::string UserConfigFolder() { return XdgFolder("XDG_CONFIG_HOME", "/.config"); }

std::string UserDataFolder() { return XdgFolder("XDG_DATA_HOME", "/.local/share"); }

std::string ProgramFolder() {
  std::error_code error;
  // The overload with an error_code reports a failed read through error instead of throwing.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return program.parent_path().string();
}

// Creating a file in a folder takes both write and search permission on it.
bool IsFolderWritable(const std::string& folder) { return !folder.empty() && access(folder.c_str(), W_OK | X_OK) == 0; }

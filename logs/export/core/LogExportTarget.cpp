#include "logs/export/core/LogExportTarget.h"

#include <algorithm>

LocalExportTarget ClassifyLocalTarget(const std::filesystem::path& serverFolder, const std::filesystem::path& target) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (fs::equivalent(serverFolder, target, error)) return LocalExportTarget::kServerFolder;
  const fs::path server = fs::canonical(serverFolder, error);
  if (error) return LocalExportTarget::kElsewhere;
  // The target need not exist yet: the part that does is resolved, links included.
  const fs::path resolved = fs::weakly_canonical(target, error);
  if (error) return LocalExportTarget::kElsewhere;
  const auto [serverEnd, targetAt] = std::mismatch(server.begin(), server.end(), resolved.begin(), resolved.end());
  if (serverEnd != server.end()) return LocalExportTarget::kElsewhere;
  // The server folder is a leading part of the target; a trailing "" or "." part names the folder itself.
  const bool deeper = std::any_of(targetAt, resolved.end(),
                                  [](const fs::path& part) { return !part.empty() && part != "." && part != ".."; });
  return deeper ? LocalExportTarget::kInsideServerFolder : LocalExportTarget::kServerFolder;
}

std::u16string RemoteExportFolder(std::u16string_view target, std::u16string_view server) {
  std::u16string folder(target);
  folder += u'/';
  folder += server;
  return folder;
}

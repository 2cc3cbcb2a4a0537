// Where a log export may put the server's logs. On the server's machine its log folder is copied into the
// target: a target that is that folder (however it is spelled) has the logs already, and one inside it would
// take a copy of itself. From another machine the transfer program fetches them into a sub-folder of the target
// named after the server.
#pragma once

#include <filesystem>
#include <string>

enum class LocalExportTarget {
  kServerFolder,        // the same folder: nothing to copy
  kInsideServerFolder,  // refused
  kElsewhere,
};

LocalExportTarget ClassifyLocalTarget(const std::filesystem::path& serverFolder, const std::filesystem::path& target);

// target + "/" + the server's dotted address.
std::u16string RemoteExportFolder(std::u16string_view target, std::u16string_view server);

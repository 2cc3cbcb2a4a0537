// The day folders of a query folder: Q/YYYYMMDD holds the day's files, each named after the last two characters
// of the folder's name (Q/20240115/15.data). The record viewers and the flux window walk them alike, and walk
// them again while a transfer still fills the folder.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Fd.h"

// The day folder of a local FILETIME: its calendar date as "%04d%02d%02d".
std::string DayFolderName(uint64_t fileTime);
// start ≤ name ≤ end, compared as text with ASCII case ignored: any name between the bounds counts, date or not.
bool IsNameInRange(std::string_view name, std::string_view start, std::string_view end);
// The sub-folders of folder whose names lie in the range, sorted by name; none when folder cannot be read.
std::vector<std::string> ListDayFolders(const std::filesystem::path& folder, std::string_view start,
                                        std::string_view end);
// folder/name/(the last two characters of name, or the whole name when it is shorter) + extension.
std::filesystem::path DayFilePath(const std::filesystem::path& folder, std::string_view name,
                                  std::string_view extension);

// How a reader's thread is steered through its walks over the day folders.
struct DayWalk {
  // While a transfer fills the folder: the pause between two walks, and how often it looks for a stop meanwhile.
  static constexpr std::chrono::milliseconds kFollowPause{250};
  static constexpr std::chrono::milliseconds kFollowPoll{10};

  std::function<bool()> stopRequested;  // looked at before each folder and during the pause
  // Set while more is yet to arrive: the folders are walked again after each walk, and once more after it is
  // cleared.
  const std::atomic<bool>* following = nullptr;
  // Around the listing of the folder, a call into the file system, which a hung share may hold for good.
  std::function<void(bool begins)> fileCall;
};
// Visits the day folders of folder in the range by name, then calls walked; again and again while walk's
// following is set (see DayWalk). False when a stop ended it, before its walk's end.
bool WalkDayFolders(const std::filesystem::path& folder, std::string_view start, std::string_view end,
                    const DayWalk& walk, const std::function<void(const std::string& name)>& visit,
                    const std::function<void()>& walked = {});

// Opens a file of a log folder for reading (a day's file, or any file the log export copies): a descriptor of a
// regular file, opened without blocking, or none (as OpenRegularFile). Tests put an opener of their own in its
// place to stand for a share that hangs, in the open or in the close of what it hands out; an empty one puts the
// regular one back.
CFd OpenDayFile(const std::filesystem::path& path);
using DayFileOpener = std::function<CFd(const std::filesystem::path& path)>;
void SetDayFileOpener(DayFileOpener opener);

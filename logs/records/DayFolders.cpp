#include "logs/records/DayFolders.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "common/RegularFile.h"
#include "link/RecordText.h"

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

int CompareNoCase(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(Lower(a[i]));
    const auto y = static_cast<unsigned char>(Lower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Where the last count characters of UTF-8 text begin.
size_t LastCharacters(std::string_view text, size_t count) {
  size_t start = text.size();
  while (start > 0 && count > 0) {
    --start;
    if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) --count;
  }
  return start;
}

DayFileOpener& Opener() {
  static DayFileOpener opener;
  return opener;
}

}  // namespace

std::string DayFolderName(uint64_t fileTime) {
  const std::u16string wide = FormatRecordTime(fileTime);  // "yyyy-mm-dd hh:mm:ss", the year may be longer
  const std::string time(wide.begin(), wide.end());
  const size_t dash = time.find('-');
  return time.substr(0, dash) + time.substr(dash + 1, 2) + time.substr(dash + 4, 2);
}

bool IsNameInRange(std::string_view name, std::string_view start, std::string_view end) {
  return CompareNoCase(start, name) <= 0 && CompareNoCase(name, end) <= 0;
}

std::vector<std::string> ListDayFolders(const std::filesystem::path& folder, std::string_view start,
                                        std::string_view end) {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), last; !error && it != last; it.increment(error)) {
    std::error_code kindError;
    if (!it->is_directory(kindError)) continue;
    std::string name = it->path().filename().string();
    if (IsNameInRange(name, start, end)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::filesystem::path DayFilePath(const std::filesystem::path& folder, std::string_view name,
                                  std::string_view extension) {
  std::string file(name.substr(LastCharacters(name, 2)));
  file += extension;
  return folder / std::string(name) / file;
}

bool WalkDayFolders(const std::filesystem::path& folder, std::string_view start, std::string_view end,
                    const DayWalk& walk, const std::function<void(const std::string& name)>& visit,
                    const std::function<void()>& walked) {
  auto stopped = [&walk] { return walk.stopRequested && walk.stopRequested(); };
  auto following = [&walk] { return walk.following && walk.following->load(std::memory_order_acquire); };
  for (;;) {
    const bool last = !following();
    if (walk.fileCall) walk.fileCall(true);
    const std::vector<std::string> days = ListDayFolders(folder, start, end);
    if (walk.fileCall) walk.fileCall(false);
    for (const std::string& name : days) {
      if (stopped()) return false;
      visit(name);
    }
    if (walked) walked();
    if (last) return true;
    // A pause between walks, cut short by a stop or by the end of the transfer.
    for (auto waited = std::chrono::milliseconds(0); waited < DayWalk::kFollowPause && following();
         waited += DayWalk::kFollowPoll) {
      if (stopped()) return false;
      std::this_thread::sleep_for(DayWalk::kFollowPoll);
    }
  }
}

CFd OpenDayFile(const std::filesystem::path& path) { return Opener() ? Opener()(path) : OpenRegularFile(path); }

void SetDayFileOpener(DayFileOpener opener) { Opener() = std::move(opener); }

// A record file of any content, read by each of the four viewers' readers: the header checks, the way back after
// damage, the decoding of matching records and the rows made of them. The bytes' first line also names a day
// folder, for the range test and the file name.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "logs/records/DayFolders.h"
#include "logs/records/LogFilter.h"
#include "logs/records/LogScan.h"
#include "logs/records/LogViewerKind.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int fd = memfd_create("records", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, 0) != 0) return 0;
  if (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
  const std::string path = "/proc/self/fd/" + std::to_string(fd);

  for (const LogViewerKind* kind : {&kRecordViewer, &kFileViewer, &kMailViewer, &kAlarmViewer}) {
    LogCondition condition;
    condition.kind = size % 2 == 0 ? LogCondition::kByAddress : LogCondition::kByKeyword;
    condition.keywords = {"a", ""};
    condition.serviceMask = ~(uint64_t{1} << CLogFilter::kOnlyBlockedBit);
    condition.start = 1;
    condition.end = INT64_MAX;
    CLogFilter filter(std::move(condition));
    CLogScan scan(filter, *kind);
    if (scan.ReadFile(path) != FileRead::kRead) __builtin_trap();
    if (filter.HeldRows() != static_cast<size_t>(filter.RunningNumber())) __builtin_trap();
    filter.ListPage(0, [&](int32_t, const LogRow& row) {
      if (row.Size() != kind->fieldCount) __builtin_trap();
    });
  }

  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string_view name = text.substr(0, text.find('\n'));
  if (IsNameInRange(name, name, name) != true) __builtin_trap();
  // A folder's own name holds no '/'; the file then lies in it.
  if (name.find('/') == std::string_view::npos && !name.empty() &&
      DayFilePath("/q", name, ".data").parent_path() != std::filesystem::path("/q") / std::string(name))
    __builtin_trap();
  return 0;
}

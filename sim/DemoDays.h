// The stored logs of the demo: today and the six days before, written into the stand-in's log folder in the
// layout of the server's day folders: the day's records (.data), alarms (.warn), backed-up items (.file) with
// the files they name, and the machines' traffic statistics (.flux).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class CSimData;

struct DemoDay {
  int year;
  int month;
  int day;
};

// The local date of today and of the six days before, oldest first.
std::vector<DemoDay> LastSevenDays();

// Writes each day anew (what an earlier start wrote for that day is replaced); false, with the path in error,
// when a file cannot be written.
bool WriteDemoDays(const CSimData& data, const std::filesystem::path& folder, const std::vector<DemoDay>& days,
                   uint32_t seed, std::string* error = nullptr);

// The log transfer stand-in's own protocol, over the packet codec, between the transfer program and the
// server stand-in's log port: one request, then the files of the days asked for in chunks, then one result.
//
//   request  user (ANSI), digest (the login's 20 characters), sdate, edate ("YYYYMMDD"), subtype
//   chunk    path (relative to the log folder, '/' between names), offset, data (base64), last ("1" ends a file)
//   result   code ("0": every file sent), text (why not, for the user)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace log_transfer {

inline constexpr uint32_t kRequest = 60001;
inline constexpr uint32_t kChunk = 60002;
inline constexpr uint32_t kResult = 60003;

// The longest request body the log port takes; a request is a few hundred bytes.
inline constexpr uint32_t kMaxRequestBytes = 4096;

// Raw bytes of one chunk: their base64 text, coded, stays well inside one packet's body.
inline constexpr size_t kChunkBytes = 32 * 1024;

// Which files of a day folder a subtype fetches.
enum class Subtype : uint8_t { kData, kMail, kFtp, kWeb, kAll };
// The subtype's name as the command line carries it: DATA, MAIL, FTP, WEB or ALL (case ignored).
bool ParseSubtype(std::string_view text, Subtype& subtype);
// A day folder's name: eight digits.
bool IsDayName(std::string_view text);
// Whether a file of a day folder, named by its path inside that folder ('/' between names), belongs to the
// subtype: DATA the day's .data, .warn and .flux files; MAIL, FTP and WEB the day's .file records and every
// backed-up file in the day's sub-folders; ALL every file.
bool BelongsToSubtype(Subtype subtype, std::string_view day, std::string_view pathInDay);

}  // namespace log_transfer

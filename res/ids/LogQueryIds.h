// Resource ids of the log queries: the query dialogs' templates, controls and texts, the account picker's, and
// the texts of the log transfer program's start. Texts without an id of their own take ours from 61900-61949.
#pragma once

namespace ids {

// Texts of our own: how the log transfer program ended.
inline constexpr int IDS_TRANSFER_FAILED = 61900;  // "%d": the exit code
inline constexpr int IDS_TRANSFER_CRASHED = 61901;

}  // namespace ids

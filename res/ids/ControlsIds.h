// Resource ids of the console's own controls.
#pragma once

namespace ids {
inline constexpr int AFX_IDW_TOOLBAR = 0xE800;  // every button bar of the main frame
inline constexpr int IDC_INPLACE_EDIT = 999;    // the cell viewer of a report list
}  // namespace ids

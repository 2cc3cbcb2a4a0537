// Resource ids of the main frame's MDI tab bar and the background window of its client area.
#pragma once

namespace ids {

inline constexpr int IDC_MDI_TABCTRL = 1000;    // the tab bar above the MDI client
inline constexpr int IDB_MDI_BACKGROUND = 155;  // the bitmap stretched over the empty client area
inline constexpr int IDS_MDI_CAPTION = 60129;   // the caption drawn in the client area's bottom-right corner

}  // namespace ids

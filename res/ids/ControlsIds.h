// Resource ids of the console's own controls.
#pragma once

namespace ids {
inline constexpr int AFX_IDW_TOOLBAR = 0xE800;    // every button bar of the main frame
inline constexpr int IDC_INPLACE_EDIT = 999;      // the cell viewer of a report list
inline constexpr int IDS_MACHINE_LABEL = 230;     // "%s[机器名 %s][标记名 %s][Mac %s]"
inline constexpr int IDS_IP_FIELD_RANGE = 52300;  // "%s 不是有效项。请输入 0 至 255 之间的值。"
}  // namespace ids

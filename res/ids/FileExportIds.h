// The box of a text export that could not write its file, which the machine tree's and the accounts' exports
// show.
#pragma once

namespace ids {

inline constexpr int IDS_FILE_EXPORT_FAILED = 61730;  // "错误:导出文件写入失败!"

}  // namespace ids

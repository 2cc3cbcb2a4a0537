// Resource ids of the exports of the stored logs: the page exports of the record viewers and the flux window,
// the flux window itself and the log export dialog. Texts of our own lie in 61950-61999.
#pragma once

namespace ids {

// Page exports.
inline constexpr int IDS_EXCEL_SAVED = 229;         // "保存日志到Excel完全成功\r\n日志保存在:%s"
inline constexpr int IDS_TEXT_SAVED = 61950;        // "保存日志到文本文件完全成功\r\n日志保存在:%s"
inline constexpr int IDS_LOG_TEXT_FILTER = 61951;   // "日志文件|*.txt||"
inline constexpr int IDS_FILE_TEXT_FILTER = 61952;  // "文件日志转文本|*.txt||"
inline constexpr int IDS_EXCEL_FILTER = 61953;      // "日志excel|*.xlsx"
inline constexpr int IDS_EXPORT_WRITE_FAILED = 61954;  // the file an export could not write, named

// The flux window (template 190), whose buttons and list carry the record viewers' ids.
inline constexpr int IDD_FLUX_LOG = 190;
inline constexpr int IDS_FLUX_CAPTION = 61957;     // "流量统计窗口"
inline constexpr int IDS_FLUX_TEXT_SAVED = 61955;  // "保存流量日志到文本文件完全成功\r\n日志保存在:%s"
inline constexpr int IDS_FLUX_TEXT_FILTER = 61956;  // "流量统计日志文件|*.txt||"
inline constexpr int IDS_FLUX_COL_TRAFFIC = 118;    // 当天流量
inline constexpr int IDS_FLUX_COL_ONLINE = 132;     // 在线时间
inline constexpr int IDS_FLUX_COL_CLICKS = 1100;    // 点击次数
inline constexpr int IDS_FLUX_TOTALS = 225;         // 总计统计信息

// The log export dialog (template 166).
inline constexpr int IDD_EXPORT_LOG = 166;
inline constexpr int IDC_EXPORT_LOG_FROM = 1118;
inline constexpr int IDC_EXPORT_LOG_TO = 1119;
inline constexpr int IDC_EXPORT_LOG_FOLDER = 1120;
inline constexpr int IDC_EXPORT_LOG_BROWSE = 1117;
inline constexpr int IDC_EXPORT_LOG_PROGRESS = 1049;
inline constexpr int IDC_EXPORT_LOG_START = 1053;
inline constexpr int IDS_EXPORT_LOG_DONE = 184;  // "成功:日志导出成功!"
inline constexpr int IDS_EXPORT_LOG_CAPTION = 61958;
inline constexpr int IDS_EXPORT_LOG_FROM = 61959;
inline constexpr int IDS_EXPORT_LOG_TO = 61960;
inline constexpr int IDS_EXPORT_LOG_RANGE = 61961;
inline constexpr int IDS_EXPORT_LOG_FOLDER_GROUP = 61962;
inline constexpr int IDS_EXPORT_LOG_BROWSE = 61963;
inline constexpr int IDS_EXPORT_LOG_START = 61964;
inline constexpr int IDS_EXPORT_LOG_CANCEL = 61965;
inline constexpr int IDS_EXPORT_LOG_BROWSE_TITLE = 61966;      // "选择日志的保存路径"
inline constexpr int IDS_EXPORT_LOG_COPY_FAILED = 61967;       // a file of the server's logs could not be copied
inline constexpr int IDS_EXPORT_LOG_NESTED = 61968;            // a target inside the server's log folder
inline constexpr int IDS_EXPORT_LOG_TRANSFER_FAILED = 61969;   // "%d" the exit code, "%s" the folder
inline constexpr int IDS_EXPORT_LOG_TRANSFER_CRASHED = 61970;  // "%s" the folder

}  // namespace ids

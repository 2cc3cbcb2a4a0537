// Texts that several rooms show, each under one name: the machine trees' root, the boxes of checks that dialogs
// of several rooms make, column titles, buttons and the log queries' captions.
#pragma once

namespace ids {

inline constexpr int IDS_ALL_MACHINES = 117;       // "所有机器"
inline constexpr int IDS_BAD_NAME = 133;           // "错误:名字不能为空,或者太长..."
inline constexpr int IDS_RANGE_REVERSED = 134;     // the start address lies above the end
inline constexpr int IDS_BAD_MAC = 138;            // "错误:输入的MAC地址格式错误..."
inline constexpr int IDS_BAD_PORT = 148;           // "错误:端口范围错误"
inline constexpr int IDS_DELETE_QUESTION = 149;    // "您确定要删除 %s 吗?"
inline constexpr int IDS_RANGES_FULL = 151;        // "注意:添加的段不能超过20个!"
inline constexpr int IDS_RANGE_START_TAKEN = 152;  // a new range's start is another range's start
inline constexpr int IDS_BAD_TIME_RANGE = 163;     // the start lies after the end, or less than 60 s before
inline constexpr int IDS_NOTHING_CHOSEN = 164;     // "您没有选择任何机器/帐号/关键词!"
inline constexpr int IDS_GROUP0_KEPT = 174;        // "错误:对不起,00组不能删除!", for user 0 too
inline constexpr int IDS_MACHINE_NOT_FOUND = 175;  // "没有找到指定机器"
inline constexpr int IDS_NO_GROUP_CHECKED = 183;   // "您没有选择任何组,请在左边,选择一个或多个组"
inline constexpr int IDS_BUILD_XML_FAILED = 319;   // "错误:生成规则串失败!"
inline constexpr int IDS_LOG_NO_RIGHT = 416;       // the user may not read every machine's logs
inline constexpr int IDS_FILE_EXPORT_FAILED = 61730;  // "错误:导出文件写入失败!", a text export's file not written

// Column titles.
inline constexpr int IDS_COLUMN_REMARK = 122;   // "备注"
inline constexpr int IDS_COLUMN_SERIAL = 200;   // "序号"
inline constexpr int IDS_COLUMN_ACCOUNT = 410;  // "帐号"

// Buttons and labels.
inline constexpr int IDS_OK_TEXT = 52604;          // "确定"
inline constexpr int IDS_CANCEL_TEXT = 52605;      // "取消"
inline constexpr int IDS_BY_MACHINE_NAME = 52664;  // "通过机器名"

// Menu entries of the log queries, which are the queries' captions too.
inline constexpr int IDS_LOG_QUERY_CAPTION = 52830;       // "日志查询"
inline constexpr int IDS_MAIL_QUERY_CAPTION = 52833;      // "邮件查询"
inline constexpr int IDS_HTTP_QUERY_CAPTION = 52834;      // "HTTP文件查询"
inline constexpr int IDS_WEB_PAGE_QUERY_CAPTION = 52836;  // "完整页面查询"

}  // namespace ids

#pragma once

#include "PersonnelSchema.h"

#include <QString>
#include <optional>

// The journal's 内容 for the personnel file's events, the same text on every store.
//   新增档案 / 删除档案: "姓名：X".
//   修改档案: each changed field as "字段：旧 → 新" (an empty value reads "空", the citizen
//     number masked as lists show it), "照片已更换" for a new or removed photo, and
//     "学历学位已修改" (简历, 家庭成员 alike) for changed rows below, joined by "；". Empty when
//     nothing differs.
//   修改字典: "新增 代码 名称", "修改 代码 名称 → 代码 名称", "停用 代码 名称", "启用 …",
//     "删除 …".
QString AddedPersonDetails(const PersonRecord &record);
QString ChangedPersonDetails(const PersonRecord &before, const PersonRecord &after);
QString DictionaryChangeDetails(const QString &action, const std::optional<DictionaryEntry> &before,
                                const std::optional<DictionaryEntry> &after);

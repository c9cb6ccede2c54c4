#pragma once

#include <QString>

// The texts a save of the personnel file is refused with, in one place: the record's own
// value rules (PersonValues.h) and the checks only a store can make.
namespace refusal {
inline const QString EmptyFileNo = QStringLiteral("档案号不能为空!");
inline const QString EmptyName = QStringLiteral("姓名不能为空!");
inline const QString BadCitizenNumber = QStringLiteral("公民身份号码不正确!");
inline const QString BadDate = QStringLiteral("日期不正确!");
inline const QString FileNoExists = QStringLiteral("档案号已存在!");
inline const QString ChangedElsewhere = QStringLiteral("此档案已被其他工作站修改，请重新打开!");
inline const QString CodeInUse = QStringLiteral("此代码正在使用，不能删除!");
inline const QString MissingTables =
    QStringLiteral("缺少档案表，请运行 renshi-admin upgrade 添加。");
inline const QString CitizenMismatchQuestion =
    QStringLiteral("出生日期或性别与公民身份号码不符，按公民身份号码改正吗?");
// "此公民身份号码已在档案 X 中!", X the 档案号 that has it.
inline QString CitizenNumberInFile(const QString &fileNo) {
    return QStringLiteral("此公民身份号码已在档案 %1 中!").arg(fileNo);
}
// A value wider than its column, as 工号管理 words it.
inline QString TooLong(const QString &label, int width) {
    return QStringLiteral("%1太长，最多 %2 个字节!").arg(label).arg(width);
}
inline QString Unstorable(const QString &label) {
    return QStringLiteral("%1含有不能保存的字符!").arg(label);
}
// A code its dictionary does not have.
inline QString UnknownCode(const QString &label, const QString &code) {
    return QStringLiteral("%1的代码 %2 不在字典中!").arg(label, code);
}
} // namespace refusal

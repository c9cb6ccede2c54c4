#include "LegacyFormat.h"

namespace legacy {

bool KeepsValueInMemoFile(FieldType type) {
    switch (type) {
    case FieldType::Memo:
    case FieldType::Blob:
    case FieldType::FormattedMemo:
    case FieldType::Ole:
    case FieldType::Graphic:
        return true;
    default:
        return false;
    }
}

bool IsMemoText(FieldType type) {
    return type == FieldType::Memo || type == FieldType::FormattedMemo;
}

QString TypeName(FieldType type) {
    switch (type) {
    case FieldType::Alpha:
        return QStringLiteral("字母型 (A)");
    case FieldType::Date:
        return QStringLiteral("日期型 (D)");
    case FieldType::Short:
        return QStringLiteral("短整型 (S)");
    case FieldType::Long:
        return QStringLiteral("长整型 (I)");
    case FieldType::Money:
        return QStringLiteral("货币型 ($)");
    case FieldType::Number:
        return QStringLiteral("数值型 (N)");
    case FieldType::Logical:
        return QStringLiteral("逻辑型 (L)");
    case FieldType::Memo:
        return QStringLiteral("备注型 (M)");
    case FieldType::Blob:
        return QStringLiteral("二进制大对象 (B)");
    case FieldType::FormattedMemo:
        return QStringLiteral("格式备注型 (F)");
    case FieldType::Ole:
        return QStringLiteral("OLE 型 (O)");
    case FieldType::Graphic:
        return QStringLiteral("图形型 (G)");
    case FieldType::Time:
        return QStringLiteral("时间型 (T)");
    case FieldType::Timestamp:
        return QStringLiteral("时间戳型 (@)");
    case FieldType::AutoIncrement:
        return QStringLiteral("自动递增型 (+)");
    case FieldType::Bcd:
        return QStringLiteral("BCD 型 (#)");
    case FieldType::Bytes:
        return QStringLiteral("字节型 (Y)");
    }
    return QStringLiteral("0x%1").arg(int(type), 2, 16, QLatin1Char('0'));
}

QString VersionText(int versionId) {
    if (versionId == 3)
        return QStringLiteral("3.0");
    if (versionId == 4)
        return QStringLiteral("3.5");
    if (versionId <= 9)
        return QStringLiteral("4.x");
    if (versionId <= 11)
        return QStringLiteral("5.x");
    return QStringLiteral("7.x");
}

} // namespace legacy

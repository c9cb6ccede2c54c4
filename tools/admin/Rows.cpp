#include "Rows.h"

#include "DataStore.h"
#include "Errors.h"
#include "Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace admin {

namespace {

bool HasControlCharacter(const QString &text) {
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

void WriteRow(TTable &table, const RowValues &values) {
    for (const ColumnValue &cv : values) {
        TField &field = table.FieldByName(cv.column);
        if (field.DataType() == TFieldType::ftBoolean) {
            if (cv.value.isNull())
                field.Clear();
            else
                field.SetAsBoolean(cv.value.toBool());
        } else {
            field.SetAsString(cv.value.toString());
        }
    }
    table.Post();
}

std::unique_ptr<TTable> UnopenedTable(const QString &directory, const TableDef &def) {
    auto table = std::make_unique<TTable>(def.stem);
    table->SetDatabaseName(directory);
    table->SetTableName(def.FileName());
    return table;
}

} // namespace

int Gb18030Length(const QString &text) {
    QStringEncoder encoder("GB18030");
    return int(QByteArray(encoder.encode(text)).size());
}

QString SystemReason(int systemError) {
    if (systemError == 0)
        return QString();
    return QStringLiteral("（%1）").arg(QString::fromLocal8Bit(std::strerror(systemError)));
}

QString WithSystemReason(const Exception &error) {
    const auto *database = dynamic_cast<const EDatabaseError *>(&error);
    return error.Message() + SystemReason(database ? database->SystemError() : 0);
}

QString CheckedDirectory(const QString &directory) {
    struct stat status {};
    if (stat(QFile::encodeName(directory).constData(), &status) != 0) {
        const int reason = errno;
        if (reason == ENOENT)
            throw ToolError(QStringLiteral("目录 %1 不存在").arg(directory));
        throw ToolError(QStringLiteral("无法访问目录 %1%2").arg(directory, SystemReason(reason)));
    }
    QFileInfo info(directory);
    if (!info.isDir())
        throw ToolError(QStringLiteral("%1 不是目录").arg(directory));
    QString path = QDir::cleanPath(info.absoluteFilePath());
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

std::unique_ptr<TTable> OpenForWriting(const QString &directory, const TableDef &def) {
    const QString file = directory + def.FileName();
    if (!QFileInfo::exists(file) && !OpenServerOf(directory))
        throw ToolError(QStringLiteral("%1 不存在；请先运行 renshi-admin init").arg(file));
    auto table = UnopenedTable(directory, def);
    try {
        table->Open();
    } catch (const Exception &e) {
        throw ToolError(QStringLiteral("无法打开 %1：%2").arg(file, WithSystemReason(e)));
    }
    if (!table->CanModify()) {
        const int reason = access(QFile::encodeName(file).constData(), W_OK) == 0 ? 0 : errno;
        throw ToolError(QStringLiteral("%1 是只读的，无法写入%2").arg(file, SystemReason(reason)));
    }
    return table;
}

std::unique_ptr<TTable> OpenForReading(const QString &directory, const TableDef &def) {
    auto table = UnopenedTable(directory, def);
    table->SetReadOnly(true);
    table->Open();
    return table;
}

void CreateTableFiles(const QString &directory, const QVector<TableDef> &defs) {
    QStringList created;
    try {
        for (const TableDef &def : defs) {
            CreateTableFile(directory, def);
            created << directory + def.FileName();
        }
    } catch (const Exception &e) {
        for (const QString &file : created)
            QFile::remove(file);
        throw ToolError(QStringLiteral("无法在 %1 建表：%2").arg(directory, WithSystemReason(e)));
    }
}

void CheckRow(TTable &table, const RowValues &values) {
    for (const ColumnValue &cv : values) {
        TField *field = table.FindField(cv.column);
        if (!field)
            throw ToolError(QStringLiteral("表 %1 没有列“%2”").arg(table.Name(), cv.column));
        if (field->DataType() == TFieldType::ftBoolean) {
            if (!cv.value.isNull() && cv.value.typeId() != QMetaType::Bool)
                throw ToolError(QStringLiteral("列“%1”只收 True、False 或空").arg(cv.column));
            continue;
        }
        const QString text = cv.value.toString();
        if (HasControlCharacter(text))
            throw ToolError(
                QStringLiteral("“%1”的值含有控制字符（换行、制表符等）").arg(cv.column));
        const int length = Gb18030Length(text);
        if (field->Size() > 0 && length > field->Size()) {
            // The password column holds a hash: never echo it.
            const QString shown = cv.column == Col::Password ? QStringLiteral("口令的散列值")
                                  : text.size() > 40 ? QStringLiteral("“%1…”").arg(text.left(40))
                                                     : QStringLiteral("“%1”").arg(text);
            throw ToolError(QStringLiteral("“%1”最长 %2 字节（GB18030，一个汉字 2 字节），"
                                           "%3有 %4 字节")
                                .arg(cv.column)
                                .arg(field->Size())
                                .arg(shown)
                                .arg(length));
        }
    }
}

void AppendRow(TTable &table, const RowValues &values) {
    CheckRow(table, values);
    table.Append();
    try {
        WriteRow(table, values);
    } catch (...) {
        table.Cancel();
        throw;
    }
}

void UpdateCurrentRow(TTable &table, const RowValues &values) {
    CheckRow(table, values);
    table.Edit();
    try {
        WriteRow(table, values);
    } catch (...) {
        table.Cancel();
        throw;
    }
}

bool HasRow(TTable &table, const QString &column, const QString &value) {
    return table.Locate(column, value, loCaseInsensitive);
}

void InWriteTransaction(TTable &table, const std::function<void()> &work) {
    table.StartTransaction();
    try {
        work();
        table.Commit();
    } catch (...) {
        table.Rollback();
        throw;
    }
}

int CountRows(TTable &table) {
    const int count = table.RecordCount();
    if (!table.ReadError().isEmpty())
        throw EDatabaseError(table.ReadError());
    return count;
}

} // namespace admin

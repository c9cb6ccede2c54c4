/*
 * Writes and reads the JSON manifest kept with a backup, and builds the detail texts and messages
 * about a backup. ManifestJson writes the format, the program, the time in UTC, the source (server
 * fields or a directory, chosen by `store`) and one entry per table. ParseManifest reads it back.
 * Most malformed input gets the single "not a manifest" error, while a newer format, an unknown
 * table, a repeated table and a missing table each get their own message. A table entry is
 * accepted only when its file is its name plus ".db", its rows are a whole number from 0 on and
 * its sha256 is 64 lowercase hex digits.
 */
#include "Manifest.h"

#include "Journal.h"
#include "Schema.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace backup {

namespace {
// The tables a manifest may name, in the order a backup holds them.
QStringList KnownTables() {
    QStringList names;
    for (const TableDef &def : AllTables())
        names << def.stem;
    // The journal table may be named, but only the AllTables tables are required when parsing, so
    // the journal entry is optional.
    return names << JournalTable().stem;
}

QString TimeText(const QDateTime &time) {
    // The time carries milliseconds and a trailing Z, which ParseManifest reads back with
    // Qt::ISODateWithMs.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

[[noreturn]] void NotAManifest(const QString &folder) {
    throw EDatabaseError(
        AboutBackup(folder) +
        QStringLiteral(" 的 %1 已损坏，或不是本系统的备份清单").arg(kBackupManifestName));
}

// A whole number from 0 on, as JSON keeps it (a double, exact up to 2^53).
bool WholeNumber(const QJsonValue &value, qint64 &out) {
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    // 9007199254740992 is 2^53, past which a double no longer holds every integer. Fractions fail
    // the round trip: 2.5 becomes qint64 2, and 2.0 != 2.5.
    if (number < 0 || number > 9007199254740992.0 || number != double(qint64(number)))
        return false;
    out = qint64(number);
    return true;
}
} // namespace

QString ProgramVersion() {
    return QStringLiteral("renshi " RENSHI_VERSION);
}

QString BackupDetails(const QString &folder, const BackupManifest &manifest) {
    QStringList names{QStringLiteral("文件夹")};
    QStringList values{QDir::toNativeSeparators(folder)};
    for (const BackupTable &table : manifest.tables) {
        names << table.table;
        values << QString::number(table.rows);
    }
    // Names and values are paired by position, with the folder first.
    return FieldPairDetails(names, values);
}

QString RestoreDetails(const QString &folder, const BackupManifest &manifest,
                       const QString &setAside) {
    QStringList names{QStringLiteral("文件夹"), QStringLiteral("来源"), QStringLiteral("备份时间")};
    // Unlike BackupDetails, the folder is shown as an absolute path.
    QStringList values{QDir::toNativeSeparators(QDir(folder).absolutePath()),
                       manifest.store + QLatin1Char(' ') + manifest.Source(),
                       TimeText(manifest.time)};
    if (!setAside.isEmpty()) {
        names << QStringLiteral("原表移到");
        values << QDir::toNativeSeparators(setAside);
    }
    return FieldPairDetails(names, values);
}

QString AboutBackup(const QString &folder) {
    return QStringLiteral("备份 '%1'").arg(QDir::toNativeSeparators(QDir::cleanPath(folder)));
}

QByteArray ManifestJson(const BackupManifest &manifest) {
    QJsonObject source{{QStringLiteral("store"), manifest.store}};
    if (manifest.store == kBackupFromServer) {
        source.insert(QStringLiteral("host"), manifest.host);
        source.insert(QStringLiteral("port"), manifest.port);
        source.insert(QStringLiteral("database"), manifest.database);
        source.insert(QStringLiteral("schema"), manifest.schema);
    } else {
        source.insert(QStringLiteral("directory"), manifest.directory);
    }
    QJsonArray tables;
    for (const BackupTable &table : manifest.tables)
        tables.append(QJsonObject{{QStringLiteral("table"), table.table},
                                  {QStringLiteral("file"), table.file},
                                  {QStringLiteral("rows"), double(table.rows)},
                                  {QStringLiteral("sha256"), table.sha256}});
    const QJsonObject root{{QStringLiteral("format"), manifest.format},
                           {QStringLiteral("program"), manifest.program},
                           {QStringLiteral("time"), TimeText(manifest.time)},
                           {QStringLiteral("source"), source},
                           {QStringLiteral("tables"), tables}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

BackupManifest ParseManifest(const QByteArray &json, const QString &folder) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        NotAManifest(folder);
    const QJsonObject root = document.object();
    qint64 format = 0;
    // A missing or non-numeric format fails WholeNumber, and 0 is refused as well.
    if (!WholeNumber(root.value(QStringLiteral("format")), format) || format < 1)
        NotAManifest(folder);
    BackupManifest manifest;
    // The program is read before the format check so that the newer-format message can name the
    // program that wrote it.
    manifest.program = root.value(QStringLiteral("program")).toString();
    // Checked first: a newer format may hold anything else differently.
    if (format > kBackupFormat)
        throw EDatabaseError(
            AboutBackup(folder) +
            QStringLiteral(" 的格式版本是 %1（%2 写的），本程序（%3）只认得版本 %4；"
                           "请用更新版本的 renshi-admin 恢复")
                .arg(format)
                .arg(manifest.program.isEmpty() ? QStringLiteral("更新的版本") : manifest.program,
                     ProgramVersion())
                .arg(kBackupFormat));
    manifest.format = int(format);
    manifest.time =
        QDateTime::fromString(root.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
    // A missing source gives an empty object, so `store` is empty and the manifest is refused
    // below.
    const QJsonObject source = root.value(QStringLiteral("source")).toObject();
    manifest.store = source.value(QStringLiteral("store")).toString();
    manifest.directory = source.value(QStringLiteral("directory")).toString();
    manifest.host = source.value(QStringLiteral("host")).toString();
    manifest.port = source.value(QStringLiteral("port")).toString();
    manifest.database = source.value(QStringLiteral("database")).toString();
    manifest.schema = source.value(QStringLiteral("schema")).toString();
    if (!manifest.time.isValid() ||
        (manifest.store != kBackupFromFiles && manifest.store != kBackupFromServer) ||
        !root.value(QStringLiteral("tables")).isArray())
        NotAManifest(folder);

    const QStringList known = KnownTables();
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    for (const QJsonValue &value : root.value(QStringLiteral("tables")).toArray()) {
        // An entry that is not an object becomes an empty one, whose empty table name is then
        // reported as unknown.
        const QJsonObject entry = value.toObject();
        BackupTable table;
        table.table = entry.value(QStringLiteral("table")).toString();
        table.file = entry.value(QStringLiteral("file")).toString();
        table.sha256 = entry.value(QStringLiteral("sha256")).toString();
        if (!known.contains(table.table))
            throw EDatabaseError(AboutBackup(folder) +
                                 QStringLiteral(" 的 %1 中有本系统不认得的数据表 '%2'")
                                     .arg(kBackupManifestName, table.table));
        if (table.file != table.table + QStringLiteral(".db") ||
            !WholeNumber(entry.value(QStringLiteral("rows")), table.rows) ||
            !hex.match(table.sha256).hasMatch())
            NotAManifest(folder);
        // Find looks only at the entries appended so far, so it catches the second occurrence of a
        // table.
        if (manifest.Find(table.table))
            throw EDatabaseError(AboutBackup(folder) +
                                 QStringLiteral(" 的 %1 中数据表 %2 出现了不止一次")
                                     .arg(kBackupManifestName, table.table));
        manifest.tables.append(table);
    }
    // Every AllTables table must appear; the journal may be absent.
    for (const TableDef &def : AllTables()) {
        if (!manifest.Find(def.stem))
            throw EDatabaseError(
                AboutBackup(folder) +
                QStringLiteral(" 的 %1 中没有数据表 %2").arg(kBackupManifestName, def.stem));
    }
    return manifest;
}

} // namespace backup

QString BackupManifest::Source() const {
    // A server source is shown as host:port/database.
    if (store == kBackupFromServer)
        return QStringLiteral("%1:%2/%3").arg(host, port, database);
    return QDir::toNativeSeparators(directory);
}

const BackupTable *BackupManifest::Find(const QString &table) const {
    // A linear search that returns the first entry with that name, or null when there is none.
    for (const BackupTable &entry : tables) {
        if (entry.table == table)
            return &entry;
    }
    return nullptr;
}

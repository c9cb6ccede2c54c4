#include "TableFilesStore.h"

#include "Exceptions.h"
#include "JournalFile.h"
#include "TableStore.h"
#include "WaitingRecords.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

namespace sqlite {

namespace {
QDir DirectoryOf(const QString &directory) {
    return QDir(directory.isEmpty() ? QStringLiteral(".") : directory);
}
} // namespace

QString TableFilesStore::FileNameOf(const QString &tableName) {
    return QFileInfo(tableName).suffix().isEmpty() ? tableName + QStringLiteral(".db") : tableName;
}

QString TableFilesStore::Description() const {
    return QStringLiteral("表文件");
}

QString TableFilesStore::Location() const {
    return QDir::toNativeSeparators(Directory());
}

QString TableFilesStore::TableShown(const TableDef &def) const {
    return DirectoryOf(Directory()).filePath(def.FileName());
}

bool TableFilesStore::HasTable(const TableDef &def) const {
    return QFileInfo::exists(TableShown(def));
}

std::unique_ptr<RowStore> TableFilesStore::OpenTable(const QString &tableName,
                                                     bool readOnly) const {
    const QString fileName = FileNameOf(tableName);
    auto store = std::make_unique<TableStore>();
    store->Open(DirectoryOf(Directory()).filePath(fileName), QFileInfo(fileName).completeBaseName(),
                readOnly);
    return store;
}

bool TableFilesStore::HasJournal() const {
    return JournalExists(JournalPath(Directory()));
}

void TableFilesStore::Record(const JournalEntry &entry) const {
    const QString path = JournalPath(Directory());
    if (JournalExists(path))
        RecordInJournalFile(path, entry);
}

std::unique_ptr<JournalReader> TableFilesStore::OpenJournal(const JournalFilter &filter) const {
    const QString path = JournalPath(Directory());
    if (!JournalExists(path))
        throw EDatabaseError(
            QStringLiteral("数据目录 '%1' 没有日志表，请用 renshi-admin upgrade 添加")
                .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
    // Records still waiting in the table files belong in what is read.
    MoveWaitingRecordsIn(Directory());
    return ReadJournalFile(path, filter);
}

QString EngineVersion() {
    return QString::fromLatin1(sqlite3_libversion());
}

} // namespace sqlite

// Where a data directory keeps its journal, and the journal's use on each store.

#include "Journal.h"

#include "Exceptions.h"
#include "RowStore.h"
#include "postgres/FunctionJournal.h"
#include "postgres/ServerJournal.h"
#include "postgres/StoreChoice.h"
#include "sqlite/JournalFile.h"
#include "sqlite/WaitingRecords.h"

#include <QDir>
#include <QFileInfo>

namespace {
enum class Store { Files, Server, ServerFunctions };

struct Place {
    Store store;
    QString path; // the journal file, or the service file
};

Place PlaceOf(const QString &directory) {
    const QDir dir(directory.isEmpty() ? QStringLiteral(".") : directory);
    const QString serverFile = dir.filePath(kServerFileName);
    if (!QFileInfo::exists(serverFile))
        return {Store::Files, sqlite::JournalPath(directory)};
    return {postgres::UsesServerFunctions(serverFile) ? Store::ServerFunctions : Store::Server,
            serverFile};
}
} // namespace

bool HasJournal(const QString &directory) {
    const Place place = PlaceOf(directory);
    switch (place.store) {
    case Store::Files:
        return sqlite::JournalExists(place.path);
    case Store::Server:
        return postgres::ServerHasJournal(place.path);
    case Store::ServerFunctions:
        // The server's functions record their own events; a desk reads what they serve.
        return postgres::JournalThroughFunctions(place.path);
    }
    return false;
}

void RecordAt(const QString &directory, const JournalEntry &entry) {
    const Place place = PlaceOf(directory);
    switch (place.store) {
    case Store::Files:
        if (sqlite::JournalExists(place.path))
            sqlite::RecordInJournalFile(place.path, entry);
        return;
    case Store::Server:
        postgres::RecordOnServer(place.path, entry);
        return;
    case Store::ServerFunctions:
        return;
    }
}

std::unique_ptr<JournalReader> OpenJournal(const QString &directory, const JournalFilter &filter) {
    const Place place = PlaceOf(directory);
    std::unique_ptr<JournalReader> reader;
    switch (place.store) {
    case Store::Files:
        if (!sqlite::JournalExists(place.path))
            throw EDatabaseError(
                QStringLiteral("数据目录 '%1' 没有日志表，请用 renshi-admin upgrade 添加")
                    .arg(QDir::toNativeSeparators(QFileInfo(place.path).absolutePath())));
        // Records still waiting in the table files belong in what is read.
        sqlite::MoveWaitingRecordsIn(directory);
        reader = sqlite::ReadJournalFile(place.path, filter);
        break;
    case Store::Server:
        reader = postgres::ReadServerJournal(place.path, filter);
        break;
    case Store::ServerFunctions:
        reader = postgres::OpenJournalThroughFunctions(place.path, filter);
        break;
    }
    // Counted now, so that a journal that cannot be read says so here.
    reader->Count();
    return reader;
}

// The journal of a data directory, through its store.

#include "Journal.h"

#include "DataStore.h"

bool HasJournal(const QString &directory) {
    return OpenDataStore(directory)->HasJournal();
}

void RecordAt(const QString &directory, const JournalEntry &entry) {
    OpenDataStore(directory)->Record(entry);
}

std::unique_ptr<JournalReader> OpenJournal(const QString &directory, const JournalFilter &filter) {
    std::unique_ptr<JournalReader> reader = OpenDataStore(directory)->OpenJournal(filter);
    // Counted now, so that a journal that cannot be read says so here.
    reader->Count();
    return reader;
}

#include "AccountBook.h"

#include "DataStore.h"
#include "ServerAccountBook.h"
#include "TableAccountBook.h"

std::unique_ptr<AccountBook> AccountBookAt(const QString &directory) {
    // A server read directly is reached through the table objects like the files.
    if (OpenDataStore(directory)->NeedsSignIn())
        return ServerAccountBookAt(directory);
    return std::make_unique<TableAccountBook>(directory);
}

// Makes the personnel file of a data directory for the end-to-end tests, as the program's
// own provisioning does: both files with the shipped dictionaries, nobody in them yet.
//   make_personnel_file DIR
#include "PersonnelFiles.h"
#include "ShippedDictionaries.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_personnel_file DIR\n");
        return 2;
    }
    try {
        const QString directory = QString::fromLocal8Bit(argv[1]);
        CreatePersonnelFiles(directory);
        QVector<DictionaryEntry> entries;
        for (const ShippedDictionary &shipped : ShippedDictionaries())
            entries += shipped.entries;
        LoadDictionaryEntries(directory, entries);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "make_personnel_file: %s\n", error.what());
        return 1;
    }
    return 0;
}

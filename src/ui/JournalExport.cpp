#include "JournalExport.h"

#include "CsvText.h"
#include "Exceptions.h"
#include "JournalModel.h"

#include <QDir>
#include <QSaveFile>

namespace {
constexpr int kExportBlockRows = 5000;

[[noreturn]] void CannotWrite(const QString &path, const QString &reason) {
    throw Exception(
        QStringLiteral("无法写入文件 '%1'：%2").arg(QDir::toNativeSeparators(path), reason));
}

void Write(QSaveFile &file, const QString &path, const QByteArray &bytes) {
    if (file.write(bytes) != bytes.size())
        CannotWrite(path, file.errorString());
}
} // namespace

qint64 ExportJournal(const QString &directory, const JournalFilter &filter, const QString &path) {
    const std::unique_ptr<JournalReader> reader = OpenJournal(directory, filter);
    const int total = reader->Count();

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        CannotWrite(path, file.errorString());
    // The journal is for those who may enter 系统维护: its copy is its owner's alone, as
    // the tables are.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Write(file, path, kCsvUtf8Mark + CsvRecord(JournalTitles()).toUtf8());
    TJournalCells cells;
    qint64 written = 0;
    // Oldest first, so that rows recorded meanwhile (the newest) move no position read.
    while (written < total) {
        const int count = int(qMin<qint64>(kExportBlockRows, total - written));
        const QVector<JournalRow> rows = reader->Rows(int(written), count, true);
        QByteArray block;
        for (const JournalRow &row : rows)
            block += CsvRecord(cells(row)).toUtf8();
        Write(file, path, block);
        written += rows.size();
        if (rows.size() < count)
            break; // rows taken away meanwhile (清理日志)
    }
    if (!file.commit())
        CannotWrite(path, file.errorString());
    return written;
}

#include "ImportLegacyFiles.h"

#include "Errors.h"
#include "Schema.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace admin {

namespace {
bool IsEngineFile(const QString &name) {
    const QString upper = name.toUpper();
    return upper == QLatin1String("PDOXUSRS.LCK") || upper == QLatin1String("PARADOX.LCK") ||
           upper == QLatin1String("PDOXUSRS.NET") || upper == QLatin1String("PARADOX.NET");
}
} // namespace

QStringList EarlierSystemFiles(const QString &directory) {
    QStringList files;
    const QDir dir(directory);
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString stem = info.fileName().section(QLatin1Char('.'), 0, 0);
        bool ours = IsEngineFile(info.fileName());
        for (const TableDef &def : AllTables())
            ours = ours || stem.compare(def.stem, Qt::CaseInsensitive) == 0;
        if (ours)
            files << info.fileName();
    }
    return files;
}

QStringList EngineLockFiles(const QString &directory) {
    QStringList locks;
    for (const QString &name : QDir(directory).entryList(QDir::Files | QDir::Hidden)) {
        const QString upper = name.toUpper();
        if (upper == QLatin1String("PDOXUSRS.LCK") || upper == QLatin1String("PARADOX.LCK"))
            locks << name;
    }
    return locks;
}

void Moves::Move(const QString &from, const QString &to) {
    // rename(2): the bytes stay where they are on disk; a move across file systems is
    // refused rather than copied.
    if (QFileInfo::exists(to) ||
        std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw ToolError(QStringLiteral("无法把 %1 移到 %2")
                            .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to)));
    done_.append({from, to});
}

void Moves::Undo() {
    for (auto it = done_.crbegin(); it != done_.crend(); ++it)
        std::rename(QFile::encodeName(it->second).constData(),
                    QFile::encodeName(it->first).constData());
    done_.clear();
}

} // namespace admin

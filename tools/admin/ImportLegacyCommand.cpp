// renshi-admin import-legacy OLD_DIR [--dir DIR]: the earlier system's three tables
// become renshi's SQLite tables, all or nothing.

#include "Commands.h"
#include "Errors.h"
#include "Exceptions.h"
#include "ImportLegacyFiles.h"
#include "ImportLegacyHashing.h"
#include "ImportLegacyPlan.h"
#include "ImportLegacyProgress.h"
#include "JournalFiles.h"
#include "LegacyError.h"
#include "LegacyTable.h"
#include "NewTableFiles.h"
#include "Rows.h"
#include "Schema.h"
#include "Secret.h"
#include "ToolJournal.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <atomic>
#include <csignal>
#include <thread>

namespace admin {

namespace {

std::atomic<bool> interrupted{false};

extern "C" void OnInterrupt(int) {
    interrupted.store(true);
}

// Ctrl+C and termination set a flag that the import checks between rows; the handlers
// are put back when the import ends.
class InterruptGuard {
public:
    InterruptGuard() {
        interrupted.store(false);
        oldInt_ = std::signal(SIGINT, OnInterrupt);
        oldTerm_ = std::signal(SIGTERM, OnInterrupt);
    }
    ~InterruptGuard() {
        std::signal(SIGINT, oldInt_);
        std::signal(SIGTERM, oldTerm_);
    }

private:
    void (*oldInt_)(int);
    void (*oldTerm_)(int);
};

void CheckInterrupted() {
    if (interrupted.load())
        throw ToolError(QStringLiteral("已中断"));
}

// A failure injected at a named step, so that the tests can show that each step's
// failure leaves the directory as it was. Unset in every normal run.
void Step(const QString &name) {
    static const QString failAt = qEnvironmentVariable("RENSHI_IMPORT_FAIL_AT");
    if (!failAt.isEmpty() && failAt == name)
        throw ToolError(QStringLiteral("在“%1”这一步失败（测试）").arg(name));
}

struct TableResult {
    QString file;
    qint64 rows = 0;
    qint64 passwords = 0;
    bool mustChange = false; // the operators with a password must choose a new one
    QStringList kept;
    QStringList warnings;
};

QString FindOldTable(const QString &directory, const TableDef &def) {
    for (const QString &name : {def.stem + ".db", def.stem + ".DB", def.stem + ".Db"}) {
        if (QFileInfo::exists(directory + name))
            return directory + name;
    }
    return directory + def.FileName();
}

// A BCD value as REAL when the double gives back every digit, else as its exact text.
QVariant StoredBcd(const QVariant &value) {
    if (value.typeId() != QMetaType::QString)
        return value;
    const QString text = value.toString();
    bool ok = false;
    const double real = text.toDouble(&ok);
    if (!ok)
        return value;
    const int dot = int(text.indexOf(QLatin1Char('.')));
    const int decimals = dot < 0 ? 0 : int(text.size()) - dot - 1;
    return QString::number(real, 'f', decimals) == text ? QVariant(real) : value;
}

// Reads one old table and loads it into `files`, in the old row order, hashing the
// passwords a batch at a time so that the rows stream through.
TableResult ImportTable(const QString &oldDir, NewTableFiles &files, const TableDef &layout,
                        Progress &progress) {
    Step(QStringLiteral("读 ") + layout.stem);
    const QString oldPath = FindOldTable(oldDir, layout);
    legacy::LegacyTable old(oldPath);
    const legacy::Header &header = old.TableHeader();
    const ImportPlan plan = PlanImport(layout, header, oldPath);
    TableResult result;
    result.file = layout.FileName();
    result.kept = plan.keptColumns;
    result.warnings = plan.notes;
    result.mustChange = plan.mustChangeColumn >= 0;
    if (header.codePage != 0 && header.codePage != 936)
        result.warnings
            << QStringLiteral("旧表记录的代码页是 %1，文字仍按 GBK（936）读").arg(header.codePage);

    Step(QStringLiteral("建 ") + layout.stem);
    files.StartTable(plan.def);
    QVector<qsizetype> bcdColumns;
    for (qsizetype c = 0; c < plan.columns.size(); ++c) {
        if (plan.columns[c].oldType == legacy::FieldType::Bcd)
            bcdColumns << c;
    }
    progress.StartTable(layout.FileName(), qint64(header.recordCount));

    const unsigned cores = qMax(1u, std::thread::hardware_concurrency());
    const qsizetype batchPasswords = 64 * qsizetype(cores);
    QVector<QVector<QVariant>> batch;
    QVector<QString> passwords;
    // However the import ends, no clear text is left behind in this batch.
    const auto wipe = qScopeGuard([&] {
        for (QString &text : passwords)
            WipeString(text);
    });
    std::atomic<qint64> hashed{0};

    auto flush = [&] {
        HashPasswords(passwords, hashed, interrupted);
        CheckInterrupted();
        Step(QStringLiteral("写 ") + layout.stem);
        for (qsizetype i = 0; i < batch.size(); ++i) {
            if (plan.passwordColumn >= 0) {
                batch[i][plan.passwordColumn] =
                    passwords[i].isEmpty() ? QVariant() : QVariant(passwords[i]);
            }
            // The old passwords were kept in clear text: each must be replaced.
            if (plan.mustChangeColumn >= 0)
                batch[i][plan.mustChangeColumn] = !passwords[i].isEmpty();
            if (plan.failuresColumn >= 0)
                batch[i][plan.failuresColumn] = 0;
            files.Insert(batch[i]);
        }
        const qint64 done = hashed.exchange(0);
        result.passwords += done;
        progress.Hashed(done);
        for (QString &text : passwords)
            WipeString(text); // hashes now, but no copy is left behind either way
        batch.clear();
        passwords.clear();
    };

    QVector<QVariant> values;
    qsizetype nonEmpty = 0;
    while (old.Next(values)) {
        CheckInterrupted();
        QVector<QVariant> row(plan.columns.size());
        for (qsizetype c = 0; c < plan.columns.size(); ++c) {
            if (plan.columns[c].source >= 0)
                row[c] = values[plan.columns[c].source];
        }
        for (qsizetype c : std::as_const(bcdColumns))
            row[c] = StoredBcd(row[c]);
        values.fill(QVariant());
        QString password;
        if (plan.passwordColumn >= 0) {
            // Taken out of the row, so that this is the only copy of the clear text.
            password = row[plan.passwordColumn].toString();
            row[plan.passwordColumn] = QVariant();
            nonEmpty += password.isEmpty() ? 0 : 1;
        }
        batch.append(std::move(row));
        passwords.append(std::move(password));
        ++result.rows;
        progress.RowRead(result.rows);
        if (nonEmpty >= batchPasswords || batch.size() >= 4096) {
            flush();
            nonEmpty = 0;
        }
    }
    flush();
    Step(QStringLiteral("存 ") + layout.stem);
    files.FinishTable();
    if (plan.jobNumberColumn >= 0) {
        for (const CaseTwin &twin : files.CaseTwins(plan.columns[plan.jobNumberColumn].name))
            result.warnings << QStringLiteral("第 %1 行的编号“%2”与第 %3 行只差字母大小写；"
                                              "登录时找到的是第 %3 行")
                                   .arg(twin.row)
                                   .arg(twin.text)
                                   .arg(twin.firstRow);
    }
    return result;
}

// 导入旧表: 对象 the old directory, 内容 the rows of each table ("人员：3；身份：2；权限：2").
JournalEntry ImportRecord(const QString &oldDir, const QVector<TableResult> &results) {
    QStringList names, values;
    for (qsizetype i = 0; i < results.size(); ++i) {
        names << AllTables().at(i).stem;
        values << QString::number(results[i].rows);
    }
    return ToolEntry(JournalEvent::LegacyImported, FolderTarget(oldDir),
                     FieldPairDetails(names, values));
}

QString Backup(const QString &directory) {
    return directory + QStringLiteral("旧表-") +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

} // namespace

void RunImportLegacy(const Arguments &args) {
    const QString oldDirGiven = args.positional.first();
    const QFileInfo oldInfo(oldDirGiven);
    if (!oldInfo.exists())
        throw ToolError(QStringLiteral("旧系统的目录 %1 不存在").arg(oldDirGiven));
    if (!oldInfo.isDir() || !oldInfo.isReadable() || !oldInfo.isExecutable())
        throw ToolError(QStringLiteral("无法读取旧系统的目录 %1").arg(oldDirGiven));
    const QString oldDir = CheckedDirectory(oldDirGiven);
    const QString dir = TargetDirectory(args, false);
    const bool inPlace =
        QFileInfo(oldDir).canonicalFilePath() == QFileInfo(dir).canonicalFilePath();

    const QStringList locks = EngineLockFiles(oldDir);
    if (!locks.isEmpty() && !args.force)
        throw ToolError(QStringLiteral("%1 里有旧系统的锁文件 %2：旧程序可能还在写这些表。"
                                       "请先关掉旧程序；确认没有程序在用时加 --force")
                            .arg(oldDir, locks.join(QStringLiteral("、"))));

    // What DIR holds already under the three names, besides the old tables themselves.
    QStringList present;
    if (!inPlace) {
        for (const TableDef &def : AllTables()) {
            if (QFileInfo::exists(dir + def.FileName()))
                present << def.FileName();
        }
    }
    if (!present.isEmpty() && !args.replace)
        throw ToolError(QStringLiteral("%1 里已有 %2；import-legacy 不覆盖已有的表。"
                                       "要把它们移到一旁再导入，加 --replace")
                            .arg(dir, present.join(QStringLiteral("、"))));
    if (!QFileInfo(dir).isWritable())
        throw ToolError(QStringLiteral("目录 %1 不可写").arg(dir));
    // A journal DIR holds stays where it is and gets the import's record; without one,
    // the import brings a new one.
    const bool journalThere = QFileInfo::exists(JournalFile(dir));
    if (journalThere)
        CheckJournalWritable(dir);

    InterruptGuard guard;
    // New tables are made in a hidden folder inside DIR (the same file system, so that
    // putting them in place is a rename); it goes whatever happens.
    QTemporaryDir staging(dir + QStringLiteral(".renshi-import-XXXXXX"));
    if (!staging.isValid())
        throw ToolError(QStringLiteral("无法在 %1 建临时目录").arg(dir));
    const QString stagingDir = staging.path() + QLatin1Char('/');

    Progress progress;
    QVector<TableResult> results;
    // Declared after `staging`, so that its files go before the folder does.
    NewTableFiles files(stagingDir);
    try {
        for (const TableDef &def : AllTables())
            results.append(ImportTable(oldDir, files, def, progress));
        files.Commit();
        if (!journalThere) {
            Step(QStringLiteral("建 日志"));
            CreateTableFiles(stagingDir, {JournalTable()});
            RecordAlone(stagingDir, ImportRecord(oldDir, results));
        }
    } catch (const LegacyError &e) {
        progress.Done();
        throw ToolError(e.Message() + QStringLiteral("；什么也没有改"));
    } catch (const ToolError &e) {
        progress.Done();
        throw ToolError(e.Message() + QStringLiteral("；什么也没有改"));
    } catch (const Exception &e) {
        progress.Done();
        throw ToolError(e.Message() + QStringLiteral("；什么也没有改"));
    }
    progress.Done();

    // Put in place: from here on Ctrl+C waits until the directory is whole again.
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGTERM, SIG_IGN);
    Moves moves;
    QString backup;
    try {
        const QStringList aside =
            inPlace ? EarlierSystemFiles(dir)
                    : (present.isEmpty() ? QStringList() : EarlierSystemFiles(dir));
        if (!aside.isEmpty()) {
            backup = Backup(dir);
            Step(QStringLiteral("建备份目录"));
            if (QFileInfo::exists(backup) || !QDir().mkdir(backup))
                throw ToolError(QStringLiteral("无法建目录 %1").arg(backup));
            for (const QString &name : aside) {
                Step(QStringLiteral("移走 ") + name);
                moves.Move(dir + name, backup + QLatin1Char('/') + name);
            }
        }
        for (const TableDef &def : journalThere ? AllTables() : TablesWithJournal()) {
            Step(QStringLiteral("放入 ") + def.stem);
            moves.Move(stagingDir + def.FileName(), dir + def.FileName());
        }
    } catch (const ToolError &e) {
        moves.Undo();
        if (!backup.isEmpty())
            QDir().rmdir(backup); // only when empty again
        throw ToolError(e.Message() + QStringLiteral("；已全部复原，什么也没有改"));
    }
    moves.Forget();
    if (journalThere) {
        try {
            RecordAlone(dir, ImportRecord(oldDir, results));
        } catch (const ToolError &e) {
            throw ToolError(QStringLiteral("已从 %1 导入到 %2，但没能记入日志：%3")
                                .arg(oldDir, dir, e.Message()));
        }
    }

    Say(QStringLiteral("已从 %1 导入到 %2：").arg(oldDir, dir));
    for (const TableResult &result : results) {
        Say(QStringLiteral("  %1：%2 行，%3 个口令已散列")
                .arg(result.file)
                .arg(result.rows)
                .arg(result.passwords));
        if (result.mustChange && result.passwords > 0)
            Say(QStringLiteral("    这 %1 个操作员的口令原以明文保存，下次登录时须设置新口令")
                    .arg(result.passwords));
        if (!result.kept.isEmpty())
            Say(QStringLiteral("    另外保留的列：%1").arg(result.kept.join(QStringLiteral("，"))));
        for (const QString &warning : result.warnings)
            Say(QStringLiteral("    注意：%1").arg(warning));
    }
    if (!backup.isEmpty())
        Say(QStringLiteral("原来的文件已原样移到 %1").arg(QDir::toNativeSeparators(backup)));
}

} // namespace admin

#include "BenchData.h"

#include "Journal.h"
#include "Schema.h"

#include <QDateTime>
#include <QDir>
#include <sqlite3.h>
#include <stdexcept>

namespace {

void FillTable(const QString &directory, const TableDef &def, int rows, const char *insertSql,
               void (*bindRow)(sqlite3_stmt *, int)) {
    CreateTableFile(directory, def);
    const QByteArray path = QDir(directory).filePath(def.FileName()).toUtf8();
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open bench table");
    sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr,
                 nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, insertSql, -1, &insert, nullptr);
    for (int i = 0; i < rows; ++i) {
        bindRow(insert, i);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

QByteArray Number(char prefix, int i) {
    return QByteArray(1, prefix) + QByteArray::number(i).rightJustified(7, '0');
}

} // namespace

void MakePersonnelTable(const QString &directory, int rows) {
    FillTable(directory, PersonnelTable(), rows,
              "INSERT INTO \"人员\" (\"编号\", \"口令\", \"姓名\", \"密级编号\", \"密级名称\") "
              "VALUES (?1, "
              "'$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHRzb21lc2FsdA$"
              "0123456789abcdefghijklmnopqrstuvwxyzABCDEFG', ?2, 'A1', '系统管理员')",
              [](sqlite3_stmt *insert, int i) {
                  const QByteArray jobNo = Number('E', i);
                  const QByteArray name = QStringLiteral("职员%1").arg(i).toUtf8();
                  sqlite3_bind_text(insert, 1, jobNo.constData(), -1, SQLITE_TRANSIENT);
                  sqlite3_bind_text(insert, 2, name.constData(), -1, SQLITE_TRANSIENT);
              });
}

void MakeFullWidthPersonnelTable(const QString &directory, int rows) {
    FillTable(directory, PersonnelTable(), rows,
              "INSERT INTO \"人员\" (\"编号\", \"口令\", \"姓名\", \"密级编号\", \"密级名称\") "
              "VALUES (?1, "
              "'$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHRzb21lc2FsdA$"
              "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijkl', ?2, "
              "'A123456789', '高级系统管理员甲乙丙')",
              [](sqlite3_stmt *insert, int i) {
                  const QByteArray jobNo = Number('E', i) + "XY";
                  // "职员" and eight Chinese digits: ten characters, 20 GB18030 bytes.
                  static const QString digits = QStringLiteral("〇一二三四五六七八九");
                  QString name = QStringLiteral("职员");
                  for (const QChar digit : QString::number(i).rightJustified(8, u'0'))
                      name += digits[digit.digitValue()];
                  const QByteArray utf8 = name.toUtf8();
                  sqlite3_bind_text(insert, 1, jobNo.constData(), -1, SQLITE_TRANSIENT);
                  sqlite3_bind_text(insert, 2, utf8.constData(), -1, SQLITE_TRANSIENT);
              });
}

void MakePermissionTable(const QString &directory, int rows) {
    FillTable(directory, PermissionTable(), rows,
              "INSERT INTO \"权限\" VALUES (?1, 1, 1, 1, 1, 1, 1)",
              [](sqlite3_stmt *insert, int i) {
                  const QByteArray no = Number('P', i);
                  sqlite3_bind_text(insert, 1, no.constData(), -1, SQLITE_TRANSIENT);
              });
}

void MakeJournal(const QString &directory, int rows) {
    FillTable(
        directory, JournalTable(), rows,
        "INSERT INTO \"日志\" VALUES (?1, 'bench-host', 'bench', ?2, ?3, ?2, ?4)",
        [](sqlite3_stmt *insert, int i) {
            static const QDateTime start(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
            const QByteArray time =
                start.addSecs(i).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'")).toUtf8();
            const QByteArray who = Number('E', i % 100);
            const bool failed = i % 10 == 0;
            const QByteArray event =
                (failed ? JournalEvent::SignInFailed : JournalEvent::SignedIn).toUtf8();
            const QByteArray details = failed ? QByteArray("失败次数：1") : QByteArray();
            sqlite3_bind_text(insert, 1, time.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, who.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, event.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 4, details.constData(), -1, SQLITE_TRANSIENT);
        });
}

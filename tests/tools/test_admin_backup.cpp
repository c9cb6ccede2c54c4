// renshi-admin backup and restore as an administrator (or a scheduled job) runs them: the
// folder said on standard output, the tables back as they were, and the refusals with
// their exit codes, changing nothing.

#include "AdminRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Run = AdminRun;

// The folder the last line of a backup's output names.
QString FolderSaid(const QString &out) {
    static const QRegularExpression done(QStringLiteral("备份已完成：(.+)$"),
                                         QRegularExpression::MultilineOption);
    return done.match(out.trimmed()).captured(1);
}

QByteArray Bytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestAdminBackup : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> data_, destination_;
    QString Data() const { return data_->path(); }
    QString Destination() const { return destination_->path(); }

private slots:
    void init() {
        data_ = std::make_unique<QTemporaryDir>();
        destination_ = std::make_unique<QTemporaryDir>();
        QCOMPARE(Admin({"demo", Data()}).exitCode, 0);
    }

    void backupThenRestore() {
        const Run backup = Admin({"backup", Destination(), "--dir", Data()});
        QCOMPARE(backup.exitCode, 0);
        QVERIFY2(backup.err.isEmpty(), qPrintable(backup.err));
        const QString folder = FolderSaid(backup.out);
        QVERIFY2(folder.startsWith(Destination() + "/人事备份-"), qPrintable(backup.out));
        QVERIFY(QFileInfo::exists(QDir(folder).filePath("manifest.json")));
        QVERIFY(backup.out.contains("人员 3 行、身份 3 行、权限 3 行"));

        QCOMPARE(Admin({"add-identity", "--dir", Data(), "X9", "新身份"}).exitCode, 0);
        const Run restore = Admin({"restore", folder, "--dir", Data()});
        QCOMPARE(restore.exitCode, 0);
        QVERIFY2(restore.out.contains("原来的表已移到 " + Data() + "/恢复前-"),
                 qPrintable(restore.out));
        QVERIFY(!Admin({"list", "--dir", Data()}).out.contains("X9"));
    }

    void refusals_data() {
        QTest::addColumn<QStringList>("args"); // {D}: the data directory, {B}: a backup
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("backup without a destination")
            << QStringList{"backup", "--dir", "{D}"} << 2 << "参数个数不对";
        QTest::newRow("restore without a backup")
            << QStringList{"restore", "--dir", "{D}"} << 2 << "参数个数不对";
        QTest::newRow("into the data directory")
            << QStringList{"backup", "{D}/sub", "--dir", "{D}"} << 1 << "备份不能放在数据目录";
        QTest::newRow("a folder that is no backup")
            << QStringList{"restore", "{D}/sub", "--dir", "{D}"} << 1 << "不是本系统的备份";
        QTest::newRow("an edited backup")
            << QStringList{"restore", "{B}", "--dir", "{D}"} << 1 << "SHA-256 不符";
    }
    void refusals() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QDir(Data()).mkdir("sub");
        const QString backup = FolderSaid(Admin({"backup", Destination(), "--dir", Data()}).out);
        QFile manifest(QDir(backup).filePath("manifest.json"));
        QVERIFY(manifest.open(QIODevice::ReadWrite));
        QByteArray text = manifest.readAll();
        const qsizetype at = text.indexOf("\"sha256\": \"") + 11;
        text[at] = text[at] == '0' ? '1' : '0';
        manifest.seek(0);
        manifest.write(text);
        manifest.close();
        const QByteArray people = Bytes(QDir(Data()).filePath("人员.db"));
        const QByteArray journal = Bytes(QDir(Data()).filePath("日志.db"));

        args.replaceInStrings("{D}", Data());
        args.replaceInStrings("{B}", backup);
        const Run run = Admin(args);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QCOMPARE(Bytes(QDir(Data()).filePath("人员.db")), people);
        QCOMPARE(Bytes(QDir(Data()).filePath("日志.db")), journal); // nothing recorded either
        QCOMPARE(QDir(Data()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"sub", "人员.db", "日志.db", "权限.db", "身份.db"}));
        QCOMPARE(QDir(Destination()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1);
    }

    void helpNamesBoth() {
        const Run help = Admin({"--help"});
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.contains("backup DEST [--dir DIR]"));
        QVERIFY(help.out.contains("restore BACKUP [--dir DIR]"));
        QVERIFY(Admin({"help", "restore"}).out.contains("恢复前-日期-时间/"));
    }
};

QTEST_GUILESS_MAIN(TestAdminBackup)
#include "test_admin_backup.moc"

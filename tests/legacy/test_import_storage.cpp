// Where the import cannot read or write: an old directory or table the user may not
// read, a target directory that is read-only, a disk that fills part way through. Each
// ends in a clear error and leaves every file as it was.

#include "AdminRun.h"
#include "OldTables.h"
#include "TreeSnapshot.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Set in main, before any thread exists: a mount namespace of our own, so that the
// disk-full cases can mount a small tmpfs (root only).
bool privateMounts = false;

// In a chroot the root is no mount point: its mounts cannot be made private, and once
// unshared, this program's own path (/proc/self/exe, and so the tool's beside it) would
// read as seen from outside the chroot, a path that does not exist inside it.
bool RootIsAMountPoint() {
    struct statx root {};
    if (statx(AT_FDCWD, "/", 0, STATX_BASIC_STATS, &root) != 0)
        return false;
    if (!(root.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT))
        return true; // a kernel that cannot tell: try
    return root.stx_attributes & STATX_ATTR_MOUNT_ROOT;
}

bool MakePrivateMounts() {
    return geteuid() == 0 && RootIsAMountPoint() && unshare(CLONE_NEWNS) == 0 &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

QVector<OldOperator> Operators(int count) {
    QVector<OldOperator> operators;
    for (int i = 0; i < count; ++i)
        operators.append({QStringLiteral("P%1").arg(i), QString(), QStringLiteral("张三"), "A1",
                          QStringLiteral("职员")});
    return operators;
}

// Permissions do not stop root: as root the tool runs as nobody instead. Empty (and
// `possible` false) when that cannot be arranged.
struct Runner {
    bool possible = true;
    QStringList prefix;
};

Runner Unprivileged() {
    if (geteuid() != 0)
        return {};
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        return {false, {}};
    return {true, {setpriv, "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"}};
}

void SetMode(const QString &path, QFile::Permissions mode) {
    QVERIFY(QFile::setPermissions(path, mode));
}

constexpr QFile::Permissions Open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                    QFile::ExeOther;
constexpr QFile::Permissions ReadOnly = Open & ~QFile::Permissions(QFile::WriteOwner);
constexpr QFile::Permissions Everyone = Open | QFile::WriteGroup | QFile::WriteOther;

// Leaves `room` bytes free on the file system of `directory`, with a file beside it.
bool FillLeaving(const QString &directory, const QString &filler, qint64 room) {
    struct statvfs fs {};
    if (statvfs(QFile::encodeName(directory).constData(), &fs) != 0)
        return false;
    qint64 fill = qint64(fs.f_bavail) * qint64(fs.f_bsize) - room;
    QFile file(filler);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray chunk(4096, '\0');
    while (fill > 0) {
        const qint64 part = qMin<qint64>(fill, chunk.size());
        if (file.write(chunk.constData(), part) != part)
            return false;
        fill -= part;
    }
    return file.flush();
}

} // namespace

class TestImportStorage : public QObject {
    Q_OBJECT

private slots:
    void unreachable_data();
    void unreachable();
    void diskFills_data();
    void diskFills();
};

void TestImportStorage::unreachable_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("old directory unreadable") << "old"
                                              << "无法读取旧系统的目录";
    QTest::newRow("old directory is a file") << "file"
                                             << "无法读取旧系统的目录";
    QTest::newRow("old table unreadable") << "table"
                                          << "无法打开旧系统的表文件";
    QTest::newRow("target directory read-only") << "target"
                                                << "不可写";
    QTest::newRow("in place, directory read-only") << "in place"
                                                   << "不可写";
}

void TestImportStorage::unreachable() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    const Runner runner = Unprivileged();
    if (!runner.possible)
        QSKIP("running as root without setpriv: permissions cannot be tested");
    QTemporaryDir old, data;
    QVERIFY(WriteOldTables(old.path(), Operators(3)));
    // Both reachable to the unprivileged user unless the case takes that away.
    SetMode(old.path(), Open);
    SetMode(data.path(), Everyone);
    QString from = old.path(), to = data.path();
    if (kind == "old") {
        SetMode(old.path(), {});
    } else if (kind == "file") {
        from = old.filePath(QStringLiteral("人员.db"));
    } else if (kind == "table") {
        SetMode(old.filePath(QStringLiteral("人员.db")), {});
    } else if (kind == "target") {
        SetMode(data.path(), ReadOnly);
    } else if (kind == "in place") {
        SetMode(old.path(), ReadOnly);
        to = old.path();
    }
    const auto before = Snapshot(old.path());
    const auto dataBefore = Snapshot(data.path());
    const AdminRun run = RunAdmin({"import-legacy", from, "--dir", to},
                                  QProcessEnvironment::systemEnvironment(), {}, runner.prefix);
    SetMode(old.path(), Open);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(Snapshot(old.path()), before);
    QCOMPARE(Snapshot(data.path()), dataBefore);
}

void TestImportStorage::diskFills_data() {
    QTest::addColumn<bool>("tmpfs"); // else a file size limit (EFBIG) stands in for it
    QTest::addColumn<int>("roomKiB");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("table"); // the new table being written when it failed
    // The new personnel table of 3000 rows takes 188 KiB, the other two 12 KiB each.
    QTest::newRow("disk already full") << true << 0 << "磁盘已满"
                                       << "人员.db";
    QTest::newRow("disk fills in the personnel table") << true << 64 << "磁盘已满"
                                                       << "人员.db";
    QTest::newRow("disk fills after the personnel table") << true << 204 << "磁盘已满"
                                                          << "身份.db";
    QTest::newRow("file size limit") << false << 64 << "输入输出错误"
                                     << "人员.db";
}

// In place, as a site runs it: the old tables and the new ones share the small disk.
void TestImportStorage::diskFills() {
    QFETCH(bool, tmpfs);
    QFETCH(int, roomKiB);
    QFETCH(QString, message);
    QFETCH(QString, table);
    if (tmpfs && !privateMounts)
        QSKIP("no mount namespace of our own (needs root, outside a chroot): no small disk "
              "to fill");
    QTemporaryDir disk;
    std::function<void()> inChild;
    if (tmpfs) {
        QVERIFY2(mount("tmpfs", QFile::encodeName(disk.path()).constData(), "tmpfs", 0,
                       "size=4m,mode=0755") == 0,
                 strerror(errno));
    } else {
        const rlim_t limit = rlim_t(roomKiB) * 1024;
        inChild = [limit] {
            const rlimit size{limit, limit};
            setrlimit(RLIMIT_FSIZE, &size);
            std::signal(SIGXFSZ, SIG_IGN); // a write past the limit then fails with EFBIG
        };
    }
    const auto unmount = qScopeGuard([&] {
        if (tmpfs)
            umount2(QFile::encodeName(disk.path()).constData(), MNT_DETACH);
    });
    const QString site = disk.filePath(QStringLiteral("site"));
    QVERIFY(QDir().mkdir(site));
    QVERIFY(WriteOldTables(site, Operators(3000)));
    if (tmpfs)
        QVERIFY(FillLeaving(site, disk.filePath(QStringLiteral("filler")), qint64(roomKiB) * 1024));
    const auto before = Snapshot(site);
    const AdminRun run = RunAdmin({"import-legacy", site, "--dir", site},
                                  QProcessEnvironment::systemEnvironment(), inChild);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message) && run.err.contains(table) &&
                 run.err.contains(QStringLiteral("什么也没有改")),
             qPrintable(run.err));
    QCOMPARE(Snapshot(site), before);
}

int main(int argc, char **argv) {
    privateMounts = MakePrivateMounts();
    QCoreApplication app(argc, argv);
    TestImportStorage test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_import_storage.moc"

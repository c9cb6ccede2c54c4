// renshi-admin run as a process on a temporary data directory, the way an administrator
// runs it; what it stored is read back through table objects.

#include "../data/TableFixture.h"
#include "AdminRun.h"
#include "FaultFixture.h"
#include "Password.h"
#include "Schema.h"
#include "Table.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Run = AdminRun;

// Runs the tool on a pseudo-terminal and types each answer once its prompt has appeared
// (echo is switched off with a flush, so typing ahead would be lost). Returns everything
// the terminal showed.
Run AdminOnTerminal(const QStringList &args, const QList<QPair<QByteArray, QByteArray>> &answers) {
    QList<QByteArray> argv{QFile::encodeName(AdminPath())};
    for (const QString &arg : args)
        argv << arg.toUtf8();
    std::vector<char *> pointers;
    for (QByteArray &arg : argv)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);

    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid < 0)
        return {};
    if (pid == 0) {
        execv(pointers[0], pointers.data());
        _exit(127);
    }
    QByteArray shown;
    auto readFor = [&](int milliseconds) {
        pollfd fd{terminal, POLLIN, 0};
        if (poll(&fd, 1, milliseconds) <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = read(terminal, buffer, sizeof buffer);
        if (n <= 0)
            return false; // EIO once the tool has closed the terminal
        shown.append(buffer, n);
        return true;
    };
    for (const auto &[prompt, answer] : answers) {
        while (!shown.contains(prompt) && readFor(20000)) {
        }
        if (write(terminal, answer.constData(), size_t(answer.size())) != answer.size())
            break;
    }
    while (readFor(20000)) {
    }
    close(terminal);
    int status = 0;
    waitpid(pid, &status, 0);
    Run run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = QString::fromUtf8(shown);
    return run;
}

QByteArray Bytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every table file's bytes, to show that a refused command changed nothing.
QMap<QString, QByteArray> Snapshot(const QString &dir) {
    QMap<QString, QByteArray> files;
    for (const QString &name : QDir(dir).entryList(QDir::Files))
        files[name] = Bytes(dir + "/" + name);
    return files;
}

// The rows of one table, each as column name -> text.
QVector<QMap<QString, QString>> Rows(const QString &dir, const TableDef &def) {
    TTable table("Check");
    table.SetDatabaseName(dir + "/");
    table.SetTableName(def.FileName());
    table.Open();
    QVector<QMap<QString, QString>> rows;
    for (int row = 0; row < table.RecordCount(); ++row) {
        QMap<QString, QString> values;
        for (int column = 0; column < table.FieldCount(); ++column)
            values[table.ColumnName(column)] = table.DisplayText(row, column);
        rows << values;
    }
    return rows;
}

QString HashOf(const QString &dir, const QString &jobNo) {
    for (const auto &row : Rows(dir, PersonnelTable())) {
        if (row.value(Col::JobNo) == jobNo)
            return row.value(Col::Password);
    }
    return "<no such operator>";
}

// Starts every command at once, each with its standard input, and waits for all.
QVector<Run> AdminAtOnce(const QVector<QStringList> &commands, const QByteArray &input) {
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const QStringList &args : commands) {
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->start(AdminPath(), args);
    }
    QVector<Run> runs;
    for (auto &process : processes) {
        process->waitForStarted();
        process->write(input);
        process->closeWriteChannel();
    }
    for (auto &process : processes) {
        process->waitForFinished(120000);
        Run run;
        run.exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
        run.out = QString::fromUtf8(process->readAllStandardOutput());
        run.err = QString::fromUtf8(process->readAllStandardError());
        runs << run;
    }
    return runs;
}

QStringList Operator(const QString &jobNo) {
    return {"add-operator", jobNo, "张三", "A1", "系统管理员"};
}

} // namespace

class TestAdmin : public QObject {
    Q_OBJECT

    QScopedPointer<QTemporaryDir> temp_;
    QString dir_;

    // The three tables, with the identity that Operator() names unless told otherwise.
    void Init(bool withIdentity = true) {
        QCOMPARE(Admin({"init", dir_}).exitCode, 0);
        if (withIdentity)
            QCOMPARE(Admin({"add-identity", "--dir", dir_, "A1", "系统管理员"}).exitCode, 0);
    }

private slots:
    void initTestCase() {
        QVERIFY2(QFileInfo(AdminPath()).isExecutable(), qPrintable(AdminPath() + " not built"));
    }
    void init() {
        temp_.reset(new QTemporaryDir);
        QVERIFY(temp_->isValid());
        dir_ = temp_->path();
    }

    void initCreatesEmptyTables() {
        const Run run = Admin({"init", dir_});
        QCOMPARE(run.exitCode, 0);
        for (const TableDef &def : AllTables()) {
            TTable table("Check");
            table.SetDatabaseName(dir_ + "/");
            table.SetTableName(def.FileName());
            table.Open();
            QCOMPARE(table.RecordCount(), 0);
            QCOMPARE(table.FieldCount(), def.columns.size());
            for (int i = 0; i < table.FieldCount(); ++i)
                QCOMPARE(table.ColumnName(i), def.columns[i].name);
        }
    }

    // init never touches a table file that is there already, and then creates none.
    void initRefusesExistingTables_data() {
        QTest::addColumn<QStringList>("present");
        QTest::newRow("all three, one holding a row")
            << QStringList{"人员.db", "身份.db", "权限.db"};
        QTest::newRow("only the permission table") << QStringList{"权限.db"};
        QTest::newRow("a file that is no database") << QStringList{"身份.db"};
    }
    void initRefusesExistingTables() {
        QFETCH(QStringList, present);
        if (present.size() == 3) {
            Init();
            QCOMPARE(Admin(Operator("admin") << "--dir" << dir_ << "--no-password").exitCode, 0);
        } else if (present.first() == "权限.db") {
            CreateTableFile(dir_ + "/", PermissionTable());
        } else {
            QFile file(dir_ + "/身份.db");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a database\n");
        }
        const auto before = Snapshot(dir_);

        const Run run = Admin({"init", dir_});
        QCOMPARE(run.exitCode, 1);
        for (const QString &name : present)
            QVERIFY2(run.err.contains(name), qPrintable(run.err));
        QCOMPARE(Snapshot(dir_), before);
    }

    void missingDirectoryIsAnError() {
        const QString missing = dir_ + "/nowhere";
        for (const QStringList &args : {QStringList{"init", missing}, QStringList{"demo", missing},
                                        Operator("x") << "--dir" << missing << "--no-password"}) {
            const Run run = Admin(args);
            QCOMPARE(run.exitCode, 1);
            QVERIFY2(run.err.contains(missing), qPrintable(run.err));
        }
        QVERIFY(!QFileInfo::exists(missing));
    }

    // Command lines the tool does not understand end with 2, say why and change nothing.
    // The first fault on the line is the one reported, with the argument as it was typed;
    // each option has one spelling (no "-dir", "--h", "-hh", "--force=yes").
    void usageErrors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const QString unknown = "不认识的选项 ";
        const QString noPassword = "口令不能写在命令行上；请在终端输入，或用 --password-stdin "
                                   "从标准输入读";
        QTest::newRow("no command") << QStringList{} << "缺少命令";
        QTest::newRow("unknown command") << QStringList{"drop"} << "没有命令 drop";
        QTest::newRow("too few") << QStringList{"add-operator", "--dir", "@", "bob", "鲍勃"}
                                 << "参数个数不对\n用法：renshi-admin add-operator ";
        QTest::newRow("too many") << QStringList{"passwd", "--dir", "@", "bob", "extra"}
                                  << "参数个数不对\n用法：renshi-admin passwd ";
        QTest::newRow("unknown option")
            << QStringList{"init", "--force", "@"} << unknown + "--force";
        QTest::newRow("unknown short option") << QStringList{"list", "-x"} << unknown + "-x";
        QTest::newRow("long option with one dash")
            << QStringList{"list", "-dir", "@"} << unknown + "-dir";
        QTest::newRow("short option with two dashes")
            << QStringList{"list", "--h"} << unknown + "--h";
        QTest::newRow("short options joined") << QStringList{"list", "-hh"} << unknown + "-hh";
        QTest::newRow("known and unknown joined") << QStringList{"list", "-hx"} << unknown + "-hx";
        QTest::newRow("value on a flag") << (Operator("bob") << "--dir"
                                                             << "@"
                                                             << "--no-password"
                                                             << "--force=yes")
                                         << unknown + "--force=yes";
        QTest::newRow("unknown option with a value")
            << QStringList{"list", "--colour=never"} << unknown + "--colour=never";
        QTest::newRow("unknown option after --help")
            << QStringList{"list", "--help", "--bogus"} << unknown + "--bogus";
        QTest::newRow("first fault: unknown option")
            << QStringList{"list", "--bogus", "--dir", "@", "--dir", "@"} << unknown + "--bogus";
        QTest::newRow("first fault: second --dir")
            << QStringList{"list", "--dir", "@", "--dir", "@", "--bogus"} << "--dir 只能给一次";
        QTest::newRow("--dir without a value")
            << QStringList{"passwd", "bob", "--dir"} << "--dir 后面缺少目录";
        QTest::newRow("--dir= without a value")
            << QStringList{"list", "--dir="} << "--dir 的目录为空";
        QTest::newRow("--dir with an empty value")
            << QStringList{"list", "--dir", ""} << "--dir 的目录为空";
        QTest::newRow("two directories")
            << QStringList{"init", "@", "--dir", "@"} << "目录只能给一次：DIR 或 --dir";
        QTest::newRow("--owner without a value")
            << QStringList{"server-init", "--dir", "@", "--owner"} << "--owner 后面缺少角色";
        QTest::newRow("--owner with an empty value")
            << QStringList{"upgrade", "--owner=", "--dir", "@"} << "--owner 的角色为空";
        QTest::newRow("second --owner")
            << QStringList{"upgrade", "--owner", "a", "--owner=b"} << "--owner 只能给一次";
        QTest::newRow("--must-change to a command without passwords")
            << QStringList{"unlock", "--dir", "@", "bob", "--must-change"}
            << unknown + "--must-change";
        QTest::newRow("--owner to a command without roles")
            << QStringList{"list", "--owner", "a"} << unknown + "--owner";
        QTest::newRow("an option after -- is an argument")
            << QStringList{"list", "--dir", "@", "--", "--help"}
            << "参数个数不对\n用法：renshi-admin list ";
        QTest::newRow("stdin and no password") << (Operator("bob") << "--dir"
                                                                   << "@"
                                                                   << "--password-stdin"
                                                                   << "--no-password")
                                               << "--password-stdin 和 --no-password 不能同时使用";
        QTest::newRow("password in argv, joined")
            << QStringList{"passwd", "--dir", "@", "bob", "--password=Secret-Xyz"} << noPassword;
        QTest::newRow("password in argv, separate")
            << QStringList{"passwd", "--dir", "@", "--password", "Secret-Xyz", "bob"} << noPassword;
        QTest::newRow("password in argv, short")
            << QStringList{"passwd", "--dir", "@", "-p", "Secret-Xyz", "bob"} << noPassword;
        QTest::newRow("password in argv, to a command without passwords")
            << QStringList{"list", "--dir", "@", "--password=Secret-Xyz"} << noPassword;
        QTest::newRow("password in argv after --help")
            << QStringList{"passwd", "--help", "--password=Secret-Xyz"} << noPassword;
        QTest::newRow("password in argv after an unknown option")
            << QStringList{"passwd", "bob", "--bogus", "--password=Secret-Xyz"}
            << unknown + "--bogus";
        QTest::newRow("flag column unknown")
            << QStringList{"set-permissions", "--dir", "@", "A1", "薪水=True"}
            << "没有权限列“薪水”；可用的列：人事档案 报表打印 工资管理 系统维护 信息查询 人员管理";
        QTest::newRow("flag value unknown")
            << QStringList{"set-permissions", "--dir", "@", "A1", "工资管理=yes"}
            << "“工资管理”的值“yes”不是 True、False 或 空";
        QTest::newRow("flag given twice")
            << QStringList{"set-permissions", "--dir", "@", "A1", "工资管理=True", "工资管理=False"}
            << "列“工资管理”给了两次";
        QTest::newRow("no flag") << QStringList{"set-permissions", "--dir", "@", "A1"}
                                 << "参数个数不对\n用法：renshi-admin set-permissions ";
        QTest::newRow("help on an unknown command")
            << QStringList{"help", "drop"} << "没有命令 drop";
        QTest::newRow("--help on an unknown command")
            << QStringList{"--help", "drop"} << "没有命令 drop";
        QTest::newRow("help on two commands") << QStringList{"help", "init", "demo"}
                                              << "参数个数不对\n用法：renshi-admin help [命令]";
        QTest::newRow("--version with an argument")
            << QStringList{"--version", "@"} << "--version 不带参数";
        QTest::newRow("--dir before the command")
            << QStringList{"--dir", "@", "list"} << "没有命令 --dir";
    }
    void usageErrors() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        Init();
        args.replaceInStrings(QRegularExpression("^@$"), dir_);
        const auto before = Snapshot(dir_);
        const Run run = Admin(args, "Secret-Xyz\n");
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.startsWith("renshi-admin: " + message), qPrintable(run.err));
        QVERIFY2(run.err.endsWith("\nrenshi-admin: 用 renshi-admin --help 查看用法\n"),
                 qPrintable(run.err));
        QCOMPARE(run.out, QString());
        QVERIFY2(!run.err.contains("Secret-Xyz") && !run.out.contains("Secret-Xyz"),
                 "a password given on the command line is echoed");
        QCOMPARE(Snapshot(dir_), before);
    }

    // Options may stand anywhere, in either form of --dir; "--" ends them, and a lone "-"
    // is an argument.
    void argumentsReadAround_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::newRow("options first")
            << QStringList{"add-identity", "--dir", "@", "B1", "来宾"} << "B1"
            << "来宾";
        QTest::newRow("options last")
            << QStringList{"add-identity", "B1", "来宾", "--dir", "@"} << "B1"
            << "来宾";
        QTest::newRow("options between")
            << QStringList{"add-identity", "B1", "--dir=@", "来宾"} << "B1"
            << "来宾";
        QTest::newRow("after --") << QStringList{"add-identity", "--dir", "@", "--", "--help", "-x"}
                                  << "--help"
                                  << "-x";
        QTest::newRow("a lone dash")
            << QStringList{"add-identity", "-", "--dir", "@", "来宾"} << "-"
            << "来宾";
    }
    void argumentsReadAround() {
        QFETCH(QStringList, args);
        QFETCH(QString, number);
        QFETCH(QString, name);
        Init(false);
        args.replaceInStrings(QRegularExpression("^@$"), dir_);
        args.replaceInStrings(QRegularExpression("^--dir=@$"), "--dir=" + dir_);
        const Run run = Admin(args);
        QCOMPARE(run.exitCode, 0);
        const auto rows = Rows(dir_, IdentityTable());
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value("编号"), number);
        QCOMPARE(rows[0].value("名称"), name);
    }

    void helpExitsZero_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("--help") << QStringList{"--help"};
        QTest::newRow("command --help") << QStringList{"add-operator", "--help"};
        QTest::newRow("command -h, with arguments")
            << QStringList{"add-operator", "bob", "-h", "--dir", "nowhere", "--force"};
        QTest::newRow("help") << QStringList{"help"};
        QTest::newRow("help command") << QStringList{"help", "add-operator"};
    }

    // The version is the project's, one line on standard output.
    void version() {
        const Run run = Admin({"--version"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("renshi-admin " RENSHI_VERSION "\n"));
        QCOMPARE(run.err, QString());
    }
    void helpExitsZero() {
        QFETCH(QStringList, args);
        const Run run = Admin(args);
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.contains("add-operator"));
    }

    // What --password-stdin stores: exactly the first line without its line end.
    void passwordFromStdin_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("password"); // empty: refused
        QTest::newRow("plain line") << QByteArray("Abc123\n") << "Abc123";
        QTest::newRow("no line end") << QByteArray("Abc123") << "Abc123";
        QTest::newRow("CRLF") << QByteArray("Abc123\r\n") << "Abc123";
        QTest::newRow("blanks kept") << QByteArray("  a b  \n") << "  a b  ";
        QTest::newRow("Chinese, only the first line") << QByteArray("口令Ab\nsecond\n") << "口令Ab";
        QTest::newRow("empty line") << QByteArray("\n") << "";
        QTest::newRow("nothing at all") << QByteArray() << "";
        QTest::newRow("not UTF-8") << QByteArray("ab\xff\xfe\n") << "";
        QTest::newRow("endless") << QByteArray(100000, 'x') << "";
    }
    void passwordFromStdin() {
        QFETCH(QByteArray, input);
        QFETCH(QString, password);
        Init();
        const Run run = Admin(Operator("bob") << "--dir" << dir_ << "--password-stdin", input);
        if (password.isEmpty()) {
            QCOMPARE(run.exitCode, 1);
            QCOMPARE(Rows(dir_, PersonnelTable()).size(), 0);
            return;
        }
        QCOMPARE(run.exitCode, 0);
        const QString hash = HashOf(dir_, "bob");
        QVERIFY2(hash.startsWith("$argon2id$"), qPrintable(hash));
        QVERIFY(VerifyPassword(hash, password));
        for (const QString &nearMiss :
             {password.trimmed(), password.toLower(), password.toUpper(), password + "\r"}) {
            if (nearMiss != password)
                QVERIFY2(!VerifyPassword(hash, nearMiss), qPrintable(nearMiss));
        }
        QVERIFY(!run.out.contains(password) && !run.err.contains(password));
    }

    // Typed at the terminal: twice, never echoed, and both entries must agree; with
    // --password-stdin, one line, never echoed either.
    void passwordFromTerminal_data() {
        QTest::addColumn<bool>("stdinFlag");
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<bool>("stored");
        QTest::newRow("same twice")
            << false << QByteArray("Tty-Pass 1\n") << QByteArray("Tty-Pass 1\n") << true;
        QTest::newRow("differ") << false << QByteArray("Tty-Pass 1\n") << QByteArray("Tty-Pass 2\n")
                                << false;
        QTest::newRow("differ in case")
            << false << QByteArray("Tty-Pass\n") << QByteArray("tty-pass\n") << false;
        QTest::newRow("empty") << false << QByteArray("\n") << QByteArray() << false;
        QTest::newRow("--password-stdin, one line")
            << true << QByteArray("Tty-Pass 1\n") << QByteArray() << true;
        QTest::newRow("--password-stdin, empty line")
            << true << QByteArray("\n") << QByteArray() << false;
    }
    void passwordFromTerminal() {
        QFETCH(bool, stdinFlag);
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(bool, stored);
        Init();
        QList<QPair<QByteArray, QByteArray>> answers{{"新口令：", first}};
        if (!second.isEmpty())
            answers.append({"再输一次：", second});
        QStringList args = Operator("tty") << "--dir" << dir_;
        if (stdinFlag)
            args << "--password-stdin";
        const Run run = AdminOnTerminal(args, answers);
        QCOMPARE(run.exitCode, stored ? 0 : 1);
        QVERIFY2(!run.out.contains("Tty-Pass") && !run.out.contains("tty-pass"),
                 qPrintable("the password was echoed: " + run.out));
        if (stored) {
            QVERIFY(VerifyPassword(HashOf(dir_, "tty"), QString::fromUtf8(first.chopped(1))));
        } else {
            QCOMPARE(Rows(dir_, PersonnelTable()).size(), 0);
        }
    }

    // What list prints of a row: every name and value escaped for the terminal, and of
    // the password only whether it is set, marking a stored value that matches nothing.
    void listShowsRowsSafely_data() {
        QTest::addColumn<QString>("name");     // 姓名 as stored
        QTest::addColumn<QString>("password"); // 口令 as stored; "<hash>": a real hash
        QTest::addColumn<QString>("shown");    // what the row shows of both
        QTest::newRow("plain") << "张三"
                               << ""
                               << "口令=（无）  姓名=张三";
        QTest::newRow("escape sequence") << "\x1b[2J\x1b]0;x\x07王"
                                         << "<hash>"
                                         << "口令=（已设）  姓名=\\e[2J\\e]0;x\\x07王";
        QTest::newRow("line breaks and tab") << "a\nb\r\tc"
                                             << ""
                                             << "姓名=a\\nb\\r\\tc";
        QTest::newRow("DEL and C1 controls") << QString("x\x7f") + QChar(0x9b) + "y"
                                             << ""
                                             << "姓名=x\\x7f\\x9by";
        QTest::newRow("a backslash reads back") << "a\\e"
                                                << ""
                                                << "姓名=a\\\\e";
        QTest::newRow("right-to-left override") << QString("ab") + QChar(0x202e) + "cd"
                                                << ""
                                                << "姓名=ab\\u202ecd";
        QTest::newRow("Argon2i hash") << "李四"
                                      << "$argon2i$v=19$m=65536,t=2,p=1$c2FsdHNhbHQ$aGFzaGhhc2g"
                                      << "口令=（无效，不能登录）  姓名=李四";
        QTest::newRow("2 GiB hash") << "李四"
                                    << "$argon2id$v=19$m=2097152,t=2,p=1$c2FsdHNhbHQ$aGFzaGhhc2g"
                                    << "口令=（无效，不能登录）";
        QTest::newRow("plain text password") << "李四"
                                             << "secret"
                                             << "口令=（无效，不能登录）";
    }
    void listShowsRowsSafely() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, shown);
        Init();
        {
            TTable table("Check"); // the tool itself refuses control characters
            table.SetDatabaseName(dir_ + "/");
            table.SetTableName(PersonnelTable().FileName());
            table.Open();
            table.Append();
            table.FieldByName(Col::JobNo).SetAsString("e1");
            table.FieldByName(Col::Password)
                .SetAsString(password == "<hash>" ? HashPassword("pw") : password);
            table.FieldByName(Col::Name).SetAsString(name);
            table.Post();
        }
        const Run run = Admin({"list", "--dir", dir_});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(shown), qPrintable(run.out));
        for (QChar c : run.out)
            QVERIFY2(c == '\n' ||
                         !(c < ' ' || (c >= QChar(0x7f) && c <= QChar(0x9f)) || c == QChar(0x202e)),
                     qPrintable(QString::number(c.unicode(), 16)));
        QVERIFY(!run.out.contains("argon2") && !run.out.contains("secret"));
    }

    void passwordNeedsTerminalOrFlag() {
        Init();
        const Run run = Admin(Operator("bob") << "--dir" << dir_, "typed\n");
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("--password-stdin"), qPrintable(run.err));
        QCOMPARE(Rows(dir_, PersonnelTable()).size(), 0);
    }

    void noPasswordStoresEmpty() {
        Init();
        QCOMPARE(Admin(Operator("bob") << "--dir" << dir_ << "--no-password").exitCode, 0);
        QCOMPARE(HashOf(dir_, "bob"), QString());
    }

    // A second row with the same key, letter case ignored, is refused; text that only
    // looks like a pattern is matched literally.
    void duplicatesRefused_data() {
        QTest::addColumn<QStringList>("command"); // before the key; the rest is appended
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("added");
        QTest::addColumn<bool>("refused");
        const QStringList op{"add-operator"};
        const QStringList id{"add-identity"};
        QTest::newRow("operator, same") << op << "Admin"
                                        << "Admin" << true;
        QTest::newRow("operator, upper case") << op << "Admin"
                                              << "ADMIN" << true;
        QTest::newRow("operator, mixed case") << op << "Admin"
                                              << "aDmIn" << true;
        QTest::newRow("operator, longer") << op << "Admin"
                                          << "Admin2" << false;
        QTest::newRow("operator, prefix") << op << "Admin"
                                          << "Adm" << false;
        QTest::newRow("operator, like pattern") << op << "Admin"
                                                << "A%" << false;
        QTest::newRow("operator, quote") << op << "O'Neil"
                                         << "o'neil" << true;
        QTest::newRow("identity, lower case") << id << "B1"
                                              << "b1" << true;
        QTest::newRow("identity, other") << id << "B1"
                                         << "B2" << false;
    }
    void duplicatesRefused() {
        QFETCH(QStringList, command);
        QFETCH(QString, existing);
        QFETCH(QString, added);
        QFETCH(bool, refused);
        Init();
        const bool isOperator = command.first() == "add-operator";
        const QStringList tail = isOperator
                                     ? QStringList{"张三", "A1", "系统管理员", "--no-password"}
                                     : QStringList{"名"};
        QCOMPARE(Admin(QStringList(command) << "--dir" << dir_ << existing << tail).exitCode, 0);
        const auto before = Snapshot(dir_);
        const Run run = Admin(QStringList(command) << "--dir" << dir_ << added << tail);
        QCOMPARE(run.exitCode, refused ? 1 : 0);
        if (refused)
            QCOMPARE(Snapshot(dir_), before);
        const TableDef &def = isOperator ? PersonnelTable() : IdentityTable();
        QCOMPARE(Rows(dir_, def).size(), (refused ? 1 : 2) + (isOperator ? 0 : 1));
    }

    // Text the columns would cut is refused whole, never stored cut.
    void widthsChecked_data() {
        QTest::addColumn<int>("position"); // 0 job number, 1 name, 2 level no, 3 level name
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("job number, 10 ASCII") << 0 << "abcdefghij" << true;
        QTest::newRow("job number, 11 ASCII") << 0 << "abcdefghijk" << false;
        QTest::newRow("job number, 5 Chinese = 10 bytes") << 0 << "一二三四五" << true;
        QTest::newRow("job number, 6 Chinese") << 0 << "一二三四五六" << false;
        QTest::newRow("job number, 9 ASCII + 1 Chinese") << 0 << "abcdefghi一" << false;
        // U+20000 is four bytes in GB18030 and outside GBK, which 工号管理 refuses.
        QTest::newRow("job number, 2 four-byte + 2 ASCII") << 0 << "𠀀𠀀ab" << false;
        QTest::newRow("job number, 3 four-byte") << 0 << "𠀀𠀀𠀀" << false;
        QTest::newRow("job number, empty") << 0 << "" << false;
        QTest::newRow("job number, line break") << 0 << "ab\ncd" << false;
        QTest::newRow("name, 10 Chinese") << 1 << "一二三四五六七八九十" << true;
        QTest::newRow("name, 11 Chinese") << 1 << "一二三四五六七八九十一" << false;
        QTest::newRow("name, tab") << 1 << "张\t三" << false;
        QTest::newRow("level no, 11 ASCII") << 2 << "A1234567890" << false;
        QTest::newRow("level name, 21 ASCII") << 3 << QString(21, 'n') << false;
        QTest::newRow("level name, 20 ASCII") << 3 << QString(20, 'n') << true;
    }
    void widthsChecked() {
        QFETCH(int, position);
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        Init();
        QStringList fields{"bob", "张三", "A1", "系统管理员"};
        fields[position] = value;
        const Run run = Admin(
            QStringList{"add-operator", "--dir", dir_, "--no-password", "--force", "--"} << fields);
        QCOMPARE(run.exitCode, accepted ? 0 : 1);
        const auto rows = Rows(dir_, PersonnelTable());
        QCOMPARE(rows.size(), accepted ? 1 : 0);
        if (accepted) {
            const QStringList columns{Col::JobNo, Col::Name, Col::LevelNo, Col::LevelName};
            QCOMPARE(rows[0].value(columns[position]), value);
        }
    }

    void passwdChangesOnlyThatHash() {
        Init();
        QCOMPARE(Admin(Operator("Bob") << "--dir" << dir_ << "--password-stdin", "old\n").exitCode,
                 0);
        QCOMPARE(Admin(Operator("eve") << "--dir" << dir_ << "--password-stdin", "eve\n").exitCode,
                 0);
        const QString oldHash = HashOf(dir_, "Bob");
        const QString eveHash = HashOf(dir_, "eve");

        // The job number is found ignoring case, as at sign-in.
        const Run run = Admin({"passwd", "--dir", dir_, "BOB", "--password-stdin"}, "new\n");
        QCOMPARE(run.exitCode, 0);
        const QString newHash = HashOf(dir_, "Bob");
        QVERIFY(newHash != oldHash);
        QVERIFY(VerifyPassword(newHash, "new"));
        QVERIFY(!VerifyPassword(newHash, "old"));
        QCOMPARE(HashOf(dir_, "eve"), eveHash);

        QCOMPARE(Admin({"passwd", "--dir", dir_, "bob", "--no-password"}).exitCode, 0);
        QCOMPARE(HashOf(dir_, "Bob"), QString());
    }

    void passwdRefusesWhatItCannotDo() {
        Init();
        QCOMPARE(Admin(Operator("bob") << "--dir" << dir_ << "--password-stdin", "old\n").exitCode,
                 0);
        const auto before = Snapshot(dir_);
        for (const auto &[args, input] :
             {std::pair{QStringList{"passwd", "--dir", dir_, "nobody", "--password-stdin"},
                        QByteArray("new\n")},
              std::pair{QStringList{"passwd", "--dir", dir_, "bob", "--password-stdin"},
                        QByteArray("\n")},
              std::pair{QStringList{"passwd", "--dir", dir_, "bo", "--password-stdin"},
                        QByteArray("new\n")}}) {
            QCOMPARE(Admin(args, input).exitCode, 1);
            QCOMPARE(Snapshot(dir_), before);
        }
    }

    void setPermissionsCreatesThenUpdatesOneRow() {
        Init();
        QCOMPARE(Admin({"set-permissions", "--dir", dir_, "b1", "人事档案=True", "工资管理=false"})
                     .exitCode,
                 0);
        QCOMPARE(Admin({"set-permissions", "--dir", dir_, "B1", "工资管理=空", "人员管理=FALSE"})
                     .exitCode,
                 0);
        const auto rows = Rows(dir_, PermissionTable());
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(Col::PermissionNo), QString("b1"));
        QCOMPARE(rows[0].value("人事档案"), QString("True"));
        QCOMPARE(rows[0].value("工资管理"), QString()); // no value, not "False"
        QCOMPARE(rows[0].value("人员管理"), QString("False"));
        QCOMPARE(rows[0].value("报表打印"), QString()); // never set
    }

    void demoCreatesRowsWithWorkingPasswords_data() {
        QTest::addColumn<bool>("initFirst");
        QTest::newRow("no tables") << false;
        QTest::newRow("empty tables") << true;
    }
    void demoCreatesRowsWithWorkingPasswords() {
        QFETCH(bool, initFirst);
        if (initFirst)
            Init(false);
        const Run run = Admin({"demo", dir_});
        QCOMPARE(run.exitCode, 0);

        const auto identities = Rows(dir_, IdentityTable());
        const auto permissions = Rows(dir_, PermissionTable());
        const auto operators = Rows(dir_, PersonnelTable());
        QCOMPARE(identities.size(), 3);
        QCOMPARE(permissions.size(), 3);
        QCOMPARE(operators.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QString number = identities[i].value("编号");
            QCOMPARE(permissions[i].value(Col::PermissionNo), number);
            QCOMPARE(operators[i].value(Col::LevelNo), number);
            QCOMPARE(operators[i].value(Col::LevelName), identities[i].value("名称"));
            // The password is printed once, on the operator's line.
            const QString jobNo = operators[i].value(Col::JobNo);
            QRegularExpression line("^\\s*" + QRegularExpression::escape(jobNo) + "\\s+(\\S+)",
                                    QRegularExpression::MultilineOption);
            const auto match = line.match(run.out);
            QVERIFY2(match.hasMatch(), qPrintable(run.out));
            QVERIFY(match.captured(1).size() >= 10);
            QVERIFY(VerifyPassword(operators[i].value(Col::Password), match.captured(1)));
        }
        for (const ColumnDef &flag : PermissionTable().columns.mid(1))
            QCOMPARE(permissions[0].value(flag.name), QString("True"));
        QVERIFY(permissions[2].values().contains("False"));

        // A second run finds rows and changes nothing.
        const auto before = Snapshot(dir_);
        QCOMPARE(Admin({"demo", dir_}).exitCode, 1);
        QCOMPARE(Snapshot(dir_), before);
    }

    void demoRefusesTablesWithRows() {
        Init();
        QCOMPARE(Admin({"add-identity", "--dir", dir_, "X9", "来宾"}).exitCode, 0);
        const auto before = Snapshot(dir_);
        const Run run = Admin({"demo", dir_});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("身份.db"), qPrintable(run.err));
        QCOMPARE(Snapshot(dir_), before);
    }

    void readOnlyTableRefused() {
        if (geteuid() == 0)
            QSKIP("root writes read-only files");
        Init();
        QFile::setPermissions(dir_ + "/人员.db", QFile::ReadOwner | QFile::ReadGroup);
        const auto before = Snapshot(dir_);
        const Run run = Admin(Operator("bob") << "--dir" << dir_ << "--no-password");
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("人员.db"), qPrintable(run.err));
        QCOMPARE(Snapshot(dir_), before);
    }

    // Runs started at once: the check that refuses a duplicate and the write it guards are
    // one transaction, so exactly one row comes of it, whatever the timing.
    void concurrentRunsStoreOneRow_data() {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("successes");
        QTest::newRow("add-operator, hashing")
            << (Operator("X01") << "--password-stdin") << "人员" << Col::JobNo << 1;
        QTest::newRow("add-identity") << QStringList{"add-identity", "N9", "新身份"} << "身份"
                                      << "编号" << 1;
        QTest::newRow("set-permissions, new row")
            << QStringList{"set-permissions", "N9", "人事档案=True"} << "权限" << Col::PermissionNo
            << 4;
    }
    void concurrentRunsStoreOneRow() {
        QFETCH(QStringList, command);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(int, successes);
        Init();
        const QStringList args = QStringList(command) << "--dir" << dir_;
        const auto runs = AdminAtOnce({args, args, args, args}, "pw\n");
        int succeeded = 0;
        for (const Run &run : runs) {
            QVERIFY2(!run.err.contains("锁定"), qPrintable(run.err));
            succeeded += run.exitCode == 0 ? 1 : 0;
        }
        QCOMPARE(succeeded, successes);
        const QString path = dir_ + "/" + table + ".db";
        QCOMPARE(fixture::Column(path, QString("SELECT \"%1\" FROM \"%2\" WHERE \"%1\" = '%3'")
                                           .arg(column, table, command[1]))
                     .size(),
                 1);
    }

    // A table that cannot be read is an error on standard error with exit code 1; the
    // tables that can be read are still listed.
    void listReportsUnreadableTable_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("damaged page") << "page"
                                      << "已损坏";
        QTest::newRow("no database") << "text"
                                     << "不是数据表文件";
        QTest::newRow("schema format byte") << "format"
                                            << "已损坏";
        QTest::newRow("a directory in its place") << "directory"
                                                  << "Is a directory";
    }
    void listReportsUnreadableTable() {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        Init();
        const QString path = dir_ + "/人员.db";
        fixture::Exec(path, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                            "WHERE i < 115) INSERT INTO 人员 (编号, 口令, 姓名, 密级编号, "
                            "密级名称) SELECT 'J' || i, '', '名' || i, "
                            "'A1', '系统管理员' FROM n");
        if (damage == "page") {
            QVERIFY(faults::DamagePage(path, 2)); // the table's first page
        } else if (damage == "text") {
            QVERIFY(faults::WriteAll(path, "no table here\n"));
        } else if (damage == "format") {
            QByteArray bytes = faults::ReadAll(path);
            bytes[47] = 9;
            QVERIFY(faults::WriteAll(path, bytes));
        } else {
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir().mkdir(path));
        }
        const Run run = Admin({"list", "--dir", dir_});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("人员.db") && run.err.contains(message), qPrintable(run.err));
        QVERIFY2(!run.out.contains("人员.db"), qPrintable(run.out));
        QVERIFY2(run.out.contains("身份.db（1 行）"), qPrintable(run.out));
    }

    // A write cut off mid-commit is rolled back by the next run, not reported as a
    // read-only table.
    void listRecoversInterruptedWrite() {
        Init();
        const QString path = dir_ + "/身份.db";
        QVERIFY(faults::LeaveHotJournal(
            path, "UPDATE 身份 SET 名称 = 'half'; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                  "SELECT i + 1 FROM n WHERE i < 2000) INSERT INTO 身份 SELECT 'X' || i, "
                  "hex(randomblob(100)) FROM n;"));
        const Run run = Admin({"list", "--dir", dir_});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains("身份.db（1 行）\n  编号=A1  名称=系统管理员"),
                 qPrintable(run.out));
        QVERIFY(!QFile::exists(path + "-journal"));
    }

    void addOperatorChecksIdentity_data() {
        QTest::addColumn<QStringList>("identity"); // 密级编号, 密级名称
        QTest::addColumn<bool>("force");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        QTest::newRow("matching") << QStringList{"A1", "系统管理员"} << false << 0 << "";
        QTest::newRow("number in other case")
            << QStringList{"a1", "系统管理员"} << false << 0 << "";
        QTest::newRow("no such identity")
            << QStringList{"A9", "系统管理员"} << false << 1 << "没有编号为 A9 的身份";
        QTest::newRow("other name") << QStringList{"A1", "管理员"} << false << 1
                                    << "身份 A1 的名称是“系统管理员”，不是“管理员”";
        QTest::newRow("no such identity, forced")
            << QStringList{"A9", "系统管理员"} << true << 0 << "注意：身份表里没有编号为 A9";
        QTest::newRow("other name, forced")
            << QStringList{"A1", "管理员"} << true << 0 << "注意：身份 A1 的名称";
    }
    void addOperatorChecksIdentity() {
        QFETCH(QStringList, identity);
        QFETCH(bool, force);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        Init();
        const auto before = Snapshot(dir_);
        QStringList args{"add-operator", "--dir",     dir_,        "bob",
                         "鲍勃",         identity[0], identity[1], "--password-stdin"};
        if (force)
            args << "--force";
        // The refusal comes before the password is read: none is given here.
        const Run run = Admin(args, exitCode == 0 ? "pw\n" : "");
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(said), qPrintable(run.err));
        if (exitCode != 0) {
            QVERIFY2(run.err.contains("--force"), qPrintable(run.err));
            QCOMPARE(Snapshot(dir_), before);
        }
        QCOMPARE(Rows(dir_, PersonnelTable()).size(), exitCode == 0 ? 1 : 0);
    }

    // The system's own reason comes with the tool's message where there is one.
    void errorsCarryTheSystemReason() {
        Init();
        QFile::setPermissions(dir_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ReadOther | QFile::ExeOther);
        QFile::setPermissions(dir_ + "/人员.db", QFile::WriteOwner);
        const Run run = Admin({"list", "--dir", dir_}, {}, /*asNobody=*/true);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("人员.db") && run.err.contains(strerror(EACCES)),
                 qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestAdmin)
#include "test_admin.moc"

// The server's SQL files cut into statements, and their placeholders filled.

#include "SqlFile.h"

#include <QTest>
#include <stdexcept>

class SqlFile : public QObject {
    Q_OBJECT

private slots:
    void statementsAreCutOnlyBetweenStatements_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QByteArrayList>("statements");

        QTest::newRow("two, and the comment between left out")
            << QByteArray("SELECT 1;\n-- a word; more\nSELECT 2;\n")
            << QByteArrayList{"SELECT 1", "SELECT 2"};
        QTest::newRow("a semicolon in a literal, an identifier, a comment inside")
            << QByteArray("SELECT ';', \"a;b\" -- c; d\nFROM t;")
            << QByteArrayList{"SELECT ';', \"a;b\" -- c; d\nFROM t"};
        QTest::newRow("a doubled quote")
            << QByteArray("SELECT 'it''s; so';") << QByteArrayList{"SELECT 'it''s; so'"};
        QTest::newRow("a function body with its own quotes")
            << QByteArray("CREATE FUNCTION f() AS $body$ BEGIN x := '$'; y := 1; END $body$;\n"
                          "DO $do$ BEGIN END $do$;")
            << QByteArrayList{"CREATE FUNCTION f() AS $body$ BEGIN x := '$'; y := 1; END $body$",
                              "DO $do$ BEGIN END $do$"};
        QTest::newRow("another dollar tag inside a body")
            << QByteArray("CREATE FUNCTION g() AS $a$ SELECT $b$;$b$; $a$;")
            << QByteArrayList{"CREATE FUNCTION g() AS $a$ SELECT $b$;$b$; $a$"};
        QTest::newRow("a parameter is no dollar quote")
            << QByteArray("SELECT $1; SELECT $2;") << QByteArrayList{"SELECT $1", "SELECT $2"};
        QTest::newRow("none but comments and empty statements")
            << QByteArray("-- only\n;\n ; ") << QByteArrayList{};
        QTest::newRow("the last without its semicolon")
            << QByteArray("SELECT 1;\nSELECT 2") << QByteArrayList{"SELECT 1", "SELECT 2"};
    }
    void statementsAreCutOnlyBetweenStatements() {
        QFETCH(QByteArray, script);
        QFETCH(QByteArrayList, statements);
        QCOMPARE(maintenance::SplitStatements(script), statements);
    }

    // A schema's name is filled quoted, as an identifier and as a literal, whatever it holds.
    void placeholdersAreQuoted() {
        const maintenance::Placeholders marks =
            maintenance::SchemaPlaceholders("SCHEMA", QStringLiteral("a\"b'c"));
        const QByteArrayList statements =
            maintenance::SqlFileStatements(QStringLiteral("safe_path.sql"), marks);
        QVERIFY(!statements.isEmpty());
        const QByteArray all = statements.join('\n');
        QVERIFY(all.contains("= 'a\"b''c'"));
        QVERIFY(all.contains("IN SCHEMA \"a\"\"b'c\" FROM PUBLIC"));
    }

    void anUnfilledPlaceholderIsAFault() {
        QVERIFY_THROWS_EXCEPTION(
            std::logic_error, maintenance::SqlFileStatements(QStringLiteral("safe_path.sql"), {}));
        QVERIFY_THROWS_EXCEPTION(std::logic_error,
                                 maintenance::SqlFileStatements(QStringLiteral("none.sql"), {}));
    }
};

QTEST_GUILESS_MAIN(SqlFile)
#include "test_sql_file.moc"

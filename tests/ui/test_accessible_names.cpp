// What a screen reader hears: the two login boxes and the operator dialog's boxes are
// named after their labels, the grids of the permission window and of 工号管理 after their
// group boxes, and each status bar panel by its text, as the windows show them.
#include "ShellFixture.h"

#include "DBGrid.h"
#include "OperatorDialog.h"
#include "Operators.h"
#include "StatusPanels.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <functional>

Q_DECLARE_METATYPE(std::function<QWidget *()>)

namespace {
QString AccessibleName(QObject *object) {
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(object);
    return accessible ? accessible->text(QAccessible::Name) : QStringLiteral("<none>");
}
} // namespace

class TestAccessibleNames : public QObject {
    Q_OBJECT
    std::unique_ptr<Shell> shell_;

private slots:
    void initTestCase() { shell_ = std::make_unique<Shell>(); }
    void cleanupTestCase() { shell_.reset(); }

    void controlsAreNamed_data() {
        QTest::addColumn<std::function<QWidget *()>>("control");
        QTest::addColumn<QString>("name");
        QTest::newRow("job-number box")
            << std::function<QWidget *()>([] { return Form1->Edit1; }) << "工号";
        QTest::newRow("password box")
            << std::function<QWidget *()>([] { return Form1->Edit2; }) << "密码";
        QTest::newRow("operators grid")
            << std::function<QWidget *()>([] { return Form3->DBGrid1; }) << "操作人员信息";
        QTest::newRow("identities grid")
            << std::function<QWidget *()>([] { return Form3->DBGrid2; }) << "身份";
        QTest::newRow("工号管理's grid")
            << std::function<QWidget *()>([] { return FormWhenNeeded(OperatorsForm)->DBGrid1; })
            << "操作人员信息";
        QTest::newRow("operator dialog's job number")
            << std::function<QWidget *()>([] { return FormWhenNeeded(OperatorDialog)->Edit1; })
            << "编号";
        QTest::newRow("operator dialog's name")
            << std::function<QWidget *()>([] { return FormWhenNeeded(OperatorDialog)->Edit2; })
            << "姓名";
        QTest::newRow("operator dialog's identities")
            << std::function<QWidget *()>([] { return FormWhenNeeded(OperatorDialog)->ComboBox1; })
            << "身份";
    }
    void controlsAreNamed() {
        QFETCH(std::function<QWidget *()>, control);
        QFETCH(QString, name);
        QCOMPARE(AccessibleName(control()), name);
    }

    // The labels point at their boxes, and nothing visible changed for it: the labels
    // still show their own texts.
    void labelsAreBuddies() {
        QCOMPARE(Form1->Label1->buddy(), Form1->Edit1);
        QCOMPARE(Form1->Label2->buddy(), Form1->Edit2);
        QCOMPARE(Form1->Label1->text(), QStringLiteral("工号"));
        QCOMPARE(Form1->Label2->text(), QStringLiteral("密码"));
    }

    // Each panel is read by its text, and follows it when the text changes.
    void statusPanelsAreNamed() {
        TStatusBar bar({{"甲", 50, Qt::AlignLeft}, {"", 50, Qt::AlignLeft}}, 20);
        bar.SetPanelText(1, QStringLiteral("用户姓名：李四"));
        QStringList names;
        for (QWidget *child : bar.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (!AccessibleName(child).isEmpty())
                names << AccessibleName(child);
        QCOMPARE(names, (QStringList{"甲", "用户姓名：李四"}));
    }
};

QTEST_MAIN(TestAccessibleNames)
#include "test_accessible_names.moc"

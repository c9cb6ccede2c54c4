// The guard around every event handler: an error ends the handler at the failing step,
// is shown in the error box, and the program goes on.
#include "Application.h"
#include "Exceptions.h"
#include "MessageBoxRecorder.h"

#include <QPushButton>
#include <QtTest>
#include <memory>
#include <stdexcept>

// Tests Application->Guard and Guarded with a MessageBoxRecorder catching the boxes. A body that
// throws stops at the throw, Guard returns false, and the error's text is shown once in a Critical
// box; an inner Guard keeps the error from reaching an outer one. ExecMessageBox is checked to
// deliver the recorder's answer as the box's clicked button.
class GuardTest : public QObject {
    Q_OBJECT
private slots:
    void init() { app_ = std::make_unique<TApplication>(); }
    void cleanup() { app_.reset(); }

    void errorEndsTheHandlerAtTheFailingStep_data();
    void errorEndsTheHandlerAtTheFailingStep();
    void guardedSignalHandler();
    void nestedGuardShowsTheErrorOnce();
    void execMessageBoxReturnsTheAnswer_data();
    void execMessageBoxReturnsTheAnswer();

private:
    std::unique_ptr<TApplication> app_;
};

void GuardTest::errorEndsTheHandlerAtTheFailingStep_data() {
    QTest::addColumn<int>("error"); // 0 none, 1 EDatabaseError, 2 EListError, 3 std::exception
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("no error") << 0 << QStringList{};
    // The database and list messages are shown unchanged, while the standard library message gains
    // a full stop.
    QTest::newRow("table error") << 1 << QStringList{QStringLiteral("Table1: 找不到字段 \"x\"")};
    QTest::newRow("list error") << 2 << QStringList{QStringLiteral("列表索引越界 (6)")};
    QTest::newRow("standard library error") << 3 << QStringList{QStringLiteral("bad value.")};
}

void GuardTest::errorEndsTheHandlerAtTheFailingStep() {
    QFETCH(int, error);
    QFETCH(QStringList, boxes);
    MessageBoxRecorder recorder;
    QStringList done;
    // Guard returns true only when the body ran to its end.
    const bool ran = Application->Guard([&] {
        done << "before";
        if (error == 1)
            throw EDatabaseError(QStringLiteral("Table1: 找不到字段 \"x\""));
        if (error == 2)
            throw EListError(QStringLiteral("列表索引越界 (6)"));
        if (error == 3)
            throw std::invalid_argument("bad value");
        done << "after";
    });
    QCOMPARE(ran, error == 0);
    // Steps after the throw never run.
    QCOMPARE(done, error == 0 ? (QStringList{"before", "after"}) : QStringList{"before"});
    QCOMPARE(recorder.Texts(), boxes);
    // Every error, whatever its type, is shown with the Critical icon.
    for (const RecordedMessageBox &box : recorder.Boxes())
        QCOMPARE(box.icon, QMessageBox::Critical);
}

void GuardTest::guardedSignalHandler() {
    MessageBoxRecorder recorder;
    QPushButton button;
    int clicks = 0;
    // The exception is caught inside the slot, so the second click still reaches the handler and
    // shows its own box.
    QObject::connect(&button, &QPushButton::clicked, Guarded([&](bool) {
        ++clicks;
        throw EDatabaseError(QStringLiteral("出错"));
    }));
    button.click();
    button.click();
    QCOMPARE(clicks, 2);
    QCOMPARE(recorder.Texts(), (QStringList{QStringLiteral("出错."), QStringLiteral("出错.")}));
}

void GuardTest::nestedGuardShowsTheErrorOnce() {
    MessageBoxRecorder recorder;
    QStringList done;
    Application->Guard([&] {
        // The inner Guard catches and shows the error, so the outer body goes on and the outer
        // Guard shows nothing.
        Application->Guard([&] { throw EDatabaseError(QStringLiteral("inner")); });
        done << "outer goes on";
    });
    QCOMPARE(done, QStringList{"outer goes on"});
    QCOMPARE(recorder.Texts(), QStringList{QStringLiteral("inner.")});
}

void GuardTest::execMessageBoxReturnsTheAnswer_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("确定") << "确定" << true;
    QTest::newRow("取消") << "取消" << false;
    // Closing the box counts as not confirmed.
    QTest::newRow("close box") << MessageBoxRecorder::CloseBox << false;
}

void GuardTest::execMessageBoxReturnsTheAnswer() {
    QFETCH(QString, answer);
    QFETCH(bool, confirmed);
    MessageBoxRecorder recorder;
    // One queued answer for the single box below.
    recorder.AnswerNextWith(answer);
    QMessageBox box(QMessageBox::Question, QStringLiteral("确认"),
                    QStringLiteral("删除当前记录吗?"));
    QPushButton *ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    Application->ExecMessageBox(box);
    // Only a click on 确定 counts as confirmed, so both 取消 and the close box compare false.
    QCOMPARE(box.clickedButton() == ok, confirmed);
    // Buttons are recorded in the order they were added.
    QCOMPARE(recorder.Last().buttons, (QStringList{"确定", "取消"}));
    QCOMPARE(recorder.Last().answer, answer);
}

QTEST_MAIN(GuardTest)
#include "test_guard.moc"

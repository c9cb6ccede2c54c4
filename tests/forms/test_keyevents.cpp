// Key codes and key-down handlers bound to controls.
#include "Application.h"
#include "Exceptions.h"
#include "KeyEvents.h"
#include "MessageBoxRecorder.h"

#include <QLineEdit>
#include <QPointer>
#include <QtTest>
#include <memory>

class KeyEventsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { app_ = std::make_unique<TApplication>(); }
    void cleanup() { app_.reset(); }

    void virtualKeyOf_data();
    void virtualKeyOf();
    void handlerRunsBeforeTheControl_data();
    void handlerRunsBeforeTheControl();
    void handlerMayChangeTheKey();
    void failingHandlerIsShownAndSwallowsTheKey();
    void bindingAgainReplacesTheHandler();
    void handlerDeletingItsControl();

private:
    std::unique_ptr<TApplication> app_;
};

void KeyEventsTest::virtualKeyOf_data() {
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<int>("code");
    QTest::newRow("Return") << int(Qt::Key_Return) << 13;
    QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter) << 13;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << 27;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << 9;
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << 9;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 8;
    QTest::newRow("Space") << int(Qt::Key_Space) << 32;
    QTest::newRow("Left") << int(Qt::Key_Left) << 37;
    QTest::newRow("Up") << int(Qt::Key_Up) << 38;
    QTest::newRow("Right") << int(Qt::Key_Right) << 39;
    QTest::newRow("Down") << int(Qt::Key_Down) << 40;
    QTest::newRow("Home") << int(Qt::Key_Home) << 36;
    QTest::newRow("End") << int(Qt::Key_End) << 35;
    QTest::newRow("PageUp") << int(Qt::Key_PageUp) << 33;
    QTest::newRow("PageDown") << int(Qt::Key_PageDown) << 34;
    QTest::newRow("Insert") << int(Qt::Key_Insert) << 45;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << 46;
    QTest::newRow("F1") << int(Qt::Key_F1) << 112;
    QTest::newRow("F2") << int(Qt::Key_F2) << 113;
    QTest::newRow("F12") << int(Qt::Key_F12) << 123;
    QTest::newRow("A") << int(Qt::Key_A) << 65;
    QTest::newRow("Z") << int(Qt::Key_Z) << 90;
    QTest::newRow("0") << int(Qt::Key_0) << 48;
    QTest::newRow("9") << int(Qt::Key_9) << 57;
    QTest::newRow("Shift alone") << int(Qt::Key_Shift) << 16;
    QTest::newRow("no code: comma") << int(Qt::Key_Comma) << 0;
    QTest::newRow("no code: unknown") << int(Qt::Key_unknown) << 0;
}

void KeyEventsTest::virtualKeyOf() {
    QFETCH(int, qtKey);
    QFETCH(int, code);
    QCOMPARE(int(VirtualKeyOf(qtKey)), code);
}

void KeyEventsTest::handlerRunsBeforeTheControl_data() {
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("swallow"); // the handler sets the code to 0
    QTest::addColumn<QString>("text"); // the box's text afterwards
    QTest::newRow("letter goes on") << int(Qt::Key_A) << "a" << 0 << 65 << false << "xa";
    QTest::newRow("letter swallowed") << int(Qt::Key_A) << "a" << 0 << 65 << true << "x";
    QTest::newRow("shifted letter")
        << int(Qt::Key_A) << "A" << int(Qt::ShiftModifier) << 65 << false << "xA";
    QTest::newRow("Enter with Alt held")
        << int(Qt::Key_Return) << "" << int(Qt::AltModifier) << 13 << false << "x";
    QTest::newRow("keypad Enter: no keypad flag in the shift state")
        << int(Qt::Key_Enter) << "" << int(Qt::KeypadModifier) << 13 << false << "x";
    QTest::newRow("Backspace swallowed") << int(Qt::Key_Backspace) << "" << 0 << 8 << true << "x";
    QTest::newRow("Backspace goes on") << int(Qt::Key_Backspace) << "" << 0 << 8 << false << "";
    // A key without a code reaches the control even from a handler that zeroes codes.
    QTest::newRow("Chinese text without a code")
        << int(Qt::Key_unknown) << "中" << 0 << 0 << true << "x中";
}

void KeyEventsTest::handlerRunsBeforeTheControl() {
    QFETCH(int, qtKey);
    QFETCH(QString, typed);
    QFETCH(int, modifiers);
    QFETCH(int, code);
    QFETCH(bool, swallow);
    QFETCH(QString, text);

    QLineEdit edit;
    edit.setText(QStringLiteral("x"));
    QObject *sender = nullptr;
    QList<int> codes;
    TShiftState shift;
    QString textSeen;
    SetOnKeyDown(&edit, [&](QObject *s, Word &key, TShiftState state) {
        sender = s;
        codes << key;
        shift = state;
        textSeen = edit.text();
        if (swallow)
            key = 0;
    });
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::KeyboardModifiers(modifiers), typed);
    QCoreApplication::sendEvent(&edit, &press);

    QCOMPARE(codes, QList<int>{code});
    QCOMPARE(sender, &edit);
    QCOMPARE(textSeen, QStringLiteral("x")); // before the control had the key
    QCOMPARE(shift, Qt::KeyboardModifiers(modifiers) & ~Qt::KeypadModifier);
    QCOMPARE(edit.text(), text);
}

void KeyEventsTest::handlerMayChangeTheKey() {
    // A handler that changes the code passes the changed code on to nothing else, but the
    // control still gets its key: only 0 swallows.
    QLineEdit edit;
    SetOnKeyDown(&edit, [](QObject *, Word &key, TShiftState) { key = VK_ESCAPE; });
    QTest::keyClick(&edit, Qt::Key_B);
    QCOMPARE(edit.text(), QStringLiteral("b"));
}

void KeyEventsTest::failingHandlerIsShownAndSwallowsTheKey() {
    QLineEdit edit;
    QStringList done;
    SetOnKeyDown(&edit, [&](QObject *, Word &, TShiftState) {
        done << "first step";
        throw EDatabaseError(QStringLiteral("Table1: 无法打开"));
        done << "second step";
    });
    MessageBoxRecorder boxes;
    QTest::keyClick(&edit, Qt::Key_C);
    QCOMPARE(done, QStringList{"first step"});
    QCOMPARE(boxes.Texts(), QStringList{QStringLiteral("Table1: 无法打开.")});
    QCOMPARE(edit.text(), QString());

    SetOnKeyDown(&edit, [](QObject *, Word &, TShiftState) { throw std::runtime_error("bad"); });
    QTest::keyClick(&edit, Qt::Key_C);
    QCOMPARE(boxes.Texts().last(), QStringLiteral("bad."));
}

void KeyEventsTest::bindingAgainReplacesTheHandler() {
    QLineEdit edit;
    QStringList calls;
    SetOnKeyDown(&edit, [&](QObject *, Word &, TShiftState) { calls << "first"; });
    SetOnKeyDown(&edit, [&](QObject *, Word &, TShiftState) { calls << "second"; });
    QTest::keyClick(&edit, Qt::Key_D);
    QCOMPARE(calls, QStringList{"second"});
    SetOnKeyDown(&edit, nullptr);
    QTest::keyClick(&edit, Qt::Key_D);
    QCOMPARE(calls, QStringList{"second"});
    QCOMPARE(edit.text(), QStringLiteral("dd"));
}

void KeyEventsTest::handlerDeletingItsControl() {
    QPointer<QLineEdit> edit = new QLineEdit;
    SetOnKeyDown(edit, [&](QObject *, Word &, TShiftState) { delete edit.data(); });
    QKeyEvent press(QEvent::KeyPress, Qt::Key_E, Qt::NoModifier, QStringLiteral("e"));
    QCoreApplication::sendEvent(edit, &press);
    QVERIFY(edit.isNull());
}

QTEST_MAIN(KeyEventsTest)
#include "test_keyevents.moc"

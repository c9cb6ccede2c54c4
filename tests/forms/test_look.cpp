// The application's title, its message boxes, and the fonts and the password
// character that the designs rely on.
#include "Application.h"
#include "Exceptions.h"
#include "Form.h"
#include "Look.h"
#include "MessageBoxRecorder.h"

#include <QApplication>
#include <QFontInfo>
#include <QGlyphRun>
#include <QLineEdit>
#include <QRawFont>
#include <QScreen>
#include <QTextLayout>
#include <QtTest>
#include <memory>

class LookTest : public QObject {
    Q_OBJECT
private slots:
    void init() { app_ = std::make_unique<TApplication>(); }
    void cleanup() { app_.reset(); }

    void titleFromProgramPath_data();
    void titleFromProgramPath();
    void titleIsThisProgramsName();

    void errorText_data();
    void errorText();

    void informationBoxLook();
    void boxIsCentredOnTheScreen_data();
    void boxIsCentredOnTheScreen();
    void errorBoxLook();
    void errorBoxOfException();
    void yesNoBoxAnswers_data();
    void yesNoBoxAnswers();

    void designFontsMapToSimplifiedChineseFaces_data();
    void designFontsMapToSimplifiedChineseFaces();
    void applicationFontRendersSimplifiedChinese();
    void rareCharactersFindAFace_data();
    void rareCharactersFindAFace();
    void passwordBoxShowsStars();
    void initializeTwiceKeepsOneStyle();

private:
    std::unique_ptr<TApplication> app_;
};

void LookTest::titleFromProgramPath_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain name") << "renshi"
                                << "renshi";
    QTest::newRow("directory and extension") << "/x/Project1.exe"
                                             << "Project1";
    QTest::newRow("cut at the first dot, rest lower-cased") << "ABC.D.E"
                                                            << "Abc";
    QTest::newRow("all capitals") << "/opt/RENSHI"
                                  << "Renshi";
    QTest::newRow("first letter kept in lower case") << "/opt/rENSHI"
                                                     << "renshi";
    QTest::newRow("dot in the directory is not the name's") << "/a.b/Cd"
                                                            << "Cd";
    QTest::newRow("one letter") << "/x/Q.exe"
                                << "Q";
    QTest::newRow("name starting with a dot") << "/x/.Hidden"
                                              << "";
    QTest::newRow("letters beyond ASCII") << "/x/ÄÖÜ.bin"
                                          << "Äöü";
    QTest::newRow("Chinese name") << "/x/人事A管理.exe"
                                  << "人事a管理";
    QTest::newRow("no path") << ""
                             << "";
}

void LookTest::titleFromProgramPath() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(TApplication::TitleFromProgramPath(path), title);
}

void LookTest::titleIsThisProgramsName() {
    QCOMPARE(Application->Title(), QStringLiteral("Forms_test_look").toLower());
}

void LookTest::errorText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Chinese") << "数据集不在修改或插入模式"
                             << "数据集不在修改或插入模式.";
    QTest::newRow("object name prefix") << "Table1: 数据集不在修改或插入模式"
                                        << "Table1: 数据集不在修改或插入模式.";
    QTest::newRow("letter") << "abc"
                            << "abc.";
    QTest::newRow("digit") << "列表索引越界 (6"
                           << "列表索引越界 (6.";
    QTest::newRow("slash sorts after the dot") << "a/"
                                               << "a/.";
    QTest::newRow("full stop") << "done."
                               << "done.";
    QTest::newRow("closing parenthesis") << "列表索引越界 (6)"
                                         << "列表索引越界 (6)";
    QTest::newRow("exclamation mark") << "wow!"
                                      << "wow!";
    QTest::newRow("double quote") << "name \"x\""
                                  << "name \"x\"";
    QTest::newRow("single quote") << "name 'x'"
                                  << "name 'x'";
    QTest::newRow("hyphen sorts before the dot") << "a-"
                                                 << "a-";
    QTest::newRow("trailing blank") << "a "
                                    << "a ";
    QTest::newRow("full-width full stop is above the dot") << "完。"
                                                           << "完。.";
    QTest::newRow("empty") << ""
                           << "";
}

void LookTest::errorText() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(TApplication::ErrorText(text), shown);
}

void LookTest::informationBoxLook() {
    MessageBoxRecorder boxes;
    bool otherWindowsBlocked = false;
    boxes.WhileShown = [&](QMessageBox *box) {
        otherWindowsBlocked = QApplication::activeModalWidget() == box;
    };
    Application->ShowMessage(QStringLiteral("请输入编号！"));

    QCOMPARE(boxes.Count(), 1);
    const RecordedMessageBox &box = boxes.Last();
    QCOMPARE(box.title, Application->Title());
    QCOMPARE(box.text, QStringLiteral("请输入编号！")); // information texts get no full stop
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons, QStringList{QStringLiteral("确定")});
    QCOMPARE(box.modality, Qt::ApplicationModal);
    QVERIFY(otherWindowsBlocked);
}

void LookTest::boxIsCentredOnTheScreen_data() {
    QTest::addColumn<bool>("overAForm");
    QTest::addColumn<QString>("text");
    QTest::newRow("no form shown") << false << "请输入编号！";
    QTest::newRow("over a form") << true << "请输入编号！";
    QTest::newRow("long text") << true << QString(60, QChar(0x53E3));
}

void LookTest::boxIsCentredOnTheScreen() {
    QFETCH(bool, overAForm);
    QFETCH(QString, text);
    std::unique_ptr<TForm> form;
    if (overAForm) {
        form = std::make_unique<TForm>(QStringLiteral("Form1"));
        form->SetDesignBounds(0, 0, 300, 200);
        form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    MessageBoxRecorder boxes;
    Application->ShowMessage(text);
    const QRect frame = boxes.Last().frame;
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    QVERIFY2((frame.center() - screenCentre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("box at %1,%2 %3x%4")
                            .arg(frame.x())
                            .arg(frame.y())
                            .arg(frame.width())
                            .arg(frame.height())));
}

void LookTest::errorBoxLook() {
    MessageBoxRecorder boxes;
    Application->ShowErrorText(QStringLiteral("Table1: 数据集不在修改或插入模式"));

    QCOMPARE(boxes.Count(), 1);
    const RecordedMessageBox &box = boxes.Last();
    QCOMPARE(box.title, Application->Title());
    QCOMPARE(box.text, QStringLiteral("Table1: 数据集不在修改或插入模式."));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
    QCOMPARE(box.modality, Qt::ApplicationModal);
}

void LookTest::errorBoxOfException() {
    MessageBoxRecorder boxes;
    Application->ShowException(EDatabaseError(QStringLiteral("无法打开 人员.db")));
    QCOMPARE(boxes.Texts(), QStringList{QStringLiteral("无法打开 人员.db.")});
}

void LookTest::yesNoBoxAnswers_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("yes");
    QTest::newRow("是") << "是" << true;
    QTest::newRow("否") << "否" << false;
    QTest::newRow("Enter takes the default: 否") << "" << false;
    QTest::newRow("the close box counts as 否") << MessageBoxRecorder::CloseBox << false;
}

void LookTest::yesNoBoxAnswers() {
    QFETCH(QString, answer);
    QFETCH(bool, yes);
    MessageBoxRecorder boxes;
    boxes.AnswerWith(answer);
    Qt::TextFormat format = Qt::AutoText;
    boxes.WhileShown = [&](QMessageBox *box) { format = box->textFormat(); };
    // A name in the question is shown as it is, never as markup.
    QCOMPARE(Application->Ask(QStringLiteral("确认"), QStringLiteral("删除工号 <b>x</b> 吗?")),
             yes);
    const RecordedMessageBox &box = boxes.Last();
    QCOMPARE(box.title, QStringLiteral("确认"));
    QCOMPARE(box.text, QStringLiteral("删除工号 <b>x</b> 吗?"));
    QCOMPARE(box.icon, QMessageBox::Question);
    QCOMPARE(box.buttons, (QStringList{QStringLiteral("是"), QStringLiteral("否")}));
    QCOMPARE(box.modality, Qt::ApplicationModal);
    QCOMPARE(format, Qt::PlainText);
}

void LookTest::designFontsMapToSimplifiedChineseFaces_data() {
    QTest::addColumn<QString>("designName");
    QTest::addColumn<QString>("face");
    QTest::newRow("宋体") << "宋体"
                          << "Noto Serif CJK SC";
    QTest::newRow("隶书") << "隶书"
                          << "Noto Serif CJK SC";
    QTest::newRow("System") << "System"
                            << "Noto Sans CJK SC";
    QTest::newRow("MS Sans Serif") << "MS Sans Serif"
                                   << "Noto Sans CJK SC";
}

void LookTest::designFontsMapToSimplifiedChineseFaces() {
    QFETCH(QString, designName);
    QFETCH(QString, face);
    QCOMPARE(FaceForDesignName(designName), face);
    // Named directly, as the designs do, and by the design name, as any other font may be.
    QCOMPARE(QFontInfo(DesignFont(designName, 16)).family(), face);
    QFont byName(designName);
    byName.setPixelSize(16);
    QCOMPARE(QFontInfo(byName).family(), face);
}

void LookTest::applicationFontRendersSimplifiedChinese() {
    // Under LANG=C.UTF-8 the default would pick a Japanese CJK face for Chinese text.
    QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("Noto Sans CJK SC"));
    QLineEdit edit;
    QCOMPARE(QFontInfo(edit.font()).family(), QStringLiteral("Noto Sans CJK SC"));
}

void LookTest::rareCharactersFindAFace_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("rareFace"); // beyond what the Noto faces have
    QTest::newRow("common") << "曾小单" << false;
    QTest::newRow("extension A") << "\u4DAE" << false;    // 䶮
    QTest::newRow("extension B") << "\U00020000" << true; // 𠀀
    QTest::newRow("extension B, later") << "\U0002A6D6" << true;
    QTest::newRow("extension C") << "\U0002A700" << true;
}

void LookTest::rareCharactersFindAFace() {
    // A name's character that the Sans face lacks must come out as that character in a
    // face that has it, not as an empty box: the layout says which face drew each glyph.
    QFETCH(QString, text);
    QFETCH(bool, rareFace);
    for (const QFont &font : {QApplication::font(), DesignFont(QStringLiteral("宋体"), 16)}) {
        QTextLayout layout(text, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        QCOMPARE(runs.size(), 1);
        const QString drawnBy = runs.front().rawFont().familyName();
        QVERIFY2(RareCharacterFaces.contains(drawnBy) == rareFace, qPrintable(drawnBy));
        if (!rareFace)
            QVERIFY2(drawnBy == SansFace || drawnBy == SerifFace, qPrintable(drawnBy));
        for (quint32 glyph : runs.front().glyphIndexes())
            QVERIFY(glyph != 0); // 0 is the face's "no such character" box
    }
}

void LookTest::passwordBoxShowsStars() {
    QLineEdit edit;
    edit.setEchoMode(QLineEdit::Password);
    edit.setText(QStringLiteral("Ab9中"));
    QCOMPARE(edit.displayText(), QStringLiteral("****"));
    QCOMPARE(edit.text(), QStringLiteral("Ab9中"));
}

void LookTest::initializeTwiceKeepsOneStyle() {
    QStyle *style = QApplication::style();
    Application->Initialize();
    QCOMPARE(QApplication::style(), style);
    QCOMPARE(QApplication::quitOnLastWindowClosed(), false);
}

QTEST_MAIN(LookTest)
#include "test_look.moc"

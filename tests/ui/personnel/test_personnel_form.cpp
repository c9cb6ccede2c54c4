// 人事档案 in the program's shell on a personnel file made in the test's data directory:
// the right read at the click, the list and its narrowing, the record's save and each
// refusal (with what was typed kept), the citizen number's fill and question, another
// workstation's change refused by the compare-and-set, the photo, and the sign-out.
#include "PersonnelFixture.h"

#include "CodeComboBox.h"
#include "PersonListModel.h"
#include "PersonPhoto.h"

#include <QBuffer>
#include <QCheckBox>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {
const QString kZeng = QStringLiteral("曾小单");
const QString kRare = QStringLiteral("李\u4DAE\U00020000");  // 李䶮𠀀: outside GBK
const QString kTaken = QStringLiteral("110105198001010016"); // 王芳's
const QString kFemale1949 = QStringLiteral("11010519491231002X");

QVector<PersonRecord> People() {
    return {Person("A001", kZeng, "02"), Person("A002", "王芳", "0201", "1", kTaken),
            Person("A003", "李退", "01", "3")};
}
} // namespace

class PersonnelFormTest : public QObject {
    Q_OBJECT
    std::unique_ptr<Shell> shell;

    TempDataDir &Data() { return *shell->data; }
    TPersonnelForm *W() { return PersonnelForm; }
    QStringList Messages() const { return shell->boxes.Texts(); }

    void SetPersonnelFlag(const QString &flag) {
        if (flag == "gone")
            Data().Exec("权限.db", "DELETE FROM 权限 WHERE 权限编号 = 'A1'");
        else if (flag == "out")
            Form2->N19->trigger();
        else
            Data().Exec("权限.db", "UPDATE 权限 SET 人事档案 = ? WHERE 权限编号 = 'A1'",
                        {flag.isEmpty() ? QVariant() : QVariant(flag == "True")});
    }

    void SignIn() {
        Shell::SignIn("admin", kAdminPassword);
        QVERIFY2(Form2->isVisible(), qPrintable(Messages().join(" / ")));
    }
    // Signed in on a personnel file holding `people`, the window opened from the menu.
    void Open(const QVector<PersonRecord> &people = People()) {
        SignIn();
        MakePersonnelFile(Data(), people);
        Form2->N1->trigger();
        QVERIFY2(W() && W()->isVisible(), qPrintable(Messages().join(" / ")));
    }
    void Choose(const QString &fileNo) {
        const int row = W()->Model->RowOf(fileNo);
        QVERIFY(row >= 0);
        W()->PersonGrid->setCurrentIndex(W()->Model->index(row, 0));
        QCOMPARE(W()->FileNoEdit->text(), fileNo);
    }
    // 新增 with the boxes filled; a box left out keeps what 新增 put there.
    void StartNew(const QString &fileNo, const QString &name) {
        W()->AddButton->click();
        QVERIFY(W()->Editing());
        W()->FileNoEdit->setText(fileNo);
        W()->NameEdit->setText(name);
    }
    // Leaves the citizen-number box as Tab does.
    void TypeCitizenNumber(const QString &number) {
        W()->CitizenNumberEdit->setFocus();
        W()->CitizenNumberEdit->setText(number);
        emit W()->CitizenNumberEdit->editingFinished();
    }
    std::optional<PersonRecord> Stored(const QString &fileNo) {
        return OtherDesk(Data())->Read(fileNo);
    }

private slots:
    void initTestCase() { shell = std::make_unique<Shell>(); }
    void cleanupTestCase() { shell.reset(); }
    void init() {
        if (W())
            W()->Close();
        shell->Reset();
        AddOperators(Data());
        TPersonnelForm::ChoosePhoto = nullptr;
        shell->boxes.AnswerWith(QString());
    }

    // The right is read from the permission table at the click, not from the menu.
    void opensOnlyWithTheRightAtTheClick_data() {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("opens");
        QTest::newRow("True") << "True" << true;
        QTest::newRow("no value") << "" << true;
        QTest::newRow("False since the sign-in") << "False" << false;
        QTest::newRow("row gone since the sign-in") << "gone" << false;
        QTest::newRow("signed out") << "out" << false;
    }
    void opensOnlyWithTheRightAtTheClick() {
        QFETCH(QString, flag);
        QFETCH(bool, opens);
        SignIn();
        MakePersonnelFile(Data(), People());
        QVERIFY(Form2->N1->isEnabled());
        SetPersonnelFlag(flag);
        Application->Guard([] { Form2->N1Click(Form2->N1); });
        QCOMPARE(W() && W()->isVisible(), opens);
        QCOMPARE(Messages(), QStringList());
        if (opens)
            QCOMPARE(W()->windowTitle(), "人事档案");
    }

    // An operator without 人事档案 never sees the entry; with the right taken away while the
    // window is open, the next change says so and closes it.
    void withoutTheRight() {
        Shell::SignIn("clerk", "pw-clerk-7");
        MakePersonnelFile(Data(), People());
        QVERIFY(!Form2->N1->isVisible());
        Form2->N1->trigger();
        QVERIFY(!W() || !W()->isVisible());
    }
    void rightTakenAwayWhileOpen() {
        Open();
        SetPersonnelFlag("False");
        W()->AddButton->click();
        QCOMPARE(Messages(), QStringList{TPersonnelForm::RightLost});
        QVERIFY(!W()->isVisible());
    }

    void withoutTheFilesItSaysSo() {
        SignIn();
        Form2->N1->trigger();
        QCOMPARE(Messages(), QStringList{"缺少档案表，请运行 renshi-admin upgrade 添加。"});
        QVERIFY(!W() || !W()->isVisible());
    }

    void signingOutClosesIt() {
        Open();
        W()->AddButton->click();
        W()->NameEdit->setText("未保存");
        Form2->Close();
        QVERIFY(Form1->isVisible());
        QVERIFY(!W()->isVisible());
        QVERIFY(!W()->Editing());
        QCOMPARE(W()->Model->rowCount(), 0);
        QCOMPARE(W()->NameEdit->text(), "");
    }

    // Every box is found through its label: the label is its buddy and gives its
    // accessible name; every control has an object name.
    void everyBoxIsNamedByItsLabel() {
        Open();
        int boxes = 0;
        for (int column = 0; column < person::ColumnCount; ++column) {
            QWidget *field = W()->Fields[column];
            if (!field)
                continue;
            ++boxes;
            QLabel *label = W()->FieldLabels[column];
            QCOMPARE(label->text(), PersonColumns()[column].name);
            QCOMPARE(label->buddy(), field);
            QCOMPARE(field->accessibleName(), label->text());
        }
        QCOMPARE(boxes, person::ColumnCount - 2); // not 姓名拼音 and 拼音缩写
        QCOMPARE(W()->SearchEdit->accessibleName(), "查找");
        QCOMPARE(W()->SearchLabel->buddy(), W()->SearchEdit);
        for (QWidget *control : W()->findChildren<QWidget *>())
            if (control->focusPolicy() != Qt::NoFocus &&
                !control->parentWidget()->inherits("QComboBox") &&
                !control->inherits("QScrollBar") && control->isVisibleTo(W()))
                QVERIFY2(!control->objectName().isEmpty(), control->metaObject()->className());
        QStringList tabs;
        for (int i = 0; i < W()->RecordTabs->count(); ++i)
            tabs << W()->RecordTabs->tabText(i);
        QCOMPARE(tabs, (QStringList{"基本情况", "学历学位", "简历", "家庭成员"}));
    }

    // People not at work are hidden unless 显示全部; the search takes the initials, the
    // department tree a department with those below it; the citizen number is masked.
    void theListAndItsNarrowing() {
        Open();
        const QAbstractItemModel *model = W()->PersonGrid->model();
        QCOMPARE(ModelColumn(model, TPersonListModel::FileNo), (QStringList{"A002", "A001"}));
        QCOMPARE(ModelColumn(model, TPersonListModel::Department),
                 (QStringList{"人事一科", "人事处"}));
        QCOMPARE(ModelColumn(model, TPersonListModel::CitizenNumber),
                 (QStringList{"110105********0016", ""}));
        W()->ShowAllCheck->setChecked(true);
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(ModelColumn(model, TPersonListModel::Status).count("退休"), 1);
        W()->ShowAllCheck->setChecked(false);

        Shell::Enter(W()->SearchEdit, "zxd");
        QCOMPARE(ModelColumn(model, TPersonListModel::Name), QStringList{kZeng});
        QCOMPARE(W()->NameEdit->text(), kZeng); // the record beside it follows the list
        W()->SearchEdit->clear();
        W()->SearchButton->click();
        QCOMPARE(model->rowCount(), 2);

        const auto departments =
            W()->DepartmentTree->findItems("人事处", Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(departments.size(), 1);
        W()->DepartmentTree->setCurrentItem(departments.front());
        QCOMPARE(model->rowCount(), 2); // 人事一科 is below 人事处
        const auto office =
            W()->DepartmentTree->findItems("人事一科", Qt::MatchExactly | Qt::MatchRecursive);
        W()->DepartmentTree->setCurrentItem(office.front());
        QCOMPARE(ModelColumn(model, TPersonListModel::FileNo), QStringList{"A002"});
        // In the record the number shows in full.
        QCOMPARE(W()->CitizenNumberEdit->text(), kTaken);
    }

    // 新增 and 保存: stored as typed (a rare-character name whole), shown in the list, the
    // window back in the viewing state; 修改 then changes it and 取消 drops a change.
    void savesANewPersonAndChangesIt() {
        Open();
        QVERIFY(!W()->SaveButton->isEnabled());
        StartNew("B001", kRare);
        QVERIFY(W()->SaveButton->isEnabled() && !W()->AddButton->isEnabled());
        QVERIFY(!W()->PersonGrid->isEnabled());
        W()->SexCombo->setEditText("女");
        W()->BirthDateEdit->setText("1990/2/5");
        W()->SaveButton->click();
        QCOMPARE(Messages(), QStringList());
        QVERIFY(!W()->Editing());
        QCOMPARE(W()->BirthDateEdit->text(), "1990.02.05");
        const std::optional<PersonRecord> stored = Stored("B001");
        QVERIFY(stored);
        QCOMPARE(stored->value(person::Name), kRare);
        QCOMPARE(stored->value(person::Sex), "2");
        QCOMPARE(stored->value(person::BirthDate), "1990-02-05");
        QCOMPARE(stored->value(person::PersonStatus), "1");
        QVERIFY(!stored->value(person::PinyinInitials).isEmpty());
        QCOMPARE(W()->Model->FileNoAt(W()->PersonGrid->currentIndex().row()), "B001");

        W()->ChangeButton->click();
        W()->Fields[person::CurrentPost]->setProperty("text", "科长");
        W()->CancelButton->click();
        QCOMPARE(static_cast<QLineEdit *>(W()->Fields[person::CurrentPost])->text(), "");
        W()->ChangeButton->click();
        static_cast<QLineEdit *>(W()->Fields[person::CurrentPost])->setText("科长");
        W()->SaveButton->click();
        QCOMPARE(Messages(), QStringList());
        QCOMPARE(Stored("B001")->value(person::CurrentPost), "科长");
    }

    // The rows below: added with 增行, coded cells typed as a name, a code or initials and
    // stored as the code, dates in their stored form; shown again by name, and a bad date
    // in a row refused like one in the record.
    void theRowsBelow() {
        Open();
        Choose("A001");
        W()->ChangeButton->click();
        QTableWidget *family = W()->FamilyTable;
        const auto addRow = [family](const QStringList &cells) {
            family->insertRow(family->rowCount());
            for (int column = 0; column < cells.size(); ++column)
                family->setItem(family->rowCount() - 1, column,
                                new QTableWidgetItem(cells[column]));
        };
        addRow({"妻", "王丽", "1986.3.8", "zgdy", "市一中教师"});
        addRow({"20", "曾小明", "2012-09", "", ""});
        W()->SaveButton->click();
        QCOMPARE(Messages(), QStringList());
        const PersonRecord stored = *Stored("A001");
        QCOMPARE(stored.family.size(), 2);
        QCOMPARE(stored.family[0].mid(0, 4), (QStringList{"12", "王丽", "1986-03-08", "01"}));
        QCOMPARE(stored.family[1].mid(0, 3), (QStringList{"20", "曾小明", "2012-09"}));
        QCOMPARE(family->item(0, 0)->text(), "妻");
        QCOMPARE(family->item(0, 2)->text(), "1986.03.08");
        QCOMPARE(family->item(0, 3)->text(), "中共党员");

        W()->ChangeButton->click();
        family->item(1, 2)->setText("2012.13");
        W()->SaveButton->click();
        QCOMPARE(Messages(), QStringList{"日期不正确!"});
        QCOMPARE(W()->RecordTabs->currentIndex(), 3); // 家庭成员, where the date is
        QCOMPARE(family->item(1, 2)->text(), "2012.13");
    }

    // Each refusal is shown as the store or the rules word it, the window stays in the
    // modifying state with every box as typed, and nothing is stored.
    void refusals_data() {
        QTest::addColumn<QString>("fileNo");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("citizenNumber");
        QTest::addColumn<QString>("birthDate");
        QTest::addColumn<QString>("message");
        QTest::newRow("no 档案号") << ""
                                   << "张三"
                                   << ""
                                   << ""
                                   << "档案号不能为空!";
        QTest::newRow("blank 档案号") << "  "
                                      << "张三"
                                      << ""
                                      << ""
                                      << "档案号不能为空!";
        QTest::newRow("no 姓名") << "B001"
                                 << ""
                                 << ""
                                 << ""
                                 << "姓名不能为空!";
        QTest::newRow("档案号 taken, in another letter case") << "a001"
                                                              << "张三"
                                                              << ""
                                                              << ""
                                                              << "档案号已存在!";
        QTest::newRow("a wrong check character") << "B001"
                                                 << "张三"
                                                 << "110105198001010017"
                                                 << ""
                                                 << "公民身份号码不正确!";
        QTest::newRow("a citizen number someone has") << "B001"
                                                      << "张三" << kTaken << ""
                                                      << "此公民身份号码已在档案 A002 中!";
        QTest::newRow("a day that never was") << "B001"
                                              << "张三"
                                              << ""
                                              << "2023.02.30"
                                              << "日期不正确!";
    }
    void refusals() {
        QFETCH(QString, fileNo);
        QFETCH(QString, name);
        QFETCH(QString, citizenNumber);
        QFETCH(QString, birthDate);
        QFETCH(QString, message);
        Open();
        StartNew(fileNo, name);
        W()->CitizenNumberEdit->setText(citizenNumber);
        W()->BirthDateEdit->setText(birthDate);
        W()->SaveButton->click();
        QCOMPARE(Messages(), QStringList{message});
        QVERIFY(W()->Editing());
        QCOMPARE(W()->FileNoEdit->text(), fileNo);
        QCOMPARE(W()->NameEdit->text(), name);
        QCOMPARE(W()->CitizenNumberEdit->text(), citizenNumber);
        QCOMPARE(W()->BirthDateEdit->text(), birthDate);
        QCOMPARE(OtherDesk(Data())->List({QString(), {}, true})->Count(), 3);
    }

    // Leaving the citizen-number box fills an empty 出生日期 and 性别; when they say
    // otherwise it asks, and 是 corrects them by the number, 否 leaves them.
    void citizenNumberFillsOrAsks_data() {
        QTest::addColumn<QString>("birthDate");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("shownBirthDate");
        QTest::addColumn<QString>("shownSex");
        QTest::addColumn<bool>("asked");
        QTest::newRow("both empty: filled") << ""
                                            << ""
                                            << ""
                                            << "1949.12.31"
                                            << "女" << false;
        QTest::newRow("both agree") << "1949-12-31"
                                    << "女"
                                    << ""
                                    << "1949.12.31"
                                    << "女" << false;
        QTest::newRow("the date differs, 是") << "1950.01.01"
                                              << ""
                                              << "是"
                                              << "1949.12.31"
                                              << "女" << true;
        QTest::newRow("the date differs, 否: only the empty sex filled") << "1950.01.01"
                                                                         << ""
                                                                         << "否"
                                                                         << "1950.01.01"
                                                                         << "女" << true;
        QTest::newRow("the sex differs, 是") << ""
                                             << "男"
                                             << "是"
                                             << "1949.12.31"
                                             << "女" << true;
        QTest::newRow("the sex differs, 否") << ""
                                             << "男"
                                             << "否"
                                             << "1949.12.31"
                                             << "男" << true;
    }
    void citizenNumberFillsOrAsks() {
        QFETCH(QString, birthDate);
        QFETCH(QString, sex);
        QFETCH(QString, answer);
        QFETCH(QString, shownBirthDate);
        QFETCH(QString, shownSex);
        QFETCH(bool, asked);
        Open();
        StartNew("B001", "张三");
        W()->BirthDateEdit->setText(birthDate);
        W()->SexCombo->setEditText(sex);
        shell->boxes.AnswerWith(answer);
        TypeCitizenNumber(kFemale1949.toLower()); // "x" made "X"
        QCOMPARE(W()->CitizenNumberEdit->text(), kFemale1949);
        QCOMPARE(Messages(), asked ? QStringList{TPersonnelForm::Mismatch} : QStringList());
        if (asked)
            QCOMPARE(shell->boxes.Last().buttons, (QStringList{"是", "否"}));
        QCOMPARE(W()->BirthDateEdit->text(), shownBirthDate);
        QCOMPARE(W()->SexCombo->currentText(), shownSex);
        // Leaving it again without a change asks nothing new.
        shell->boxes.Clear();
        emit W()->CitizenNumberEdit->editingFinished();
        QCOMPARE(shell->boxes.Count(), 0);
    }

    // A record another workstation saved after this one read it: 保存 is refused with
    // nothing overwritten, the boxes keep what was typed; read again, it saves.
    void anotherWorkstationsChangeIsNotOverwritten() {
        Open();
        Choose("A001");
        W()->ChangeButton->click();
        auto *post = static_cast<QLineEdit *>(W()->Fields[person::CurrentPost]);
        post->setText("科员");
        {
            std::unique_ptr<PersonnelStore> other = OtherDesk(Data());
            PersonRecord theirs = *other->Read("A001");
            theirs.set(person::CurrentPost, "处长");
            other->Update("A001", theirs);
        }
        W()->SaveButton->click();
        QCOMPARE(Messages(), QStringList{"此档案已被其他工作站修改，请重新打开!"});
        QVERIFY(W()->Editing());
        QCOMPARE(post->text(), "科员");
        QCOMPARE(Stored("A001")->value(person::CurrentPost), "处长");
        // 取消 reads it again: what the other workstation saved, and a change saves.
        W()->CancelButton->click();
        QCOMPARE(post->text(), "处长");
        W()->ChangeButton->click();
        post->setText("科员");
        shell->boxes.Clear();
        W()->SaveButton->click();
        QCOMPARE(Messages(), QStringList());
        QCOMPARE(Stored("A001")->value(person::CurrentPost), "科员");
        // Deleted on the other workstation meanwhile: refused too.
        W()->ChangeButton->click();
        OtherDesk(Data())->Remove("A001", Stored("A001")->version);
        W()->SaveButton->click();
        QCOMPARE(Messages().last(), "此档案已被其他工作站修改，请重新打开!");
    }

    // 照片… takes a photo while modifying; 保存 stores it, and a damaged file is refused
    // with the photo before it kept.
    void thePhoto() {
        QTemporaryDir dir;
        QImage image(900, 1200, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString good = dir.filePath("照片.jpg");
        QVERIFY(image.save(good, "JPEG"));
        const QString damaged = dir.filePath("坏.jpg");
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QFile source(good);
        QVERIFY(source.open(QIODevice::ReadOnly));
        file.write(source.readAll().left(2000));
        file.close();

        Open();
        Choose("A001");
        QVERIFY(!W()->PhotoButton->isEnabled());
        W()->ChangeButton->click();
        TPersonnelForm::ChoosePhoto = [&](QWidget *) { return good; };
        W()->PhotoButton->click();
        QVERIFY(!W()->PhotoLabel->pixmap().isNull());
        TPersonnelForm::ChoosePhoto = [&](QWidget *) { return damaged; };
        W()->PhotoButton->click();
        QCOMPARE(Messages(), QStringList{photo::Damaged});
        QVERIFY(!W()->PhotoLabel->pixmap().isNull());
        W()->SaveButton->click();
        QCOMPARE(Messages().size(), 1);
        const QImage stored = StoredPhotoImage(Stored("A001")->photo);
        QCOMPARE(stored.size(), QSize(600, 800));
    }
};

QTEST_MAIN(PersonnelFormTest)
#include "test_personnel_form.moc"

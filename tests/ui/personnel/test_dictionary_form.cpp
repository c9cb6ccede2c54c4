// 字典维护 in the program's shell: opening only while 系统维护 holds at the click, the
// entries of the chosen dictionary (a tree for 部门), 新增 and 修改 in the modifying manner,
// a shipped entry's code kept, 停用/启用, and 删除 refused for a code a record uses.
#include "PersonnelFixture.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

class DictionaryFormTest : public QObject {
    Q_OBJECT
    std::unique_ptr<Shell> shell;

    TempDataDir &Data() { return *shell->data; }
    TDictionaryForm *W() { return DictionaryForm; }
    QStringList Messages() const { return shell->boxes.Texts(); }

    void SignIn() {
        Shell::SignIn("admin", kAdminPassword);
        QVERIFY2(Form2->isVisible(), qPrintable(Messages().join(" / ")));
    }
    void Open() {
        SignIn();
        MakePersonnelFile(Data(), {Person("A001", "曾小单", "02")});
        Form2->N25->trigger();
        QVERIFY2(W() && W()->isVisible(), qPrintable(Messages().join(" / ")));
    }
    QVector<DictionaryEntry> Stored(const QString &dictionary) {
        return OtherDesk(Data())->Dictionaries().Entries(dictionary);
    }
    const DictionaryEntry *StoredEntry(const QVector<DictionaryEntry> &entries,
                                       const QString &code) {
        for (const DictionaryEntry &entry : entries)
            if (entry.code == code)
                return &entry;
        return nullptr;
    }

private slots:
    void initTestCase() { shell = std::make_unique<Shell>(); }
    void cleanupTestCase() { shell.reset(); }
    void init() {
        if (W())
            W()->Close();
        shell->Reset();
        AddOperators(Data());
        shell->boxes.AnswerWith(QString());
    }

    void opensOnlyWithSystemMaintenance_data() { AddMaintenanceAtClickCases(); }
    void opensOnlyWithSystemMaintenance() {
        QFETCH(QString, flag);
        QFETCH(bool, opens);
        SignIn();
        MakePersonnelFile(Data());
        SetMaintenanceAtClick(Data(), flag);
        Application->Guard([] { Form2->N25Click(Form2->N25); });
        QCOMPARE(W() && W()->isVisible(), opens);
        QCOMPARE(Messages(), QStringList());
        if (opens)
            QCOMPARE(W()->windowTitle(), "字典维护");
    }

    void withoutTheFilesItSaysSo() {
        SignIn();
        Form2->N25->trigger();
        QCOMPARE(Messages(), QStringList{"缺少档案表，请运行 renshi-admin upgrade 添加。"});
        QVERIFY(!W() || !W()->isVisible());
    }

    void signingOutClosesIt() {
        Open();
        Form2->Close();
        QVERIFY(!W()->isVisible());
    }

    // 部门 is a tree: 人事一科 under 人事处.
    void aTreeForDepartments() {
        Open();
        W()->ChooseDictionary("部门");
        QCOMPARE(W()->EntryTree->topLevelItemCount(), 3);
        QVERIFY(W()->ChooseEntry("0201"));
        QCOMPARE(W()->EntryTree->currentItem()->parent()->text(0), "02");
        QCOMPARE(W()->NameEdit->text(), "人事一科");
        W()->ChooseDictionary("性别");
        QVERIFY(W()->ChooseEntry("2"));
        QCOMPARE(W()->NameEdit->text(), "女");
        QVERIFY(!W()->ParentEdit->isVisible());
    }

    // A code a record uses cannot go; one nobody uses can, after the question.
    void deleteOnlyWhatNobodyUses() {
        Open();
        W()->ChooseDictionary("部门");
        QVERIFY(W()->ChooseEntry("02"));
        W()->DeleteButton->click();
        QCOMPARE(Messages(), QStringList{"此代码正在使用，不能删除!"});
        QVERIFY(StoredEntry(Stored("部门"), "02"));

        shell->boxes.Clear();
        shell->boxes.AnswerWith("是");
        QVERIFY(W()->ChooseEntry("03"));
        W()->DeleteButton->click();
        QCOMPARE(Messages().size(), 1); // the question only
        QVERIFY(!StoredEntry(Stored("部门"), "03"));
        QVERIFY(!W()->ChooseEntry("03"));
    }

    // 新增 stores an office's own entry; 修改 of a shipped entry keeps its code; 取消
    // drops what was typed.
    void addAndChange() {
        Open();
        W()->ChooseDictionary("人员类别");
        QVERIFY(!W()->SaveButton->isEnabled());
        W()->AddButton->click();
        QVERIFY(W()->Editing() && !W()->DictionaryList->isEnabled());
        W()->CodeEdit->setText("91");
        W()->NameEdit->setText("返聘人员");
        W()->SaveButton->click();
        QCOMPARE(Messages(), QStringList());
        QVERIFY(!W()->Editing());
        const QVector<DictionaryEntry> categories = Stored("人员类别");
        const DictionaryEntry *added = StoredEntry(categories, "91");
        QVERIFY(added);
        QCOMPARE(added->name, "返聘人员");
        QCOMPARE(added->initials, "fpry");
        QCOMPARE(added->source, "本单位");

        W()->ChooseDictionary("性别");
        QVERIFY(W()->ChooseEntry("2"));
        W()->ChangeButton->click();
        QVERIFY(W()->CodeEdit->isReadOnly());
        W()->NameEdit->setText("女性");
        W()->CancelButton->click();
        QCOMPARE(W()->NameEdit->text(), "女");
        QCOMPARE(StoredEntry(Stored("性别"), "2")->name, "女");

        // A second entry with a code the dictionary has: refused, the boxes kept.
        W()->ChooseDictionary("人员类别");
        W()->AddButton->click();
        W()->CodeEdit->setText("91");
        W()->NameEdit->setText("又一个");
        W()->SaveButton->click();
        QCOMPARE(Messages(), QStringList{"代码已存在!"});
        QVERIFY(W()->Editing());
        QCOMPARE(W()->NameEdit->text(), "又一个");
    }

    void retireAndReinstate() {
        Open();
        W()->ChooseDictionary("人员状态");
        QVERIFY(W()->ChooseEntry("9"));
        QCOMPARE(W()->RetireButton->text(), "停用");
        W()->RetireButton->click();
        QVERIFY(StoredEntry(Stored("人员状态"), "9")->retired);
        QCOMPARE(W()->RetireButton->text(), "启用");
        W()->RetireButton->click();
        QVERIFY(!StoredEntry(Stored("人员状态"), "9")->retired);
        QCOMPARE(Messages(), QStringList());
    }
};

QTEST_MAIN(DictionaryFormTest)
#include "test_dictionary_form.moc"

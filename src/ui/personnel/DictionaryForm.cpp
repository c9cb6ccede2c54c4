#include "DictionaryForm.h"

#include "Application.h"
#include "DataDirectory.h"
#include "NamePinyin.h"
#include "PersonRefusals.h"
#include "PersonnelStore.h"
#include "ShippedDictionaries.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>

QPointer<TDictionaryForm> DictionaryForm;

const QString TDictionaryForm::RightLost =
    QStringLiteral("你已没有系统维护的权限，字典维护将关闭。");
const QString TDictionaryForm::NoEntry = QStringLiteral("请先选择一个代码!");

namespace {
const QString kRetire = QStringLiteral("停用");
const QString kReinstate = QStringLiteral("启用");

bool IsTree(const QString &dictionary) {
    const ShippedDictionary *shipped = ShippedDictionaryNamed(dictionary);
    return shipped && shipped->shape == DictionaryShape::Tree;
}

bool IsShipped(const DictionaryEntry &entry) {
    return entry.source != dictionary::OwnSource;
}
} // namespace

TDictionaryForm::TDictionaryForm() : TForm(QStringLiteral("DictionaryForm")) {
    CreateDesign();
    SetEditing(false);
}

TDictionaryForm::~TDictionaryForm() = default;

void TDictionaryForm::Open() {
    if (store_) {
        Show();
        return;
    }
    std::unique_ptr<PersonnelStore> store;
    try {
        store = OpenPersonnelStore(DataDirectory(), Form1->UserJobNo);
    } catch (const EPersonnelMissing &) {
        Application->ShowMessage(refusal::MissingTables);
        return;
    }
    store_ = std::move(store);
    // The shipped dictionaries in their order, then any other the file holds.
    QStringList names;
    for (const ShippedDictionary &shipped : ShippedDictionaries())
        names << shipped.name;
    for (const QString &name : store_->Dictionaries().Dictionaries())
        if (!names.contains(name))
            names << name;
    {
        const QSignalBlocker quiet(DictionaryList);
        DictionaryList->clear();
        DictionaryList->addItems(names);
    }
    SetEditing(false);
    DictionaryList->setCurrentRow(0); // shows its entries
    Show();
}

void TDictionaryForm::FormClose(QObject *, TCloseAction &) {
    editing_ = false;
    adding_ = false;
    store_.reset();
    entries_.clear();
    const QSignalBlocker quietList(DictionaryList);
    const QSignalBlocker quietTree(EntryTree);
    DictionaryList->clear();
    EntryTree->clear();
    SetEditing(false);
}

QString TDictionaryForm::ChosenDictionary() const {
    const QListWidgetItem *item = DictionaryList->currentItem();
    return item ? item->text() : QString();
}

void TDictionaryForm::ChooseDictionary(const QString &name) {
    const QList<QListWidgetItem *> found = DictionaryList->findItems(name, Qt::MatchExactly);
    if (!found.isEmpty())
        DictionaryList->setCurrentItem(found.front());
}

bool TDictionaryForm::ChooseEntry(const QString &code) {
    QTreeWidgetItemIterator it(EntryTree);
    for (; *it; ++it)
        if (entries_.value((*it)->data(0, Qt::UserRole).toInt()).code == code) {
            EntryTree->setCurrentItem(*it);
            return true;
        }
    return false;
}

void TDictionaryForm::ShowEntries(const QString &code) {
    if (!store_)
        return;
    const QString dictionary = ChosenDictionary();
    entries_ = dictionary.isEmpty() ? QVector<DictionaryEntry>()
                                    : store_->Dictionaries().Entries(dictionary);
    const bool tree = IsTree(dictionary);
    {
        const QSignalBlocker quiet(EntryTree);
        EntryTree->clear();
        EntryTree->setRootIsDecorated(tree);
        QHash<QString, QTreeWidgetItem *> items;
        QList<QTreeWidgetItem *> made;
        for (int i = 0; i < entries_.size(); ++i) {
            const DictionaryEntry &entry = entries_[i];
            auto *item = new QTreeWidgetItem({entry.code, entry.name, entry.initials, entry.grade,
                                              entry.retired ? QStringLiteral("是") : QString(),
                                              entry.source});
            item->setData(0, Qt::UserRole, i);
            items.insert(entry.code, item);
            made << item;
        }
        QList<QTreeWidgetItem *> top;
        for (int i = 0; i < made.size(); ++i) {
            QTreeWidgetItem *parent = tree ? items.value(entries_[i].parentCode) : nullptr;
            // An entry under itself, or under one of its own children, stays at the top.
            for (QTreeWidgetItem *up = parent; up; up = up->parent())
                if (up == made[i]) {
                    parent = nullptr;
                    break;
                }
            if (parent)
                parent->addChild(made[i]);
            else
                top << made[i];
        }
        EntryTree->addTopLevelItems(top);
    }
    ParentEdit->setVisible(tree);
    ParentLabel->setVisible(tree);
    const bool graded = dictionary == dictionary::TechPost;
    GradeEdit->setVisible(graded);
    GradeLabel->setVisible(graded);
    if ((code.isEmpty() || !ChooseEntry(code)) && EntryTree->topLevelItemCount() > 0)
        EntryTree->setCurrentItem(EntryTree->topLevelItem(0));
    ShowCurrentEntry();
}

const DictionaryEntry *TDictionaryForm::CurrentEntry() const {
    const QTreeWidgetItem *item = EntryTree->currentItem();
    if (!item)
        return nullptr;
    const int index = item->data(0, Qt::UserRole).toInt();
    return index >= 0 && index < entries_.size() ? &entries_[index] : nullptr;
}

void TDictionaryForm::ShowCurrentEntry() {
    if (editing_)
        return;
    const DictionaryEntry *entry = CurrentEntry();
    CodeEdit->setText(entry ? entry->code : QString());
    NameEdit->setText(entry ? entry->name : QString());
    ParentEdit->setText(entry ? entry->parentCode : QString());
    GradeEdit->setText(entry ? entry->grade : QString());
    SetEditing(false);
}

void TDictionaryForm::SetEditing(bool editing) {
    editing_ = editing;
    if (!editing)
        adding_ = false;
    const DictionaryEntry *entry = editing ? nullptr : CurrentEntry();
    for (QLineEdit *box : {CodeEdit, NameEdit, ParentEdit, GradeEdit})
        box->setReadOnly(!editing);
    // A shipped entry's code is the standard's.
    if (editing && !adding_) {
        const auto stored = std::find_if(entries_.cbegin(), entries_.cend(),
                                         [this](const auto &e) { return e.code == editedCode_; });
        CodeEdit->setReadOnly(stored != entries_.cend() && IsShipped(*stored));
    }
    DictionaryList->setEnabled(!editing);
    EntryTree->setEnabled(!editing);
    AddButton->setEnabled(!editing && store_ && !ChosenDictionary().isEmpty());
    ChangeButton->setEnabled(!editing && entry);
    RetireButton->setEnabled(!editing && entry);
    RetireButton->setText(entry && entry->retired ? kReinstate : kRetire);
    DeleteButton->setEnabled(!editing && entry);
    SaveButton->setEnabled(editing);
    CancelButton->setEnabled(editing);
}

bool TDictionaryForm::StillPermitted() {
    if (Form2 && Form2->MayManagePermissions())
        return true;
    Application->ShowMessage(RightLost);
    Close();
    return false;
}

// The entry 修改, 停用/启用 or 删除 acts on, once the window may still act; nullptr, with
// the reason said, when it may not or none is chosen.
const DictionaryEntry *TDictionaryForm::EntryToActOn() {
    const DictionaryEntry *entry = CurrentEntry();
    if (!store_ || !StillPermitted())
        return nullptr;
    if (!entry)
        Application->ShowMessage(NoEntry);
    return entry;
}

bool TDictionaryForm::Write(const std::function<void()> &write) {
    try {
        write();
        return true;
    } catch (const EPersonnelRefused &refused) {
        Application->ShowMessage(refused.Message());
        return false;
    }
}

void TDictionaryForm::AddButtonClick(QObject *) {
    if (!store_ || ChosenDictionary().isEmpty() || !StillPermitted())
        return;
    const DictionaryEntry *current = CurrentEntry();
    // A new entry of a tree goes beside the chosen one, under the same parent.
    ParentEdit->setText(current ? current->parentCode : QString());
    CodeEdit->clear();
    NameEdit->clear();
    GradeEdit->clear();
    adding_ = true;
    editedCode_.clear();
    SetEditing(true);
    CodeEdit->setFocus();
}

void TDictionaryForm::ChangeButtonClick(QObject *) {
    const DictionaryEntry *entry = EntryToActOn();
    if (!entry)
        return;
    editedCode_ = entry->code;
    adding_ = false;
    SetEditing(true);
    (CodeEdit->isReadOnly() ? NameEdit : CodeEdit)->setFocus();
}

void TDictionaryForm::RetireButtonClick(QObject *) {
    const DictionaryEntry *entry = EntryToActOn();
    if (!entry)
        return;
    const DictionaryEntry chosen = *entry;
    Write([&] {
        store_->Dictionaries().SetRetired(chosen.dictionary, chosen.code, !chosen.retired);
    });
    ShowEntries(chosen.code);
}

void TDictionaryForm::DeleteButtonClick(QObject *) {
    const DictionaryEntry *entry = EntryToActOn();
    if (!entry)
        return;
    const DictionaryEntry chosen = *entry;
    // Asked before the question, so that nobody confirms what cannot be done; the store
    // asks again in its write.
    if (store_->CodeInUse(chosen.dictionary, chosen.code)) {
        Application->ShowMessage(refusal::CodeInUse);
        return;
    }
    if (!Application->Ask(QStringLiteral("确认"),
                          QStringLiteral("删除代码 %1（%2）吗?").arg(chosen.code, chosen.name)))
        return;
    if (Write([&] { store_->Dictionaries().Remove(chosen.dictionary, chosen.code); }))
        ShowEntries();
    else
        ShowEntries(chosen.code);
}

void TDictionaryForm::SaveButtonClick(QObject *) {
    if (!store_ || !editing_ || !StillPermitted())
        return;
    DictionaryEntry entry;
    if (!adding_) {
        const auto stored = std::find_if(entries_.cbegin(), entries_.cend(),
                                         [this](const auto &e) { return e.code == editedCode_; });
        if (stored != entries_.cend())
            entry = *stored;
    }
    entry.dictionary = ChosenDictionary();
    entry.code = CodeEdit->text().trimmed();
    entry.name = NameEdit->text().trimmed();
    entry.parentCode = ParentEdit->isVisible() ? ParentEdit->text().trimmed() : entry.parentCode;
    entry.grade = GradeEdit->isVisible() ? GradeEdit->text().trimmed() : entry.grade;
    if (entry.code.isEmpty()) {
        CodeEdit->setFocus();
        Application->ShowMessage(QStringLiteral("代码不能为空!"));
        return;
    }
    if (entry.name.isEmpty()) {
        NameEdit->setFocus();
        Application->ShowMessage(QStringLiteral("名称不能为空!"));
        return;
    }
    entry.initials = PinyinOfText(entry.name).initials;
    if (adding_)
        entry.source = dictionary::OwnSource;
    const bool stored = Write([&] {
        if (adding_)
            store_->Dictionaries().Add(entry);
        else
            store_->Dictionaries().Change(editedCode_, entry);
    });
    if (!stored)
        return; // the boxes keep what was typed
    editing_ = false;
    adding_ = false;
    ShowEntries(entry.code);
}

void TDictionaryForm::CancelButtonClick(QObject *) {
    editing_ = false;
    adding_ = false;
    ShowCurrentEntry();
}

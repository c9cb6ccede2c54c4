#include "PersonnelForm.h"

#include "Application.h"
#include "CitizenNumber.h"
#include "CodeComboBox.h"
#include "DataDirectory.h"
#include "PersonDates.h"
#include "PersonListModel.h"
#include "PersonPhoto.h"
#include "PersonRefusals.h"
#include "PersonValues.h"
#include "PersonnelStore.h"
#include "ShippedDictionaries.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>

QPointer<TPersonnelForm> PersonnelForm;

const QString TPersonnelForm::NoFile = refusal::MissingTables;
const QString TPersonnelForm::RightLost =
    QStringLiteral("你已没有人事档案的权限，人事档案将关闭。");
const QString TPersonnelForm::Mismatch = refusal::CitizenMismatchQuestion;
const QString TPersonnelForm::NoPerson = QStringLiteral("请先选择一个人员!");

namespace {
const QString kAllDepartments = QStringLiteral("全部部门");

// The person's rows of one table below, and the table that shows them.
QVector<QStringList> *RowsOf(PersonRecord &record, int table) {
    switch (table) {
    case 0:
        return &record.education;
    case 1:
        return &record.resume;
    default:
        return &record.family;
    }
}
const QVector<PersonColumn> &ColumnsOf(int table) {
    switch (table) {
    case 0:
        return EducationColumns();
    case 1:
        return ResumeColumns();
    default:
        return FamilyColumns();
    }
}
} // namespace

TPersonnelForm::TPersonnelForm() : TForm(QStringLiteral("PersonnelForm")) {
    CreateDesign();
    connect(Model, &TPersonListModel::ReadFailed, this,
            [](const QString &message) { Application->ShowErrorText(message); });
    SetEditing(false);
}

TPersonnelForm::~TPersonnelForm() {
    // The list reads through the store: it goes first.
    Model->SetList(nullptr);
}

void TPersonnelForm::Open() {
    if (store_) {
        Show();
        return;
    }
    std::unique_ptr<PersonnelStore> store;
    try {
        store = OpenPersonnelStore(DataDirectory(), Form1->UserJobNo);
    } catch (const EPersonnelMissing &) {
        Application->ShowMessage(NoFile);
        return;
    }
    store_ = std::move(store);
    LoadDictionaries();
    SetEditing(false);
    SearchEdit->clear();
    {
        const QSignalBlocker quiet(ShowAllCheck);
        ShowAllCheck->setChecked(false);
    }
    Query();
    Show();
}

void TPersonnelForm::FormClose(QObject *, TCloseAction &) {
    // What was typed and not saved is dropped, as closing the permission window drops its
    // unsaved flags; the file is let go until the window opens again.
    editing_ = false;
    adding_ = false;
    Model->SetList(nullptr);
    store_.reset();
    shown_ = PersonRecord();
    photo_.clear();
    ShowRecord(shown_);
    SetEditing(false);
}

const QVector<DictionaryEntry> &TPersonnelForm::EntriesOf(const QString &dictionary) const {
    static const QVector<DictionaryEntry> none;
    const auto found = dictionaries_.constFind(dictionary);
    return found == dictionaries_.constEnd() ? none : *found;
}

void TPersonnelForm::LoadDictionaries() {
    dictionaries_.clear();
    DictionaryStore &store = store_->Dictionaries();
    QVector<DictionaryEntry> all;
    const auto load = [&](const QString &name) {
        if (name.isEmpty() || dictionaries_.contains(name))
            return;
        const QVector<DictionaryEntry> entries = store.Entries(name);
        dictionaries_.insert(name, entries);
        all += entries;
    };
    for (const QVector<PersonColumn> *columns :
         {&PersonColumns(), &EducationColumns(), &ResumeColumns(), &FamilyColumns()})
        for (const PersonColumn &column : *columns)
            if (column.kind == PersonColumnKind::Code)
                load(column.dictionary);
    codes_ = KnownCodes(all);
    for (int column = 0; column < person::ColumnCount; ++column)
        if (auto *combo = qobject_cast<TCodeComboBox *>(Fields[column]))
            combo->SetEntries(EntriesOf(PersonColumns()[column].dictionary));

    const auto names = [this](const QString &dictionary) {
        QHash<QString, QString> byCode;
        for (const DictionaryEntry &entry : EntriesOf(dictionary))
            byCode.insert(entry.code, entry.name);
        return byCode;
    };
    Model->SetNames(names(dictionary::Sex), names(dictionary::Department),
                    names(dictionary::PersonStatus));
    FillDepartments();
}

void TPersonnelForm::FillDepartments() {
    const QSignalBlocker quiet(DepartmentTree);
    DepartmentTree->clear();
    auto *all = new QTreeWidgetItem(DepartmentTree, {kAllDepartments});
    QHash<QString, QTreeWidgetItem *> items;
    const QVector<DictionaryEntry> &entries = EntriesOf(dictionary::Department);
    for (const DictionaryEntry &entry : entries) {
        auto *item = new QTreeWidgetItem({entry.name});
        item->setData(0, Qt::UserRole, entry.code);
        items.insert(entry.code, item);
    }
    for (const DictionaryEntry &entry : entries) {
        QTreeWidgetItem *item = items.value(entry.code);
        QTreeWidgetItem *parent = items.value(entry.parentCode, all);
        // A parent that names itself or a child of its own would hang the tree.
        if (parent == item)
            parent = all;
        parent->addChild(item);
    }
    DepartmentTree->expandAll();
    DepartmentTree->setCurrentItem(all);
}

QStringList TPersonnelForm::ChosenDepartments() const {
    QTreeWidgetItem *chosen = DepartmentTree->currentItem();
    if (!chosen || chosen->data(0, Qt::UserRole).toString().isEmpty())
        return {};
    QStringList codes;
    QVector<QTreeWidgetItem *> pending = {chosen};
    while (!pending.isEmpty()) {
        QTreeWidgetItem *item = pending.takeLast();
        codes << item->data(0, Qt::UserRole).toString();
        for (int child = 0; child < item->childCount(); ++child)
            pending << item->child(child);
    }
    return codes;
}

void TPersonnelForm::Query(const QString &fileNo) {
    if (!store_)
        return;
    PersonListFilter filter;
    filter.search = SearchEdit->text().trimmed();
    filter.departments = ChosenDepartments();
    filter.everyStatus = ShowAllCheck->isChecked();
    Model->SetList(store_->List(filter));
    CountLabel->setText(QStringLiteral("共 %1 人").arg(Model->rowCount()));
    int row = Model->RowOf(fileNo);
    if (row < 0 && Model->rowCount() > 0)
        row = 0;
    if (row >= 0)
        PersonGrid->setCurrentIndex(Model->index(row, 0));
    else
        ShowCurrentPerson();
}

QString TPersonnelForm::CurrentFileNo() const {
    const QModelIndex current = PersonGrid->currentIndex();
    return current.isValid() ? Model->FileNoAt(current.row()) : QString();
}

void TPersonnelForm::ShowCurrentPerson() {
    if (editing_ || !store_)
        return;
    const QString fileNo = CurrentFileNo();
    std::optional<PersonRecord> record;
    if (!fileNo.isEmpty())
        record = store_->Read(fileNo);
    shown_ = record ? *record : PersonRecord();
    ShowRecord(shown_);
    SetEditing(false);
}

void TPersonnelForm::SearchButtonClick(QObject *) {
    Query();
}

void TPersonnelForm::ShowRecord(const PersonRecord &record) {
    const QVector<PersonColumn> &columns = PersonColumns();
    for (int column = 0; column < person::ColumnCount; ++column) {
        QWidget *field = Fields[column];
        const QString value = record.value(person::Column(column));
        if (auto *combo = qobject_cast<TCodeComboBox *>(field))
            combo->SetCode(value);
        else if (auto *text = qobject_cast<QPlainTextEdit *>(field))
            text->setPlainText(value);
        else if (auto *edit = qobject_cast<QLineEdit *>(field)) {
            edit->setText(columns[column].kind == PersonColumnKind::Date ? ShownDate(value)
                                                                         : value);
            edit->setCursorPosition(0); // a text wider than its box shows from its start
        }
    }
    const QTableWidget *tables[] = {EducationTable, ResumeTable, FamilyTable};
    PersonRecord copy = record;
    for (int table = 0; table < 3; ++table) {
        auto *grid = const_cast<QTableWidget *>(tables[table]);
        const QVector<PersonColumn> &rowColumns = ColumnsOf(table);
        const QVector<QStringList> &rows = *RowsOf(copy, table);
        grid->setRowCount(0);
        grid->setRowCount(rows.size());
        for (int row = 0; row < rows.size(); ++row)
            for (int column = 0; column < rowColumns.size(); ++column) {
                const QString value = rows[row].value(column);
                const PersonColumn &description = rowColumns[column];
                QString shown = value;
                if (description.kind == PersonColumnKind::Date)
                    shown = ShownDate(value);
                else if (description.kind == PersonColumnKind::Code)
                    shown = CodeName(EntriesOf(description.dictionary), value);
                grid->setItem(row, column, new QTableWidgetItem(shown));
            }
    }
    photo_ = record.photo;
    ShowPhoto(photo_);
    answeredFor_.clear();
}

PersonRecord TPersonnelForm::TypedRecord() const {
    PersonRecord record;
    for (int column = 0; column < person::ColumnCount; ++column) {
        QWidget *field = Fields[column];
        QString value;
        if (auto *combo = qobject_cast<TCodeComboBox *>(field))
            value = combo->Code();
        else if (auto *text = qobject_cast<QPlainTextEdit *>(field))
            value = text->toPlainText();
        else if (auto *edit = qobject_cast<QLineEdit *>(field))
            value = edit->text();
        record.set(person::Column(column), value);
    }
    const QTableWidget *tables[] = {EducationTable, ResumeTable, FamilyTable};
    for (int table = 0; table < 3; ++table) {
        const QVector<PersonColumn> &rowColumns = ColumnsOf(table);
        QVector<QStringList> &rows = *RowsOf(record, table);
        for (int row = 0; row < tables[table]->rowCount(); ++row) {
            QStringList values;
            for (int column = 0; column < rowColumns.size(); ++column) {
                const QTableWidgetItem *item = tables[table]->item(row, column);
                QString value = item ? item->text() : QString();
                const PersonColumn &description = rowColumns[column];
                if (description.kind == PersonColumnKind::Code) {
                    const QVector<DictionaryEntry> &entries = EntriesOf(description.dictionary);
                    const int entry = FindEntry(entries, value);
                    if (entry >= 0)
                        value = entries[entry].code;
                }
                values << value;
            }
            rows.append(values);
        }
    }
    record.photo = photo_;
    record.version = shown_.version;
    return record;
}

void TPersonnelForm::ShowPhoto(const QByteArray &bytes) {
    if (bytes.isEmpty()) {
        PhotoLabel->setPixmap(QPixmap());
        PhotoLabel->setText(QStringLiteral("无照片"));
        return;
    }
    const QImage image = StoredPhotoImage(bytes);
    if (image.isNull()) {
        // Kept as stored: a save does not drop it, and 照片… can replace it.
        PhotoLabel->setPixmap(QPixmap());
        PhotoLabel->setText(QStringLiteral("照片无法显示"));
        return;
    }
    PhotoLabel->setPixmap(QPixmap::fromImage(image.scaled(
        PhotoLabel->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TPersonnelForm::SetEditing(bool editing) {
    editing_ = editing;
    if (!editing)
        adding_ = false;
    for (QWidget *field : Fields) {
        if (auto *edit = qobject_cast<QLineEdit *>(field))
            edit->setReadOnly(!editing);
        else if (auto *text = qobject_cast<QPlainTextEdit *>(field))
            text->setReadOnly(!editing);
        else if (field)
            field->setEnabled(editing);
    }
    for (QTableWidget *table : {EducationTable, ResumeTable, FamilyTable})
        table->setEditTriggers(editing ? QAbstractItemView::AllEditTriggers
                                       : QAbstractItemView::NoEditTriggers);
    for (QPushButton *button : RowButtons)
        button->setEnabled(editing);
    // While a record is being changed the list stays where it is.
    for (QWidget *control : std::initializer_list<QWidget *>{SearchEdit, SearchButton, ShowAllCheck,
                                                             DepartmentTree, PersonGrid})
        control->setEnabled(!editing);
    const bool someone = shown_.version != 0;
    AddButton->setEnabled(!editing);
    ChangeButton->setEnabled(!editing && someone);
    DeleteButton->setEnabled(!editing && someone);
    SaveButton->setEnabled(editing);
    CancelButton->setEnabled(editing);
    PhotoButton->setEnabled(editing);
}

bool TPersonnelForm::StillPermitted() {
    if (Form2 && Form2->MayUsePersonnelFile())
        return true;
    Application->ShowMessage(RightLost);
    Close();
    return false;
}

void TPersonnelForm::AddButtonClick(QObject *) {
    if (!store_ || !StillPermitted())
        return;
    PersonRecord blank;
    blank.set(person::PersonStatus, dictionary::AtWorkCode); // new people are at work
    shown_ = PersonRecord();
    ShowRecord(blank);
    SetEditing(true);
    adding_ = true;
    RecordTabs->setCurrentIndex(0);
    FileNoEdit->setFocus();
}

void TPersonnelForm::ChangeButtonClick(QObject *) {
    if (!store_ || !StillPermitted())
        return;
    if (shown_.version == 0) {
        Application->ShowMessage(NoPerson);
        return;
    }
    SetEditing(true);
    NameEdit->setFocus();
}

void TPersonnelForm::DeleteButtonClick(QObject *) {
    if (!store_ || !StillPermitted())
        return;
    const QString fileNo = shown_.value(person::FileNo);
    if (shown_.version == 0 || fileNo.isEmpty()) {
        Application->ShowMessage(NoPerson);
        return;
    }
    if (!Application->Ask(
            QStringLiteral("确认"),
            QStringLiteral("删除档案 %1（%2）吗?").arg(fileNo, shown_.value(person::Name))))
        return;
    try {
        store_->Remove(fileNo, shown_.version);
    } catch (const EPersonnelRefused &refused) {
        Application->ShowMessage(refused.Message());
    }
    Query(CurrentFileNo() == fileNo ? QString() : CurrentFileNo());
}

void TPersonnelForm::FocusRefused(const QString &table, int row, int column) {
    if (table == personnel::PeopleTable) {
        RecordTabs->setCurrentIndex(0);
        if (QWidget *field = Fields.value(column))
            field->setFocus();
        return;
    }
    const QString tables[] = {personnel::EducationTable, personnel::ResumeTable,
                              personnel::FamilyTable};
    QTableWidget *grids[] = {EducationTable, ResumeTable, FamilyTable};
    for (int i = 0; i < 3; ++i)
        if (tables[i] == table) {
            RecordTabs->setCurrentIndex(i + 1);
            grids[i]->setCurrentCell(row, column);
            grids[i]->setFocus();
        }
}

void TPersonnelForm::SaveButtonClick(QObject *) {
    if (!store_ || !editing_ || !StillPermitted())
        return;
    PersonRecord record = TypedRecord();
    // The boxes keep what was typed whatever the answer: a refusal says why, and the
    // operator corrects it and saves again.
    if (const std::optional<ValueRefusal> refused =
            PreparePersonRecord(record, codes_, adding_ ? nullptr : &shown_)) {
        FocusRefused(refused->table, refused->row, refused->column);
        Application->ShowMessage(refused->message);
        return;
    }
    try {
        if (adding_)
            store_->Insert(record);
        else
            store_->Update(shown_.value(person::FileNo), record);
    } catch (const EPersonnelRefused &refused) {
        Application->ShowMessage(refused.Message());
        return;
    }
    shown_ = record;
    SetEditing(false);
    const QString fileNo = record.value(person::FileNo);
    Query(fileNo);
    // Someone the list does not show (another department, not at work) stays in view.
    if (CurrentFileNo().compare(fileNo, Qt::CaseInsensitive) != 0) {
        shown_ = record;
        ShowRecord(shown_);
        SetEditing(false);
    }
}

void TPersonnelForm::CancelButtonClick(QObject *) {
    editing_ = false;
    adding_ = false;
    ShowCurrentPerson();
}

void TPersonnelForm::PhotoButtonClick(QObject *) {
    if (!editing_)
        return;
    const QString path =
        ChoosePhoto ? ChoosePhoto(this)
                    : QFileDialog::getOpenFileName(this, QStringLiteral("照片"), QString(),
                                                   QStringLiteral("照片 (*.jpg *.jpeg *.png)"));
    if (path.isEmpty())
        return;
    const PreparedPhoto photo = PreparePhoto(path);
    if (!photo.refusal.isEmpty()) {
        Application->ShowMessage(photo.refusal);
        return;
    }
    photo_ = photo.bytes;
    ShowPhoto(photo_);
}

void TPersonnelForm::CitizenNumberLeft() {
    // The question box takes the focus from the box, which leaves it once more.
    if (!editing_ || checkingCitizenNumber_)
        return;
    const std::optional<QString> number = StoredCitizenNumber(CitizenNumberEdit->text());
    if (!number || number->isEmpty())
        return; // a wrong number is refused at 保存
    checkingCitizenNumber_ = true;
    const auto done = qScopeGuard([this] { checkingCitizenNumber_ = false; });
    CitizenNumberEdit->setText(*number); // 15 digits shown as the 18 stored
    PersonRecord record;
    record.set(person::CitizenNumber, *number);
    const std::optional<QString> birth = StoredDateFromTyped(BirthDateEdit->text());
    record.set(person::BirthDate, birth ? *birth : BirthDateEdit->text());
    record.set(person::Sex, SexCombo->Code());
    // Asked once for a number: leaving the box again without changing it keeps the answer.
    const bool disagree = !DisagreeingWithCitizenNumber(record).isEmpty();
    const bool overwrite =
        disagree && answeredFor_ != *number && Application->Ask(QStringLiteral("确认"), Mismatch);
    if (disagree)
        answeredFor_ = *number;
    TakeFromCitizenNumber(record, overwrite);
    BirthDateEdit->setText(ShownDate(record.value(person::BirthDate)));
    SexCombo->SetCode(record.value(person::Sex));
}

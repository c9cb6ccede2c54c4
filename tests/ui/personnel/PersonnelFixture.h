#pragma once
// The personnel windows' tests: the program's shell, a data directory with its operators
// and, when a test asks, the personnel file made as `renshi-admin init` makes it, holding
// the shipped dictionaries, a few departments and the people a test gives.

#include "ShellFixture.h"

#include "DictionaryForm.h"
#include "NamePinyin.h"
#include "PersonnelFiles.h"
#include "PersonnelForm.h"
#include "PersonnelStore.h"
#include "ShippedDictionaries.h"

inline const QString kAdminPassword = QStringLiteral("pw-admin-7");

// A1 may do everything; B1 has no 人事档案 and no 系统维护.
inline void AddOperators(TempDataDir &data) {
    data.AddIdentity("A1", "系统管理员");
    data.AddIdentity("B1", "操作员");
    data.AddPermission("A1", {"True", "True", "True", "True", "True", "True"});
    data.AddPermission("B1", {"False", "True", "True", "False", "True", "True"});
    data.AddOperator("admin", kAdminPassword, "李明", "A1", "系统管理员");
    data.AddOperator("clerk", "pw-clerk-7", "王芳", "B1", "操作员");
}

inline DictionaryEntry Department(const QString &code, const QString &name,
                                  const QString &parent = {}) {
    DictionaryEntry entry;
    entry.dictionary = dictionary::Department;
    entry.code = code;
    entry.name = name;
    entry.initials = PinyinOfText(name).initials;
    entry.parentCode = parent;
    entry.source = dictionary::OwnSource;
    return entry;
}

// 办公室 (01), 人事处 (02) with 人事一科 (0201) below it, and 后勤处 (03), which nobody is in.
inline QVector<DictionaryEntry> Departments() {
    return {Department("01", "办公室"), Department("02", "人事处"),
            Department("0201", "人事一科", "02"), Department("03", "后勤处")};
}

inline PersonRecord Person(const QString &fileNo, const QString &name, const QString &department,
                           const QString &status = dictionary::AtWorkCode,
                           const QString &citizenNumber = {}) {
    PersonRecord record;
    record.set(person::FileNo, fileNo);
    record.set(person::Name, name);
    const NamePinyin pinyin = PinyinOfName(name);
    record.set(person::NamePinyin, pinyin.syllables);
    record.set(person::PinyinInitials, pinyin.initials);
    record.set(person::Department, department);
    record.set(person::PersonStatus, status);
    record.set(person::CitizenNumber, citizenNumber);
    return record;
}

inline void MakePersonnelFile(TempDataDir &data, const QVector<PersonRecord> &people = {}) {
    CreatePersonnelFiles(data.Path());
    QVector<DictionaryEntry> entries;
    for (const ShippedDictionary &shipped : ShippedDictionaries())
        entries += shipped.entries;
    entries += Departments();
    LoadDictionaryEntries(data.Path(), entries);
    if (!people.isEmpty())
        LoadPeople(data.Path(), people);
}

// Another workstation on the same data directory, signed in as admin.
inline std::unique_ptr<PersonnelStore> OtherDesk(TempDataDir &data) {
    return OpenPersonnelStore(data.Path(), QStringLiteral("admin"));
}

// One column of a grid's model, top to bottom.
inline QStringList ModelColumn(const QAbstractItemModel *model, int column) {
    QStringList cells;
    for (int r = 0; r < model->rowCount(); ++r)
        cells << model->index(r, column).data().toString();
    return cells;
}

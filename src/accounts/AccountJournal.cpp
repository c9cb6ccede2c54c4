#include "AccountJournal.h"

#include "Schema.h"

namespace AccountJournal {

namespace {
QString Identity(const QString &levelNo, const QString &levelName) {
    return levelNo + QLatin1Char(' ') + levelName;
}
} // namespace

const QStringList &OperatorFields() {
    static const QStringList fields{Col::Name, QStringLiteral("身份")};
    return fields;
}

QStringList OperatorValues(const AccountBook::OperatorRow &row) {
    return {row.name, Identity(row.levelNo, row.levelName)};
}

QStringList OperatorValues(TTable &people) {
    return {people.FieldByName(Col::Name).AsString(),
            Identity(people.FieldByName(Col::LevelNo).AsString(),
                     people.FieldByName(Col::LevelName).AsString())};
}

QString RecordIfPossible(TTable &people, const JournalEntry &entry) {
    try {
        people.Record(entry);
        return QString();
    } catch (const EDatabaseError &error) {
        return error.Message();
    }
}

} // namespace AccountJournal

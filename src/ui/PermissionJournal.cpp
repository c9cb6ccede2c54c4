#include "PermissionJournal.h"

#include "Schema.h"

namespace {
const QString kIdentity = QStringLiteral("身份");
constexpr int kFlags = 6; // after "权限编号", in table order

// The value of the column named `name` (letter case ignored) among `values`; empty when
// the table has no such column.
QString ValueOf(const TableChange &change, const QStringList &values, const QString &name) {
    for (int i = 0; i < change.columns.size(); ++i) {
        if (change.columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return values.value(i);
    }
    return QString();
}

// The values that hold, after the change or, for a deletion, before it.
const QStringList &Shown(const TableChange &change) {
    return change.kind == TableChange::Kind::Deleted ? change.before : change.after;
}

QStringList OperatorValues(const TableChange &change, const QStringList &values) {
    return {ValueOf(change, values, Col::Name), ValueOf(change, values, Col::LevelNo) +
                                                    QLatin1Char(' ') +
                                                    ValueOf(change, values, Col::LevelName)};
}
} // namespace

JournalRule PermissionRowRule() {
    return [](const TableChange &change) -> std::optional<JournalEntry> {
        // The flags by position, as the main window reads them.
        return JournalEntry{
            {},
            JournalEvent::PermissionsChanged,
            ValueOf(change, Shown(change), Col::PermissionNo),
            PermissionChangeDetails(change.before.mid(1, kFlags), change.after.mid(1, kFlags))};
    };
}

JournalRule IdentityRule() {
    return [](const TableChange &change) -> std::optional<JournalEntry> {
        const QString number = ValueOf(change, Shown(change), Col::IdentityNo);
        switch (change.kind) {
        case TableChange::Kind::Inserted:
            return JournalEntry{
                {},
                JournalEvent::IdentityAdded,
                number,
                FieldPairDetails({Col::IdentityName},
                                 {ValueOf(change, change.after, Col::IdentityName)})};
        case TableChange::Kind::Deleted:
            return JournalEntry{
                {},
                JournalEvent::IdentityDeleted,
                number,
                FieldPairDetails({Col::IdentityName},
                                 {ValueOf(change, change.before, Col::IdentityName)})};
        case TableChange::Kind::Updated:
            break;
        }
        const QStringList names{Col::IdentityNo, Col::IdentityName};
        return JournalEntry{{},
                            JournalEvent::IdentityChanged,
                            number,
                            FieldChangeDetails(names,
                                               {ValueOf(change, change.before, Col::IdentityNo),
                                                ValueOf(change, change.before, Col::IdentityName)},
                                               {ValueOf(change, change.after, Col::IdentityNo),
                                                ValueOf(change, change.after, Col::IdentityName)})};
    };
}

JournalRule OperatorRowRule() {
    return [](const TableChange &change) -> std::optional<JournalEntry> {
        const QStringList fields{Col::Name, kIdentity};
        const QString number = ValueOf(change, Shown(change), Col::JobNo);
        switch (change.kind) {
        case TableChange::Kind::Inserted:
            return JournalEntry{{},
                                JournalEvent::OperatorAdded,
                                number,
                                FieldPairDetails(fields, OperatorValues(change, change.after))};
        case TableChange::Kind::Deleted:
            return JournalEntry{{},
                                JournalEvent::OperatorDeleted,
                                number,
                                FieldPairDetails(fields, OperatorValues(change, change.before))};
        case TableChange::Kind::Updated:
            break;
        }
        return JournalEntry{{},
                            JournalEvent::OperatorChanged,
                            number,
                            FieldChangeDetails(fields, OperatorValues(change, change.before),
                                               OperatorValues(change, change.after))};
    };
}

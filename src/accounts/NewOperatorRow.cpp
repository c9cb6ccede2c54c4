#include "NewOperatorRow.h"

#include "AccountJournal.h"
#include "Exceptions.h"
#include "OperatorValues.h"
#include "Schema.h"

void RefuseUnlessNewOperator(TTable &people, const AccountBook::OperatorRow &row) {
    if (row.jobNo.trimmed().isEmpty())
        throw AccountRefusal(kEmptyJobNo);
    RefuseUnlessFits(people, Col::JobNo, QStringLiteral("工号"), row.jobNo);
    RefuseUnlessFits(people, row);
    if (people.Locate(Col::JobNo, row.jobNo, loCaseInsensitive))
        throw AccountRefusal(kOperatorExists);
}

void AppendOperator(TTable &people, const AccountBook::OperatorRow &row,
                    const std::function<void()> &storePassword) {
    people.Append();
    people.FieldByName(Col::JobNo).SetAsString(row.jobNo);
    people.FieldByName(Col::Name).SetAsString(row.name);
    people.FieldByName(Col::LevelNo).SetAsString(row.levelNo);
    people.FieldByName(Col::LevelName).SetAsString(row.levelName);
    storePassword();
    people.Post();
    people.Record(
        {{},
         JournalEvent::OperatorAdded,
         row.jobNo,
         FieldPairDetails(AccountJournal::OperatorFields(), AccountJournal::OperatorValues(row))});
}

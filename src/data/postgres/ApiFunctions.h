#pragma once

#ifndef RENSHI_DATA_INTERNALS
#error "src/data/postgres/ is private to renshi_data: include the headers at src/data's root"
#endif

#include <QByteArray>
#include <QString>

// The functions a workstation may call in the functions' schema (the tables schema's name
// + "_api"), each with its argument types: the one list that the grants (made by
// renshi_maintenance from the server's SQL files) and the desks' calls are made from.
namespace postgres {

struct ApiFunction {
    const char *name;
    const char *arguments; // the argument types, as a grant names them
};

namespace api {
inline constexpr ApiFunction JobNumberExists{"job_number_exists", "text"};
inline constexpr ApiFunction SignIn{"sign_in", "text, text"};
inline constexpr ApiFunction SignInAt{"sign_in_at", "text, text, text"};
inline constexpr ApiFunction SignInAs{"sign_in_as", "text, text, text, text"};
inline constexpr ApiFunction CheckPassword{"check_password", "bytea, text"};
inline constexpr ApiFunction ChangePassword{"change_password", "bytea, text, text"};
inline constexpr ApiFunction AddOperator{"add_operator", "bytea, text, text, text, text, text"};
inline constexpr ApiFunction UpdateOperator{"update_operator", "bytea, text, text, text, text"};
inline constexpr ApiFunction ResetPassword{"reset_password", "bytea, text, text"};
inline constexpr ApiFunction UnlockOperator{"unlock_operator", "bytea, text"};
inline constexpr ApiFunction DeleteOperator{"delete_operator", "bytea, text"};
inline constexpr ApiFunction SignOut{"sign_out", "bytea"};
inline constexpr ApiFunction TableColumns{"table_columns", "text"};
inline constexpr ApiFunction TableBounds{"table_bounds", "bytea, text"};
inline constexpr ApiFunction WriteCount{"write_count", "bytea, text"};
inline constexpr ApiFunction RowNumbers{"row_numbers", "bytea, text"};
inline constexpr ApiFunction ReadRows{"read_rows", "bytea, text, bigint, bigint"};
inline constexpr ApiFunction ReadRow{"read_row", "bytea, text, bigint, integer"};
inline constexpr ApiFunction LocateRow{"locate_row", "bytea, text, text, text, text"};
inline constexpr ApiFunction FindRow{"find_row", "bytea, text, text, text, text"};
inline constexpr ApiFunction InsertRow{"insert_row", "bytea, text, text[], text[]"};
inline constexpr ApiFunction UpdateRow{"update_row", "bytea, text, bigint, text[], text[]"};
inline constexpr ApiFunction DeleteRow{"delete_row", "bytea, text, bigint"};
inline constexpr ApiFunction LockForWrite{"lock_for_write", "bytea, text"};
inline constexpr ApiFunction JournalExists{"journal_exists", ""};
inline constexpr ApiFunction JournalCount{"journal_count",
                                          "bytea, text, text, timestamptz, timestamptz"};
inline constexpr ApiFunction JournalRows{
    "journal_rows",
    "bytea, text, text, timestamptz, timestamptz, bigint, bigint, bigint, integer, boolean"};
} // namespace api

inline constexpr ApiFunction kApiFunctions[] = {
    api::JobNumberExists, api::SignIn,         api::SignInAt,       api::SignInAs,
    api::CheckPassword,   api::ChangePassword, api::AddOperator,    api::UpdateOperator,
    api::ResetPassword,   api::UnlockOperator, api::DeleteOperator, api::SignOut,
    api::TableColumns,    api::TableBounds,    api::WriteCount,     api::RowNumbers,
    api::ReadRows,        api::ReadRow,        api::LocateRow,      api::FindRow,
    api::InsertRow,       api::UpdateRow,      api::DeleteRow,      api::LockForWrite,
    api::JournalExists,   api::JournalCount,   api::JournalRows,
};

QString DefaultOwnerRole();       // "renshi_owner"
QString DefaultWorkstationRole(); // "renshi_workstation"
// The schema of the functions a workstation may call: `tablesSchema` + "_api".
QString ApiSchemaOf(const QString &tablesSchema);

// "name(argument types)", as a grant or to_regprocedure names it; `schema` quoted already,
// or empty for the name alone.
QByteArray SignatureOf(const ApiFunction &function, const QByteArray &schema = {});
// "schema.name($1, $2, …)": the call with each argument a parameter, from `first` on.
QByteArray CallOf(const ApiFunction &function, const QByteArray &schema, int first = 1);

} // namespace postgres

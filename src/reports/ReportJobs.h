#pragma once

#include <QString>
#include <QVector>
#include <optional>

#include "Printing.h"
#include "RegistrationForm.h"
#include "Roster.h"

namespace reports {

// The reports of people, by the names the menu and the admin tool's commands give them.
enum class PeopleReport { RegistrationForm, ResumeSheet, Roster };

// "人员登记表", "人员简历表", "人事花名册"; none for another name.
std::optional<PeopleReport> PeopleReportNamed(const QString &name);
QString PeopleReportName(PeopleReport report);

// What a report of people needs besides them.
struct ReportInputs {
    FormContext form;     // the forms: the names of codes, 填表人, the date
    RosterOptions roster; // the roster: its columns, paper, title and unit
};

// The job that prints or saves `report` of `people`, one form or sheet each for the
// forms, one table for the roster: the one way the windows and the admin tool draw them.
// `people` must outlive the job.
PrintJob PeopleReportJob(PeopleReport report, const QVector<PersonRecord> &people,
                         const ReportInputs &inputs);

} // namespace reports

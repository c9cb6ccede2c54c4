#include "ReportJobs.h"

#include "ResumeSheet.h"

namespace reports {

std::optional<PeopleReport> PeopleReportNamed(const QString &name) {
    for (PeopleReport report :
         {PeopleReport::RegistrationForm, PeopleReport::ResumeSheet, PeopleReport::Roster})
        if (PeopleReportName(report) == name)
            return report;
    return std::nullopt;
}

QString PeopleReportName(PeopleReport report) {
    switch (report) {
    case PeopleReport::RegistrationForm:
        return QStringLiteral("人员登记表");
    case PeopleReport::ResumeSheet:
        return QStringLiteral("人员简历表");
    case PeopleReport::Roster:
        return QStringLiteral("人事花名册");
    }
    return {};
}

PrintJob PeopleReportJob(PeopleReport report, const QVector<PersonRecord> &people,
                         const ReportInputs &inputs) {
    PrintJob job;
    job.title = PeopleReportName(report);
    switch (report) {
    case PeopleReport::RegistrationForm:
        job.draw = [&people, form = inputs.form](Canvas &canvas) {
            for (const PersonRecord &person : people)
                if (!DrawRegistrationForm(canvas, person, form))
                    return false;
            return true;
        };
        break;
    case PeopleReport::ResumeSheet:
        job.draw = [&people, names = inputs.form.names](Canvas &canvas) {
            for (const PersonRecord &person : people)
                if (!DrawResumeSheet(canvas, person, names))
                    return false;
            return true;
        };
        break;
    case PeopleReport::Roster:
        job.paper = inputs.roster.paper;
        if (!inputs.roster.title.isEmpty())
            job.title = inputs.roster.title;
        job.draw = [&people, options = inputs.roster](Canvas &canvas) {
            return DrawRoster(canvas, people, options);
        };
        break;
    }
    return job;
}

} // namespace reports

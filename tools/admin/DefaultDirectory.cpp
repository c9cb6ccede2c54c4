#include "DefaultDirectory.h"

#include "DataDirectory.h"
#include "DataDirectoryAccess.h"
#include "Errors.h"

#include <QCoreApplication>
#include <QDir>

namespace admin {

QString DefaultDirectory() {
    const QString directory = DataDirectoryOfProgramIn(QCoreApplication::applicationDirPath());
    if (!IsInstalledProgram())
        return directory;
    const QString problem = SystemDataDirectoryProblem(QDir::cleanPath(directory));
    if (!problem.isEmpty())
        throw ToolError(problem);
    return directory;
}

} // namespace admin

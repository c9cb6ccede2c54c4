#pragma once

#include <QString>
#include <functional>

class QWidget;

// "数据备份" of the main window: asks for a folder with the toolkit's own folder dialog,
// backs the data directory's tables up into it with a progress dialog whose "取消" stops the
// backup (nothing of it is left), and says where the backup is, or why there is none. A
// desk that reaches the server only through its functions may not read the password
// hashes: it writes nothing and names the administrator's command instead.
namespace DataBackup {

// Asks for the folder the backup goes into, over `parent`; empty when none was chosen.
// Tests put a chooser of their own here.
using FolderChooser = QString (*)(QWidget *parent);
extern FolderChooser ChooseFolder;

// The toolkit's folder dialog (not the desktop's), in the program's language.
QString AskForFolder(QWidget *parent);

// Runs 数据备份 on the tables of `directory`; `stillAllowed` is asked again once the folder
// is chosen (the right of 系统维护 may have gone meanwhile). Errors are thrown, for the
// caller's guard to show.
void Run(QWidget *parent, const QString &directory, const std::function<bool()> &stillAllowed);

// The information box's text once the backup is done.
QString DoneText(const QString &folder);

} // namespace DataBackup

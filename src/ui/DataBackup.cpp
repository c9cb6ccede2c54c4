#include "DataBackup.h"

#include "Application.h"
#include "Backup.h"
#include "DataStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <cerrno>
#include <cstring>

namespace DataBackup {

namespace {
// How often the progress dialog's events are handled while the backup runs, so that
// "取消" is seen at once and the dialog paints.
constexpr qint64 kEventsEveryMs = 50;
} // namespace

FolderChooser ChooseFolder = AskForFolder;

QString AskForFolder(QWidget *parent) {
    QFileDialog dialog(parent, QStringLiteral("选择存放备份的文件夹"), QDir::homePath());
    dialog.setObjectName(QStringLiteral("BackupFolderDialog"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

QString DoneText(const QString &folder) {
    return QStringLiteral("备份已完成：") + QDir::toNativeSeparators(folder);
}

void Run(QWidget *parent, const QString &directory, const std::function<bool()> &stillAllowed) {
    const std::unique_ptr<DataStore> store = OpenDataStore(directory);
    if (store->NeedsSignIn()) {
        Application->ShowMessage(BackupNeedsOwnerRole());
        return;
    }
    const QString folder = ChooseFolder(parent);
    if (folder.isEmpty() || !stillAllowed())
        return;

    QProgressDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("BackupProgress"));
    dialog.setWindowTitle(QStringLiteral("数据备份"));
    auto *label =
        new QLabel(QStringLiteral("正在备份到 %1 …").arg(QDir::toNativeSeparators(folder)));
    label->setObjectName(QStringLiteral("BackupLabel"));
    dialog.setLabel(label);
    auto *bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("BackupBar"));
    dialog.setBar(bar);
    auto *cancel = new QPushButton(QStringLiteral("取消"));
    cancel->setObjectName(QStringLiteral("BackupCancel"));
    dialog.setCancelButton(cancel);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setMinimumDuration(0);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setRange(0, 1);
    dialog.setValue(0);

    QElapsedTimer sinceEvents;
    const auto progress = [&](qint64 done, qint64 total) {
        if (dialog.maximum() != total)
            dialog.setMaximum(int(total));
        dialog.setValue(int(done));
        if (!sinceEvents.isValid() || sinceEvents.elapsed() >= kEventsEveryMs) {
            QCoreApplication::processEvents();
            sinceEvents.restart();
        }
        return !dialog.wasCanceled();
    };
    BackupDone done;
    try {
        done = BackUpTables(*store, folder, progress);
    } catch (const EBackupCancelled &) {
        return; // the operator's own choice, and nothing is left to tell of
    } catch (const EDatabaseError &e) {
        // The system's own reason (a folder that may not be written, read-only) along.
        if (e.SystemError() == 0 || e.SystemError() == ENOSPC)
            throw;
        throw EDatabaseError(
            QStringLiteral("%1（%2）")
                .arg(e.Message(), QString::fromLocal8Bit(std::strerror(e.SystemError()))),
            e.SystemError());
    }
    dialog.hide();
    // A journal that could not take the record does not undo a backup that is whole.
    Application->ShowMessage(done.journalWarning.isEmpty()
                                 ? DoneText(done.folder)
                                 : DoneText(done.folder) + QLatin1Char('\n') +
                                       QStringLiteral("备份没有记入日志：") + done.journalWarning);
}

} // namespace DataBackup

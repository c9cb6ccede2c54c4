#pragma once

#include "Form.h"
#include "Journal.h"

#include <QPointer>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;
class TJournalModel;

// "数据浏览": the journal in a read-only grid, newest first, narrowed by operator, event
// and a range of days, and written out as a CSV file. The grid reads only the rows it
// shows, so a journal of any length opens at once. It opens only while the signed-in
// operator may enter 系统维护, which 查询 and 导出 read again.
class TJournalForm : public TForm {
    Q_OBJECT
public:
    TJournalForm();

    QLabel *Label1; // "数据浏览"
    QLabel *OperatorLabel;
    QLineEdit *OperatorEdit; // whole job number, letter case ignored; empty: everyone
    QLabel *EventLabel;
    QComboBox *EventCombo; // "（全部）" and the journal's events
    QLabel *SinceLabel;    // "从"
    QDateEdit *SinceEdit;
    QCheckBox *SinceOpen; // "不限": no first day
    QLabel *UntilLabel;   // "到"
    QDateEdit *UntilEdit;
    QCheckBox *UntilOpen; // "不限": no last day
    QPushButton *QueryButton;
    QTableView *Grid;   // the journal
    QLabel *CountLabel; // "共 N 条"
    QPushButton *ExportButton;
    QPushButton *CloseButton;
    TJournalModel *Model;

    static const QString NoJournal;     // the data directory has no journal yet
    static const QString AllEvents;     // the event box's first entry
    static const QString RightLost;     // 系统维护 taken away meanwhile
    static const QString DaysReversed;  // "从" after "到"
    static const QStringList &Events(); // the events the journal keeps, as the box lists them

    // Asks where 导出 writes (the toolkit's save dialog); an empty answer writes nothing.
    // Tests set it.
    static inline std::function<QString(QWidget *parent, const QString &suggested)> ChooseFile;

    // Opens the window on the data directory's journal with the filter cleared, or raises
    // it when it is open; says so and stays closed when the directory has no journal.
    void Open();
    // The filter as the boxes give it now.
    JournalFilter TypedFilter() const;

    void FormClose(QObject *Sender, TCloseAction &Action);
    void QueryButtonClick(QObject *Sender);
    void ExportButtonClick(QObject *Sender);

private:
    void CreateDesign();
    void ClearFilter();
    // Reads the rows `filter` lets through into the grid, from the newest.
    void Query(const JournalFilter &filter);
    // Whether the signed-in operator may still read the journal; says so and closes the
    // window when not.
    bool StillPermitted();

    JournalFilter applied_; // what the grid shows, and 导出 writes
};

// Made when first needed (FormWhenNeeded); the application owns it.
extern QPointer<TJournalForm> JournalForm;

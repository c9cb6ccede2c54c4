#pragma once
// 工号管理's tests: the personnel table in the layout a test names (with or without the
// account state), the signed-in administrator, and the operator dialog played inside its
// own modal loop.

#include "DBGrid.h"
#include "OperatorDialog.h"
#include "Operators.h"
#include "ShellFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

// The personnel table's five columns of every version, and the account state's columns
// when `withState`, whatever the default layout holds at the time.
inline TableDef PersonnelLayout(bool withState) {
    TableDef def{PersonnelTable().stem, {}, {Col::JobNo}};
    for (const QString &name : {Col::JobNo, Col::Password, Col::Name, Col::LevelNo, Col::LevelName})
        for (const ColumnDef &column : PersonnelTable().columns)
            if (column.name == name)
                def.columns.append(column);
    if (withState)
        def.columns += {{Col::MustChange, QStringLiteral("BOOLEAN")},
                        {Col::Failures, QStringLiteral("INTEGER")},
                        {Col::WaitUntil, QStringLiteral("VARCHAR(24)")},
                        {Col::LastSignIn, QStringLiteral("VARCHAR(24)")},
                        {Col::LastWorkstation, QStringLiteral("VARCHAR(64)")}};
    return def;
}

inline void UsePersonnelLayout(TempDataDir &data, bool withState) {
    data.RemoveTable(PersonnelTable());
    CreateTableFile(data.Path(), PersonnelLayout(withState));
}

// Clicks `button` and plays `steps` in the operator dialog it opens, inside the dialog's
// modal loop; a dialog the steps leave open is cancelled, so that a failing test does not
// hang. False when no dialog came up.
inline bool WithDialog(QPushButton *button, const std::function<void(TOperatorDialog *)> &steps) {
    bool ran = false;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        TOperatorDialog *dialog = OperatorDialog;
        if (ran || !dialog || !dialog->isVisible())
            return;
        ran = true;
        poll.stop();
        steps(dialog);
        if (dialog->isVisible())
            dialog->Button2->click();
    });
    poll.start();
    button->click();
    poll.stop();
    return ran;
}

// Fills the dialog's boxes and chooses the identity whose item starts with `identity`.
inline void Fill(TOperatorDialog *dialog, const QString &jobNo, const QString &name,
                 const QString &identity) {
    if (!dialog->Edit1->isReadOnly())
        dialog->Edit1->setText(jobNo);
    dialog->Edit2->setText(name);
    for (int i = 0; i < dialog->ComboBox1->count(); ++i)
        if (dialog->ComboBox1->itemText(i).startsWith(identity))
            dialog->ComboBox1->setCurrentIndex(i);
}

// The grid's rows as it shows them, one text per row with its cells joined by "|".
inline QStringList GridRows() {
    QStringList rows;
    QAbstractItemModel *model = OperatorsForm->DBGrid1->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// The job number of the grid's current row.
inline QString CurrentJobNo() {
    return OperatorsForm->Table1->FieldByName(Col::JobNo).AsString();
}

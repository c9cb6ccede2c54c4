#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <memory>

class PersonList;
struct PersonListRow;

// The people of a personnel-file list as a read-only model for a grid: 档案号, 姓名, 性别,
// 出生日期, 部门, 现任职务, 人员状态 and the citizen number masked. The list reads its
// rows in blocks as the view asks for them; coded columns show their names, and a code the
// dictionary no longer has shows as the code.
class TPersonListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        FileNo,
        Name,
        Sex,
        BirthDate,
        Department,
        CurrentPost,
        Status,
        CitizenNumber,
        ColumnCount
    };

    explicit TPersonListModel(QObject *parent = nullptr);
    ~TPersonListModel() override;

    // The rows of `list` from now on (none without one); asks it for its count at once.
    void SetList(std::unique_ptr<PersonList> list);
    // The names of the coded columns' codes: 性别, 部门 and 人员状态.
    void SetNames(QHash<QString, QString> sex, QHash<QString, QString> departments,
                  QHash<QString, QString> statuses);

    QString FileNoAt(int row) const;
    int RowOf(const QString &fileNo) const; // -1 when not listed

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    // A block could not be read: its cells show empty, and this is sent once control is
    // back in the event loop, for the first failure since SetList.
    void ReadFailed(const QString &message);

private:
    const PersonListRow *RowAt(int row) const;

    std::unique_ptr<PersonList> list_;
    int rows_ = 0;
    QHash<QString, QString> sex_, departments_, statuses_;
    mutable bool failed_ = false;
};

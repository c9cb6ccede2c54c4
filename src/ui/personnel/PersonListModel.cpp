#include "PersonListModel.h"

#include "Exceptions.h"
#include "PersonDates.h"
#include "PersonnelStore.h"

#include <QTimer>

namespace {
QString NameOf(const QHash<QString, QString> &names, const QString &code) {
    return names.value(code, code);
}
} // namespace

TPersonListModel::TPersonListModel(QObject *parent) : QAbstractTableModel(parent) {}

TPersonListModel::~TPersonListModel() = default;

void TPersonListModel::SetList(std::unique_ptr<PersonList> list) {
    beginResetModel();
    list_.reset();
    rows_ = 0;
    failed_ = false;
    try {
        if (list)
            rows_ = list->Count();
        list_ = std::move(list);
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

void TPersonListModel::SetNames(QHash<QString, QString> sex, QHash<QString, QString> departments,
                                QHash<QString, QString> statuses) {
    sex_ = std::move(sex);
    departments_ = std::move(departments);
    statuses_ = std::move(statuses);
    if (rows_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, ColumnCount - 1));
}

const PersonListRow *TPersonListModel::RowAt(int row) const {
    if (!list_ || row < 0 || row >= rows_)
        return nullptr;
    try {
        return list_->RowAt(row);
    } catch (const Exception &error) {
        if (!failed_) {
            failed_ = true;
            const QString message = error.Message();
            // The view may be painting: the box waits for the event loop.
            QTimer::singleShot(0, const_cast<TPersonListModel *>(this), [this, message] {
                emit const_cast<TPersonListModel *>(this)->ReadFailed(message);
            });
        }
        return nullptr;
    }
}

QString TPersonListModel::FileNoAt(int row) const {
    const PersonListRow *person = RowAt(row);
    return person ? person->fileNo : QString();
}

int TPersonListModel::RowOf(const QString &fileNo) const {
    if (!list_ || fileNo.isEmpty())
        return -1;
    return list_->PositionOf(fileNo);
}

int TPersonListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : rows_;
}

int TPersonListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TPersonListModel::data(const QModelIndex &index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const PersonListRow *person = RowAt(index.row());
    if (!person)
        return QString();
    switch (index.column()) {
    case FileNo:
        return person->fileNo;
    case Name:
        return person->name;
    case Sex:
        return NameOf(sex_, person->sex);
    case BirthDate:
        return ShownDate(person->birthDate);
    case Department:
        return NameOf(departments_, person->department);
    case CurrentPost:
        return person->currentPost;
    case Status:
        return NameOf(statuses_, person->status);
    case CitizenNumber:
        return MaskedCitizenNumber(person->citizenNumber);
    default:
        return {};
    }
}

QVariant TPersonListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return QString();
    static const QStringList titles = {QStringLiteral("档案号"),   QStringLiteral("姓名"),
                                       QStringLiteral("性别"),     QStringLiteral("出生日期"),
                                       QStringLiteral("部门"),     QStringLiteral("现任职务"),
                                       QStringLiteral("人员状态"), QStringLiteral("公民身份号码")};
    return titles.value(section);
}

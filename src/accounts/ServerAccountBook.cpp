#include "ServerAccountBook.h"

#include "Exceptions.h"

std::unique_ptr<AccountBook> ServerAccountBookAt(const QString &) {
    throw EDatabaseError(QStringLiteral("服务器上的工号管理尚不可用"));
}

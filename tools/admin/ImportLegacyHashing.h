#pragma once

#include <QString>
#include <QVector>
#include <atomic>
#include <functional>

namespace admin {

// Replaces each clear-text password of `passwords` by its Argon2id hash string, on every
// core at once; an empty one stays empty. Each clear text is wiped as soon as it is
// hashed. `hashed` counts the hashes done (for the progress line); `stop` set from
// outside ends the work early. Throws ToolError when hashing fails or was stopped.
void HashPasswords(QVector<QString> &passwords, std::atomic<qint64> &hashed,
                   const std::atomic<bool> &stop);

} // namespace admin

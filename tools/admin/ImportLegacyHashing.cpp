#include "ImportLegacyHashing.h"

#include "Errors.h"
#include "Exceptions.h"
#include "Password.h"
#include "Secret.h"

#include <mutex>
#include <thread>
#include <vector>

namespace admin {

void HashPasswords(QVector<QString> &passwords, std::atomic<qint64> &hashed,
                   const std::atomic<bool> &stop) {
    // Detach every string first: the threads then write only their own entries.
    for (QString &text : passwords)
        text.detach();
    std::atomic<qsizetype> next{0};
    std::mutex failureLock;
    QString failure;
    auto work = [&] {
        for (;;) {
            const qsizetype i = next.fetch_add(1);
            if (i >= passwords.size() || stop.load())
                return;
            QString &text = passwords[i];
            if (text.isEmpty())
                continue;
            try {
                QString hash = HashPassword(text);
                WipeString(text);
                text = std::move(hash);
                hashed.fetch_add(1);
            } catch (const Exception &e) {
                const std::lock_guard<std::mutex> guard(failureLock);
                failure = e.Message();
                next.store(passwords.size());
            }
        }
    };
    const unsigned cores = qMax(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < cores; ++i)
        threads.emplace_back(work);
    work();
    for (std::thread &thread : threads)
        thread.join();
    if (!failure.isEmpty() || stop.load()) {
        for (QString &text : passwords)
            WipeString(text);
        if (!failure.isEmpty())
            throw ToolError(failure);
        throw ToolError(QStringLiteral("已中断"));
    }
}

} // namespace admin

// A bounded mutation run over the seed corpus: each mutant table (and its memo file) is
// read to the end or to its error. Run under AddressSanitizer and UndefinedBehavior-
// Sanitizer, a crash, leak or over-read stops the process; a read that takes longer than
// a few seconds counts as a hang. Deterministic: the seed is fixed.
//   legacy_fuzz CORPUS_DIR SECONDS

#include "LegacyError.h"
#include "LegacyTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

namespace {

struct Seed {
    QByteArray table;
    QByteArray memo; // empty: none
};

QByteArray ReadFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// Offsets whose values steer the reader: header sizes, counts, block numbers, field
// list; and the block headers of the first few blocks.
QVector<int> SteeringOffsets(const QByteArray &bytes) {
    QVector<int> at{0x00, 0x02, 0x05, 0x06, 0x08, 0x0A, 0x0E, 0x10, 0x21, 0x25,
                    0x39, 0x5C, 0x6A, 0x78, 0x79, 0x7A, 0x7B, 0x58, 0x59};
    const int header = bytes.size() > 4 ? (uchar(bytes[2]) | (uchar(bytes[3]) << 8)) : 0;
    const int block = bytes.size() > 6 ? uchar(bytes[5]) * 1024 : 0;
    for (int b = 0; b < 4 && block > 0; ++b) {
        for (int k : {0, 2, 4})
            at << header + b * block + k;
    }
    return at;
}

void Mutate(QByteArray &bytes, QRandomGenerator &random, bool steering) {
    if (bytes.isEmpty())
        return;
    const int kind = int(random.bounded(6));
    const auto anywhere = [&] { return int(random.bounded(quint32(bytes.size()))); };
    static const quint16 interesting[] = {0,    1,     2,      3,      0x7F,   0x80,
                                          0xFF, 0x100, 0x7FFF, 0x8000, 0xFFFE, 0xFFFF};
    switch (kind) {
    case 0: // flip a few bits
        for (int n = 1 + int(random.bounded(8)); n > 0; --n)
            bytes[anywhere()] = char(bytes[anywhere()] ^ (1 << random.bounded(8)));
        break;
    case 1: // an interesting byte
        bytes[anywhere()] = char(interesting[random.bounded(12)] & 0xFF);
        break;
    case 2: { // an interesting 16-bit value where the reader is steered
        const QVector<int> offsets = SteeringOffsets(bytes);
        const int at = steering ? offsets[random.bounded(quint32(offsets.size()))] : anywhere();
        const quint16 value =
            random.bounded(2) ? interesting[random.bounded(12)] : quint16(random.bounded(64));
        if (at + 1 < bytes.size()) {
            bytes[at] = char(value & 0xFF);
            bytes[at + 1] = char(value >> 8);
        }
        break;
    }
    case 3: // cut short
        bytes.truncate(anywhere());
        break;
    case 4: { // copy a piece over another place
        const int from = anywhere(), to = anywhere();
        const int length = int(random.bounded(64));
        for (int i = 0; i < length && from + i < bytes.size() && to + i < bytes.size(); ++i)
            bytes[to + i] = bytes[from + i];
        break;
    }
    default: // random bytes
        for (int n = 1 + int(random.bounded(16)); n > 0; --n)
            bytes[anywhere()] = char(random.bounded(256));
        break;
    }
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: legacy_fuzz CORPUS_DIR SECONDS\n");
        return 2;
    }
    const QDir corpus(QString::fromLocal8Bit(argv[1]));
    const qint64 budget = QByteArray(argv[2]).toLongLong() * 1000;
    QVector<Seed> seeds;
    for (const QString &name : corpus.entryList({QStringLiteral("*.db")}, QDir::Files)) {
        Seed seed{ReadFile(corpus.filePath(name)), {}};
        const QString memo = corpus.filePath(QFileInfo(name).completeBaseName() + ".MB");
        if (QFile::exists(memo))
            seed.memo = ReadFile(memo);
        seeds.append(seed);
    }
    if (seeds.isEmpty()) {
        std::fprintf(stderr, "legacy_fuzz: no seed in %s\n", argv[1]);
        return 1;
    }
    QTemporaryDir work;
    const QString table = work.filePath(QStringLiteral("t.db"));
    const QString memo = work.filePath(QStringLiteral("t.MB"));
    QRandomGenerator random(20261216);
    QElapsedTimer clock;
    clock.start();
    qint64 runs = 0, readThrough = 0, rows = 0;
    while (clock.elapsed() < budget) {
        const Seed &seed = seeds[random.bounded(quint32(seeds.size()))];
        QByteArray bytes = seed.table;
        QByteArray memoBytes = seed.memo;
        for (int n = 1 + int(random.bounded(3)); n > 0; --n)
            Mutate(bytes, random, random.bounded(2) == 0);
        if (!memoBytes.isEmpty() && random.bounded(3) == 0)
            Mutate(memoBytes, random, false);
        WriteFile(table, bytes);
        QFile::remove(memo);
        if (!memoBytes.isEmpty())
            WriteFile(memo, memoBytes);

        QElapsedTimer one;
        one.start();
        try {
            legacy::LegacyTable reader(table);
            QVector<QVariant> values;
            while (reader.Next(values))
                ++rows;
            ++readThrough;
        } catch (const LegacyError &e) {
            if (e.Message().isEmpty()) {
                std::fprintf(stderr, "legacy_fuzz: an error without a message\n");
                return 1;
            }
        }
        if (one.elapsed() > 5000) {
            WriteFile(QStringLiteral("legacy-fuzz-hang.db"), bytes);
            std::fprintf(stderr, "legacy_fuzz: a read took %lld ms (kept as legacy-fuzz-hang.db)\n",
                         one.elapsed());
            return 1;
        }
        ++runs;
    }
    std::printf("legacy_fuzz: %lld mutants, %lld read through (%lld rows), none crashed or hung\n",
                runs, readThrough, rows);
    return 0;
}

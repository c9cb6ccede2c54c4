// A bounded mutation run over the seed corpus: each mutant is read by the .xlsx or CSV
// reader to its end or to its error. Run under AddressSanitizer and UndefinedBehavior-
// Sanitizer, a crash, leak or over-read stops the process; a read that takes longer than
// a few seconds counts as a hang. Deterministic: the seed is fixed.
//   interchange_fuzz CORPUS_DIR SECONDS
// Workbooks are mutated member by member as well as byte by byte: a member's XML cut
// short, its numbers replaced by huge ones (shared-string indexes, row numbers), its
// bytes flipped, then the zip put together again; or a member's declared size made to lie.

#include "FuzzInput.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cstdio>
#include <zip.h>

namespace {

struct Member {
    QByteArray name;
    QByteArray data;
};

QVector<Member> Unzip(const QByteArray &bytes) {
    QVector<Member> members;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source =
        zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_t *zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!zip) {
        if (source)
            zip_source_free(source);
        return members;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_file_t *file = zip_fopen_index(zip, zip_uint64_t(i), 0);
        if (!file)
            continue;
        Member member{zip_get_name(zip, zip_uint64_t(i), 0), {}};
        char buffer[65536];
        for (zip_int64_t got; (got = zip_fread(file, buffer, sizeof buffer)) > 0;)
            member.data.append(buffer, got);
        zip_fclose(file);
        members.append(member);
    }
    zip_discard(zip);
    return members;
}

quint32 Crc32(const QByteArray &data) {
    quint32 crc = 0xFFFFFFFF;
    for (const char byte : data) {
        crc ^= uchar(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

void Put16(QByteArray &out, quint32 value) {
    out.append(char(value & 0xFF)).append(char((value >> 8) & 0xFF));
}
void Put32(QByteArray &out, quint32 value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// A zip of stored members; `lie` (when not 0) is the uncompressed size declared for the
// member `lieAt`.
QByteArray Zip(const QVector<Member> &members, int lieAt, quint32 lie) {
    QByteArray out;
    QByteArray directory;
    for (int i = 0; i < members.size(); ++i) {
        const Member &m = members[i];
        const quint32 crc = Crc32(m.data);
        const quint32 size = quint32(m.data.size());
        const quint32 declared = (i == lieAt && lie) ? lie : size;
        const quint32 offset = quint32(out.size());
        Put32(out, 0x04034B50);
        Put16(out, 20), Put16(out, 0), Put16(out, 0), Put16(out, 0), Put16(out, 0);
        Put32(out, crc), Put32(out, size), Put32(out, declared);
        Put16(out, quint32(m.name.size())), Put16(out, 0);
        out.append(m.name).append(m.data);
        Put32(directory, 0x02014B50);
        Put16(directory, 20), Put16(directory, 20), Put16(directory, 0), Put16(directory, 0);
        Put16(directory, 0), Put16(directory, 0);
        Put32(directory, crc), Put32(directory, size), Put32(directory, declared);
        Put16(directory, quint32(m.name.size())), Put16(directory, 0), Put16(directory, 0);
        Put16(directory, 0), Put16(directory, 0), Put32(directory, 0), Put32(directory, offset);
        directory.append(m.name);
    }
    const quint32 at = quint32(out.size());
    out.append(directory);
    Put32(out, 0x06054B50);
    Put16(out, 0), Put16(out, 0), Put16(out, quint32(members.size()));
    Put16(out, quint32(members.size())), Put32(out, quint32(directory.size())), Put32(out, at);
    Put16(out, 0);
    return out;
}

void MutateBytes(QByteArray &bytes, QRandomGenerator &random) {
    if (bytes.isEmpty())
        return;
    const auto anywhere = [&] { return int(random.bounded(quint32(bytes.size()))); };
    switch (random.bounded(5)) {
    case 0:
        for (int n = 1 + int(random.bounded(8)); n > 0; --n)
            bytes[anywhere()] = char(bytes[anywhere()] ^ (1 << random.bounded(8)));
        break;
    case 1:
        bytes.truncate(anywhere());
        break;
    case 2: { // a piece copied over another place
        const int from = anywhere(), to = anywhere();
        const int length = qMin(int(random.bounded(64)) + 1, int(bytes.size()) - qMax(from, to));
        if (length > 0)
            bytes.replace(to, length, bytes.mid(from, length));
        break;
    }
    case 3: // a piece repeated
        bytes.insert(
            anywhere(),
            bytes.mid(anywhere(), int(random.bounded(256))).repeated(1 + int(random.bounded(16))));
        break;
    default: { // a character that steers the parsers
        static const char steer[] = {'"', ',',  ';',  '\t',   '\r',   '\n', '<', '>',
                                     '/', '\'', '\0', '\x80', '\xFF', '=',  '&'};
        bytes[anywhere()] = steer[random.bounded(quint32(sizeof steer))];
        break;
    }
    }
}

// Numbers in a member's XML replaced by ones beyond every table and sheet limit.
void HugeNumbers(QByteArray &xml, QRandomGenerator &random) {
    static const char *huge[] = {
        "4294967296", "99999999999999999999", "1048577", "-1", "2147483647", "16385", "1e308",
        "nan"};
    static const QRegularExpression number(QStringLiteral("(<v>|r=\")([0-9]+)"));
    QString text = QString::fromUtf8(xml);
    QRegularExpressionMatchIterator it = number.globalMatch(text);
    QVector<QRegularExpressionMatch> matches;
    while (it.hasNext())
        matches.append(it.next());
    if (matches.isEmpty())
        return;
    const QRegularExpressionMatch &m = matches[random.bounded(quint32(matches.size()))];
    text.replace(m.capturedStart(2), m.capturedLength(2),
                 QString::fromLatin1(huge[random.bounded(quint32(std::size(huge)))]));
    xml = text.toUtf8();
}

QByteArray Mutant(const QByteArray &seed, QRandomGenerator &random) {
    QByteArray bytes = seed;
    if (seed.startsWith("PK") && random.bounded(3) > 0) {
        QVector<Member> members = Unzip(seed);
        if (!members.isEmpty()) {
            const int at = int(random.bounded(quint32(members.size())));
            quint32 lie = 0;
            switch (random.bounded(4)) {
            case 0:
                members[at].data.truncate(
                    int(random.bounded(quint32(members[at].data.size() + 1))));
                break;
            case 1:
                HugeNumbers(members[at].data, random);
                break;
            case 2:
                MutateBytes(members[at].data, random);
                break;
            default:
                lie = random.bounded(2) ? 0xFFFFFFF0u : quint32(random.bounded(64));
                break;
            }
            return Zip(members, at, lie);
        }
    }
    for (int n = 1 + int(random.bounded(3)); n > 0; --n)
        MutateBytes(bytes, random);
    return bytes;
}

QByteArray ReadFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: interchange_fuzz CORPUS_DIR SECONDS\n");
        return 2;
    }
    QVector<QByteArray> seeds;
    const QDir corpus(QString::fromLocal8Bit(argv[1]));
    for (const QString &name : corpus.entryList(QDir::Files, QDir::Name))
        seeds.append(ReadFile(corpus.filePath(name)));
    if (seeds.isEmpty()) {
        std::fprintf(stderr, "no seeds in %s\n", argv[1]);
        return 2;
    }
    for (const QByteArray &seed : seeds) // the seeds themselves first
        FuzzOneInput(reinterpret_cast<const uint8_t *>(seed.constData()), size_t(seed.size()));
    QRandomGenerator random(20261218);
    const qint64 budget = qint64(QByteArray(argv[2]).toInt()) * 1000;
    QElapsedTimer elapsed;
    elapsed.start();
    int runs = 0;
    while (elapsed.elapsed() < budget) {
        const QByteArray mutant = Mutant(seeds[random.bounded(quint32(seeds.size()))], random);
        QElapsedTimer one;
        one.start();
        FuzzOneInput(reinterpret_cast<const uint8_t *>(mutant.constData()), size_t(mutant.size()));
        if (one.elapsed() > 5000) {
            QFile hang(QDir::temp().filePath("interchange-fuzz-hang"));
            if (hang.open(QIODevice::WriteOnly))
                hang.write(mutant);
            std::fprintf(stderr, "a read took %lld ms; the input is in %s\n", one.elapsed(),
                         qPrintable(hang.fileName()));
            return 1;
        }
        ++runs;
    }
    std::printf("%d mutants read\n", runs);
    return 0;
}

#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <memory>

typedef struct zip zip_t;
typedef struct zip_file zip_file_t;

// What a workbook may be before it is taken for a zip bomb or an absurd file. A member's
// size is checked as declared before reading and as it comes out while reading.
struct ZipLimits {
    qint64 memberSize = qint64(2) << 30; // one member, uncompressed
    qint64 totalSize = qint64(4) << 30;  // all members, uncompressed
    int members = 10000;
    // A member that expands more than `ratio` times is refused once it is past `ratioFrom`
    // bytes: a small file of repeated tags compresses well and is no danger.
    double ratio = 500;
    qint64 ratioFrom = qint64(64) << 20;
};

// One member read in pieces, refusing more bytes than it declared or than its reader
// allows. A refusal ends the reading as an error would (read() gives -1) and leaves its
// message in failure(), so that it never has to pass through the XML reader as an exception.
class ZipMember : public QIODevice {
public:
    ZipMember(zip_file_t *file, QString name, qint64 declared, qint64 limit);
    ~ZipMember() override;
    bool isSequential() const override { return true; }
    qint64 size() const override { return declared_; }
    qint64 consumed() const { return read_; }
    const QString &failure() const { return failure_; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    zip_file_t *file_;
    QString name_;
    qint64 declared_;
    qint64 limit_;
    qint64 read_ = 0;
    QString failure_;
};

// A zip file read through libzip with those limits. Messages name the member.
class ZipArchive {
public:
    // Throws SheetError for a file that is no zip, a damaged one, or one beyond the limits.
    explicit ZipArchive(const QString &path, const ZipLimits &limits = ZipLimits());
    explicit ZipArchive(const QByteArray &bytes, const ZipLimits &limits = ZipLimits());
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    bool contains(const QString &member) const;
    // The member's uncompressed size as the archive declares it.
    qint64 declaredSize(const QString &member) const;
    // The member read as it goes (QXmlStreamReader pulls from it), held to its declared
    // size and to `limit`. Throws SheetError when it is missing.
    std::unique_ptr<ZipMember> open(const QString &member, qint64 limit) const;
    // The whole member, held to `limit` bytes.
    QByteArray read(const QString &member, qint64 limit) const;

private:
    void check();
    QByteArray bytes_; // the file given in memory, alive as long as libzip reads it
    ZipLimits limits_;
    zip_t *zip_ = nullptr;
};

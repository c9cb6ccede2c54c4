#include "ZipArchive.h"

#include "SheetError.h"

#include <QFile>
#include <zip.h>

namespace {

QString ZipMessage(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

QString OpenError(int code) {
    switch (code) {
    case ZIP_ER_NOZIP:
        return QStringLiteral("文件不是 .xlsx 工作簿（不是 zip 压缩包），或已损坏");
    case ZIP_ER_INCONS:
        return QStringLiteral("工作簿已损坏：压缩包的目录前后不一致");
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
        return QStringLiteral("无法读取文件：") + ZipMessage(code);
    default:
        return QStringLiteral("工作簿已损坏：") + ZipMessage(code);
    }
}

} // namespace

ZipMember::ZipMember(zip_file_t *file, QString name, qint64 declared, qint64 limit)
    : file_(file), name_(std::move(name)), declared_(declared), limit_(limit) {
    QIODevice::open(QIODevice::ReadOnly);
}

ZipMember::~ZipMember() {
    zip_fclose(file_);
}

qint64 ZipMember::readData(char *data, qint64 maxSize) {
    if (!failure_.isEmpty())
        return -1;
    const zip_int64_t got = zip_fread(file_, data, zip_uint64_t(maxSize));
    if (got < 0)
        failure_ = QStringLiteral("工作簿已损坏：%1 读不出来（%2）")
                       .arg(name_, QString::fromUtf8(zip_file_strerror(file_)));
    else if (read_ + got > declared_)
        failure_ =
            QStringLiteral("工作簿已损坏：%1 解压后比它声明的 %2 字节大").arg(name_).arg(declared_);
    else if (read_ + got > limit_)
        failure_ = QStringLiteral("工作簿过大：%1 解压后超过 %2 MB").arg(name_).arg(limit_ >> 20);
    if (!failure_.isEmpty())
        return -1;
    read_ += got;
    return got;
}

ZipArchive::ZipArchive(const QString &path, const ZipLimits &limits) : limits_(limits) {
    int error = 0;
    zip_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip_)
        throw SheetError(OpenError(error));
    check();
}

ZipArchive::ZipArchive(const QByteArray &bytes, const ZipLimits &limits)
    : bytes_(bytes), limits_(limits) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source =
        zip_source_buffer_create(bytes_.constData(), zip_uint64_t(bytes_.size()), 0, &error);
    if (source)
        zip_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    const int code = zip_error_code_zip(&error);
    zip_error_fini(&error);
    if (!zip_) {
        if (source)
            zip_source_free(source);
        throw SheetError(OpenError(code));
    }
    check();
}

ZipArchive::~ZipArchive() {
    if (zip_)
        zip_discard(zip_);
}

void ZipArchive::check() {
    const zip_int64_t count = zip_get_num_entries(zip_, 0);
    const auto refuse = [this](const QString &message) {
        zip_discard(zip_);
        zip_ = nullptr;
        throw SheetError(message);
    };
    if (count > limits_.members)
        refuse(QStringLiteral("工作簿过大：压缩包有 %1 个成员，超过 %2 个")
                   .arg(count)
                   .arg(limits_.members));
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(zip_, zip_uint64_t(i), 0, &stat) != 0)
            refuse(QStringLiteral("工作簿已损坏：压缩包第 %1 个成员读不出来").arg(i + 1));
        const QString name = QString::fromUtf8(stat.name);
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
            refuse(QStringLiteral("工作簿设有密码（%1 已加密）：请先在表格软件中去掉密码再导入")
                       .arg(name));
        const qint64 size = qint64(qMin<zip_uint64_t>(stat.size, zip_uint64_t(1) << 62));
        const qint64 packed = qint64(qMin<zip_uint64_t>(stat.comp_size, zip_uint64_t(1) << 62));
        if (size > limits_.memberSize)
            refuse(QStringLiteral("工作簿过大：%1 解压后有 %2 MB，超过 %3 MB")
                       .arg(name)
                       .arg(size >> 20)
                       .arg(limits_.memberSize >> 20));
        if (size > limits_.ratioFrom &&
            double(size) > limits_.ratio * double(qMax<qint64>(packed, 1)))
            refuse(QStringLiteral("工作簿可疑：%1 压缩了 %2 倍，像是故意做成的“压缩炸弹”")
                       .arg(name)
                       .arg(qint64(double(size) / double(qMax<qint64>(packed, 1)))));
        total += size;
        if (total > limits_.totalSize)
            refuse(QStringLiteral("工作簿过大：解压后共超过 %1 MB").arg(limits_.totalSize >> 20));
    }
}

bool ZipArchive::contains(const QString &member) const {
    return zip_name_locate(zip_, member.toUtf8().constData(), 0) >= 0;
}

qint64 ZipArchive::declaredSize(const QString &member) const {
    zip_stat_t stat;
    if (zip_stat(zip_, member.toUtf8().constData(), 0, &stat) != 0)
        return 0;
    return qint64(qMin<zip_uint64_t>(stat.size, zip_uint64_t(1) << 62));
}

std::unique_ptr<ZipMember> ZipArchive::open(const QString &member, qint64 limit) const {
    const zip_int64_t index = zip_name_locate(zip_, member.toUtf8().constData(), 0);
    if (index < 0)
        throw SheetError(QStringLiteral("工作簿已损坏：缺少 %1").arg(member));
    zip_file_t *file = zip_fopen_index(zip_, zip_uint64_t(index), 0);
    if (!file)
        throw SheetError(QStringLiteral("工作簿已损坏：%1 打不开（%2）")
                             .arg(member, QString::fromUtf8(zip_strerror(zip_))));
    return std::make_unique<ZipMember>(file, member, declaredSize(member), limit);
}

QByteArray ZipArchive::read(const QString &member, qint64 limit) const {
    const std::unique_ptr<ZipMember> device = open(member, limit);
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const qint64 got = device->read(buffer, sizeof buffer);
        if (got <= 0)
            break;
        bytes.append(buffer, got);
    }
    if (!device->failure().isEmpty())
        throw SheetError(device->failure());
    return bytes;
}

#include "CsvReader.h"

#include "CsvText.h"
#include "SheetError.h"

#include <QFile>
#include <QFileInfo>

namespace {
constexpr qint64 kChunk = 1 << 16;
// A record longer than this is a quote never closed rather than data.
constexpr qsizetype kMaxRecord = 16 << 20;

} // namespace

CsvReader::CsvReader(const QString &path) : name_(QFileInfo(path).completeBaseName()) {
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        throw SheetError(QStringLiteral("文件打不开：%1").arg(file->errorString()));
    device_ = std::move(file);
    survey();
}

CsvReader::CsvReader(std::unique_ptr<QIODevice> device, const QString &name)
    : device_(std::move(device)), name_(name) {
    survey();
}

// One pass over the bytes before any is decoded: is the file text, is it UTF-8, and which
// separator does its first record use. The separators and the quote are ASCII, and no
// byte of a GB18030 or UTF-8 character other than ASCII can be taken for one.
void CsvReader::survey() {
    size_ = device_->size();
    QStringDecoder utf8(QStringDecoder::Utf8);
    bool valid = true;
    bool first = true;
    bool inFirstRecord = true;
    bool quoted = false;
    int counts[3] = {0, 0, 0};
    char buffer[kChunk];
    for (;;) {
        const qint64 got = device_->read(buffer, kChunk);
        if (got < 0)
            throw SheetError(QStringLiteral("文件读不出来：%1").arg(device_->errorString()));
        if (got == 0)
            break;
        if (first) {
            first = false;
            if (got >= 2 && ((uchar(buffer[0]) == 0xFF && uchar(buffer[1]) == 0xFE) ||
                             (uchar(buffer[0]) == 0xFE && uchar(buffer[1]) == 0xFF)))
                throw SheetError(QStringLiteral(
                    "文件是 UTF-16 编码的文本：请在表格软件中另存为“CSV UTF-8”再导入"));
        }
        if (memchr(buffer, 0, size_t(got)))
            throw SheetError(QStringLiteral("文件不是文本（含有空字符），不是 CSV 文件"));
        if (valid) {
            const QString decoded = utf8.decode(QByteArrayView(buffer, got));
            valid = !utf8.hasError();
        }
        for (qint64 i = 0; i < got && inFirstRecord; ++i) {
            const char c = buffer[i];
            if (c == '"')
                quoted = !quoted;
            else if (quoted)
                continue;
            else if (c == '\n' || c == '\r')
                inFirstRecord = false;
            else if (c == ',')
                ++counts[0];
            else if (c == ';')
                ++counts[1];
            else if (c == '\t')
                ++counts[2];
        }
    }
    const QString rest = utf8.decode(QByteArrayView());
    valid = valid && !utf8.hasError();
    encoding_ = valid ? QStringLiteral("UTF-8") : QStringLiteral("GB18030");
    separator_ = counts[1] > counts[0] && counts[1] >= counts[2]  ? QChar(u';')
                 : counts[2] > counts[0] && counts[2] > counts[1] ? QChar(u'\t')
                                                                  : QChar(u',');
    if (!device_->seek(0))
        throw SheetError(QStringLiteral("文件读不出来：%1").arg(device_->errorString()));
}

void CsvReader::openSheet(int index) {
    if (index != 0)
        throw SheetError(QStringLiteral("CSV 文件只有一个工作表"));
    if (!device_->seek(0))
        throw SheetError(QStringLiteral("文件读不出来：%1").arg(device_->errorString()));
    decoder_ =
        encoding_ == u"UTF-8" ? QStringDecoder(QStringDecoder::Utf8) : QStringDecoder("GB18030");
    if (!decoder_.isValid())
        throw SheetError(QStringLiteral("本机不能解读 GB18030 编码的文本"));
    started_ = true;
    ended_ = false;
    record_ = 0;
    field_.clear();
    fields_.clear();
    recordLength_ = 0;
    quoted_ = quoteSeen_ = fieldQuoted_ = lastWasCr_ = false;
    ready_.clear();
}

int CsvReader::progress() const {
    return size_ <= 0 ? 0 : int(qMin<qint64>(1000, device_->pos() * 1000 / size_));
}

bool CsvReader::nextRow(QVector<SheetCell> &cells) {
    cells.clear();
    if (!started_)
        return false;
    while (ready_.empty() && readMore()) {
    }
    if (ready_.empty())
        return false;
    cells = std::move(ready_.front());
    ready_.pop_front();
    return true;
}

bool CsvReader::readMore() {
    if (ended_)
        return false;
    const QByteArray bytes = device_->read(kChunk);
    if (bytes.isEmpty()) {
        parse(checked(decoder_.decode(QByteArrayView())));
        if (decoder_.hasError())
            throw SheetError(QStringLiteral("第 %1 行起的文字不是有效的 %2 编码")
                                 .arg(record_ + 1)
                                 .arg(encoding_));
        if (quoted_ && !quoteSeen_)
            throw SheetError(
                QStringLiteral("第 %1 行的引号没有配对：文件在引号里结束").arg(record_ + 1));
        if (!field_.isEmpty() || !fields_.isEmpty() || fieldQuoted_)
            endRecord();
        ended_ = true;
        return !ready_.empty();
    }
    parse(checked(decoder_.decode(bytes)));
    if (decoder_.hasError())
        throw SheetError(
            QStringLiteral("第 %1 行起的文字不是有效的 %2 编码").arg(record_ + 1).arg(encoding_));
    return true;
}

// The decoder's text, refused where it could not decode: the GB18030 codec puts a
// replacement character in for bytes it cannot read instead of reporting them.
QString CsvReader::checked(QString text) const {
    if (decoder_.hasError() ||
        (encoding_ != u"UTF-8" && text.contains(QChar::ReplacementCharacter)))
        throw SheetError(
            QStringLiteral("第 %1 行起的文字不是有效的 %2 编码").arg(record_ + 1).arg(encoding_));
    return text;
}

void CsvReader::parse(const QString &text) {
    for (const QChar c : text) {
        if (++recordLength_ > kMaxRecord)
            throw SheetError(QStringLiteral("第 %1 行过长（超过 %2 MB）：引号可能没有配对")
                                 .arg(record_ + 1)
                                 .arg(kMaxRecord >> 20));
        if (quoted_) {
            if (quoteSeen_) {
                quoteSeen_ = false;
                if (c == u'"') {
                    field_ += c; // a doubled quote
                    continue;
                }
                quoted_ = false; // the closing quote; c is read below
            } else {
                if (c == u'"')
                    quoteSeen_ = true;
                else
                    field_ += c;
                continue;
            }
        }
        const bool afterCr = lastWasCr_;
        lastWasCr_ = false;
        if (c == u'\n' && afterCr)
            continue; // the LF of CR LF
        if (c == separator_) {
            endField();
        } else if (c == u'\r' || c == u'\n') {
            lastWasCr_ = c == u'\r';
            endRecord();
        } else if (c == u'"' && field_.isEmpty() && !fieldQuoted_) {
            quoted_ = fieldQuoted_ = true;
        } else {
            field_ += c;
        }
    }
}

void CsvReader::endField() {
    if (fields_.size() >= kMaxSheetColumns)
        throw SheetError(
            QStringLiteral("第 %1 行的列数超过 %2 列").arg(record_ + 1).arg(kMaxSheetColumns));
    fields_ << CsvUnmarked(field_);
    field_.clear();
    fieldQuoted_ = false;
}

void CsvReader::endRecord() {
    endField();
    QVector<SheetCell> cells;
    for (qsizetype column = 0; column < fields_.size(); ++column) {
        if (fields_[column].isEmpty())
            continue;
        SheetCell cell;
        cell.row = record_;
        cell.column = int(column);
        cell.kind = SheetCell::Kind::Text;
        cell.text = fields_[column];
        cells.append(cell);
    }
    fields_.clear();
    recordLength_ = 0;
    ++record_;
    if (!cells.isEmpty())
        ready_.push_back(std::move(cells));
}

#include "XlsxReader.h"

#include "SerialDate.h"
#include "SheetError.h"

#include <QDir>
#include <QHash>
#include <algorithm>

namespace {

// Parts other than the sheets are read whole; none of them is ever this large.
constexpr qint64 kPartLimit = qint64(64) << 20;
constexpr qint64 kSharedStringsLimit = qint64(512) << 20;

const QString kRelationsNamespace =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// A relation's target as a member name: relative to the folder of the part it belongs to,
// or from the package's root when it starts with "/".
QString ResolveTarget(const QString &folder, const QString &target) {
    if (target.startsWith(u'/'))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(folder.isEmpty() ? target : folder + u'/' + target);
}

QString FolderOf(const QString &member) {
    const qsizetype slash = member.lastIndexOf(u'/');
    return slash < 0 ? QString() : member.left(slash);
}

QString RelationsOf(const QString &member) {
    const QString folder = FolderOf(member);
    const QString file = member.mid(folder.isEmpty() ? 0 : folder.size() + 1);
    return (folder.isEmpty() ? QString() : folder + u'/') + QStringLiteral("_rels/") + file +
           QStringLiteral(".rels");
}

bool IsTrue(QStringView value) {
    return value == u"1" || value == u"true";
}

// The text of a string item (<si>, <is>): its <t>, or its runs' <t> joined; the phonetic
// guides (<rPh>) left out. Reads to the end of the element it starts in.
QString ReadRichText(QXmlStreamReader &xml) {
    QString text;
    int depth = 1;
    int phonetic = 0;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0) {
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
                --depth;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            if (xml.name() == u"rPh")
                --phonetic;
            break;
        default:
            break;
        }
    }
    return text;
}

std::optional<MergedRange> ParseRange(QStringView reference) {
    const qsizetype colon = reference.indexOf(u':');
    const auto first = ParseCellName(colon < 0 ? reference : reference.left(colon));
    const auto last = colon < 0 ? first : ParseCellName(reference.mid(colon + 1));
    if (!first || !last)
        return std::nullopt;
    return MergedRange{first->row, first->column, last->row, last->column};
}

} // namespace

XlsxReader::XlsxReader(const QString &path, const ZipLimits &limits)
    : zip_(std::make_unique<ZipArchive>(path, limits)) {
    load();
}

XlsxReader::XlsxReader(const QByteArray &bytes, const ZipLimits &limits)
    : zip_(std::make_unique<ZipArchive>(bytes, limits)) {
    load();
}

void XlsxReader::fail(const QString &why) const {
    throw SheetError(why);
}

void XlsxReader::load() {
    // The package's relations name the workbook part; most files have it at xl/workbook.xml.
    QString workbook = QStringLiteral("xl/workbook.xml");
    if (zip_->contains(QStringLiteral("_rels/.rels"))) {
        QXmlStreamReader xml(zip_->read(QStringLiteral("_rels/.rels"), kPartLimit));
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship" &&
                xml.attributes().value(QLatin1String("Type")).endsWith(u"/officeDocument"))
                workbook = ResolveTarget(
                    QString(), xml.attributes().value(QLatin1String("Target")).toString());
        }
    }
    if (!zip_->contains(workbook))
        fail(QStringLiteral("文件不是 .xlsx 工作簿：压缩包里没有工作簿（%1）").arg(workbook));
    readWorkbook(workbook);
}

void XlsxReader::readWorkbook(const QString &member) {
    // The relations first: the sheets, the styles and the shared strings by their ids.
    QHash<QString, QString> targets;
    QString styles;
    QString sharedStrings;
    const QString relations = RelationsOf(member);
    if (zip_->contains(relations)) {
        QXmlStreamReader xml(zip_->read(relations, kPartLimit));
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"Relationship")
                continue;
            const QXmlStreamAttributes attributes = xml.attributes();
            const QString target = ResolveTarget(
                FolderOf(member), attributes.value(QLatin1String("Target")).toString());
            targets.insert(attributes.value(QLatin1String("Id")).toString(), target);
            if (attributes.value(QLatin1String("Type")).endsWith(u"/styles"))
                styles = target;
            else if (attributes.value(QLatin1String("Type")).endsWith(u"/sharedStrings"))
                sharedStrings = target;
        }
        if (xml.hasError())
            fail(QStringLiteral("工作簿已损坏：%1：%2").arg(relations, xml.errorString()));
    }
    QXmlStreamReader xml(zip_->read(member, kPartLimit));
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::DTD)
            fail(QStringLiteral("工作簿已损坏：%1 含有文档类型定义").arg(member));
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == u"workbookPr") {
            date1904_ = IsTrue(attributes.value(QLatin1String("date1904")));
        } else if (xml.name() == u"sheet") {
            const QString id =
                attributes.value(kRelationsNamespace, QLatin1String("id")).toString();
            if (!targets.contains(id))
                fail(QStringLiteral("工作簿已损坏：工作表“%1”找不到它的内容")
                         .arg(attributes.value(QLatin1String("name")).toString()));
            sheets_.append({attributes.value(QLatin1String("name")).toString(), targets.value(id)});
        }
    }
    if (xml.hasError())
        fail(QStringLiteral("工作簿已损坏：%1 第 %2 行：%3")
                 .arg(member)
                 .arg(xml.lineNumber())
                 .arg(xml.errorString()));
    if (sheets_.isEmpty())
        fail(QStringLiteral("工作簿里没有工作表"));
    if (!styles.isEmpty() && zip_->contains(styles))
        readStyles(styles);
    if (!sharedStrings.isEmpty() && zip_->contains(sharedStrings))
        readSharedStrings(sharedStrings);
}

void XlsxReader::readStyles(const QString &member) {
    QHash<int, bool> customDates;
    QXmlStreamReader xml(zip_->read(member, kPartLimit));
    bool inCellFormats = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD)
            fail(QStringLiteral("工作簿已损坏：%1 含有文档类型定义").arg(member));
        if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs")
            inCellFormats = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == u"numFmt") {
            customDates.insert(attributes.value(QLatin1String("numFmtId")).toInt(),
                               IsDateFormatCode(attributes.value(QLatin1String("formatCode"))));
        } else if (xml.name() == u"cellXfs") {
            inCellFormats = true;
        } else if (xml.name() == u"xf" && inCellFormats) {
            const int id = attributes.value(QLatin1String("numFmtId")).toInt();
            dateStyles_.append(customDates.contains(id) ? customDates.value(id) : IsDateFormat(id));
        }
    }
    if (xml.hasError())
        fail(QStringLiteral("工作簿已损坏：%1 第 %2 行：%3")
                 .arg(member)
                 .arg(xml.lineNumber())
                 .arg(xml.errorString()));
}

void XlsxReader::readSharedStrings(const QString &member) {
    const std::unique_ptr<ZipMember> device = zip_->open(member, kSharedStringsLimit);
    device->setObjectName(member);
    QXmlStreamReader xml(device.get());
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD)
            fail(QStringLiteral("工作簿已损坏：%1 含有文档类型定义").arg(member));
        if (token == QXmlStreamReader::StartElement && xml.name() == u"si")
            strings_.append(ReadRichText(xml));
    }
    if (xml.hasError() || !device->failure().isEmpty()) {
        if (!device->failure().isEmpty())
            fail(device->failure());
        fail(QStringLiteral("工作簿已损坏：%1 第 %2 行：%3")
                 .arg(member)
                 .arg(xml.lineNumber())
                 .arg(xml.errorString()));
    }
}

QStringList XlsxReader::sheetNames() const {
    QStringList names;
    for (const Sheet &sheet : sheets_)
        names << sheet.name;
    return names;
}

void XlsxReader::openSheet(int index) {
    if (index < 0 || index >= sheets_.size())
        fail(QStringLiteral("工作簿里没有第 %1 个工作表").arg(index + 1));
    xml_.clear();
    member_.reset();
    merged_.clear();
    lastRow_ = -1;
    sheet_ = index;
    member_ = zip_->open(sheets_[index].member, zip_->declaredSize(sheets_[index].member));
    xml_.setDevice(member_.get());
}

int XlsxReader::progress() const {
    if (!member_ || member_->size() <= 0)
        return 0;
    return int(qMin<qint64>(1000, member_->consumed() * 1000 / member_->size()));
}

bool XlsxReader::nextRow(QVector<SheetCell> &cells) {
    cells.clear();
    if (!member_)
        return false;
    while (!xml_.atEnd()) {
        const QXmlStreamReader::TokenType token = xml_.readNext();
        if (token == QXmlStreamReader::DTD)
            fail(QStringLiteral("工作簿已损坏：工作表“%1”含有文档类型定义")
                     .arg(sheets_[sheet_].name));
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (xml_.name() == u"row") {
            readRow(cells);
            if (!cells.isEmpty())
                return true;
        } else if (xml_.name() == u"mergeCell") {
            const QStringView reference = xml_.attributes().value(QLatin1String("ref"));
            const std::optional<MergedRange> range = ParseRange(reference);
            if (!range)
                fail(QStringLiteral("工作簿已损坏：工作表“%1”的合并区域 %2 不是单元格范围")
                         .arg(sheets_[sheet_].name, reference.toString()));
            merged_.append(*range);
        }
    }
    if (xml_.hasError()) {
        member_->setObjectName(sheets_[sheet_].member);
        if (!member_->failure().isEmpty())
            fail(member_->failure());
        fail(QStringLiteral("工作簿已损坏：工作表“%1”（%2）第 %3 行：%4")
                 .arg(sheets_[sheet_].name, sheets_[sheet_].member)
                 .arg(xml_.lineNumber())
                 .arg(xml_.errorString()));
    }
    return false;
}

void XlsxReader::readRow(QVector<SheetCell> &cells) {
    const QStringView number = xml_.attributes().value(QLatin1String("r"));
    int row = lastRow_ + 1;
    if (!number.isEmpty()) {
        bool ok = false;
        const qint64 value = number.toLongLong(&ok);
        if (!ok || value < 1 || value > kMaxSheetRows)
            fail(QStringLiteral("工作表“%1”的行号 %2 超出了表格的范围（1 至 %3）")
                     .arg(sheets_[sheet_].name, number.toString())
                     .arg(kMaxSheetRows));
        row = int(value - 1);
    }
    if (row > kMaxSheetRows - 1)
        fail(QStringLiteral("工作表“%1”的行数超出了表格的范围（%2 行）")
                 .arg(sheets_[sheet_].name)
                 .arg(kMaxSheetRows));
    lastRow_ = row;
    int column = -1;
    while (!xml_.atEnd()) {
        const QXmlStreamReader::TokenType token = xml_.readNext();
        if (token == QXmlStreamReader::EndElement && xml_.name() == u"row")
            break;
        if (token == QXmlStreamReader::StartElement && xml_.name() == u"c")
            readCell(row, column, cells);
    }
    std::stable_sort(cells.begin(), cells.end(),
                     [](const SheetCell &a, const SheetCell &b) { return a.column < b.column; });
}

void XlsxReader::readCell(int row, int &column, QVector<SheetCell> &cells) {
    const QXmlStreamAttributes attributes = xml_.attributes();
    const QStringView reference = attributes.value(QLatin1String("r"));
    if (reference.isEmpty()) {
        ++column;
    } else {
        const std::optional<CellPosition> at = ParseCellName(reference);
        if (!at || at->row != row)
            fail(QStringLiteral("工作表“%1”第 %2 行的单元格 %3 超出了表格的范围或不在这一行")
                     .arg(sheets_[sheet_].name)
                     .arg(row + 1)
                     .arg(reference.toString().left(20)));
        column = at->column;
    }
    if (column >= kMaxSheetColumns)
        fail(QStringLiteral("工作表“%1”第 %2 行的列数超出了表格的范围（%3 列）")
                 .arg(sheets_[sheet_].name)
                 .arg(row + 1)
                 .arg(kMaxSheetColumns));
    const QString type = attributes.value(QLatin1String("t")).toString();
    const int style = attributes.value(QLatin1String("s")).toInt();
    SheetCell cell;
    cell.row = row;
    cell.column = column;
    QString value;
    bool hasValue = false;
    QString inlineText;
    bool hasInline = false;
    while (!xml_.atEnd()) {
        const QXmlStreamReader::TokenType token = xml_.readNext();
        if (token == QXmlStreamReader::EndElement && xml_.name() == u"c")
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (xml_.name() == u"v") {
            value = xml_.readElementText(QXmlStreamReader::IncludeChildElements);
            hasValue = true;
        } else if (xml_.name() == u"f") {
            cell.formula = true;
            xml_.skipCurrentElement();
        } else if (xml_.name() == u"is") {
            inlineText = ReadRichText(xml_);
            hasInline = true;
        } else {
            xml_.skipCurrentElement();
        }
    }
    if (xml_.hasError())
        return; // nextRow() reports it
    const QString where =
        QStringLiteral("工作表“%1”单元格 %2").arg(sheets_[sheet_].name, CellName(row, column));
    if (type == u"inlineStr") {
        cell.kind = SheetCell::Kind::Text;
        cell.text = hasInline ? inlineText : value;
    } else if (!hasValue) {
        if (!cell.formula)
            return;                         // a formatted cell with nothing in it
        cell.kind = SheetCell::Kind::Error; // a formula the file kept no result of
    } else if (type == u"s") {
        bool ok = false;
        const qint64 index = value.trimmed().toLongLong(&ok);
        if (!ok || index < 0 || index >= strings_.size())
            fail(QStringLiteral("%1 引用了第 %2 个共享字符串，但工作簿只有 %3 个")
                     .arg(where, value.left(20))
                     .arg(strings_.size()));
        cell.kind = SheetCell::Kind::Text;
        cell.text = strings_[index];
    } else if (type == u"str") {
        cell.kind = SheetCell::Kind::Text;
        cell.text = value;
    } else if (type == u"b") {
        cell.kind = SheetCell::Kind::Boolean;
        cell.number = IsTrue(value.trimmed()) ? 1 : 0;
        cell.text = cell.number ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    } else if (type == u"e") {
        cell.kind = SheetCell::Kind::Error;
        cell.text = value;
    } else if (type == u"d") {
        const QDateTime when = QDateTime::fromString(value.trimmed(), Qt::ISODate);
        if (!when.isValid())
            fail(QStringLiteral("%1 的日期“%2”无法识别").arg(where, value.left(40)));
        cell.kind = SheetCell::Kind::Date;
        cell.number = double(QDate(1899, 12, 30).daysTo(when.date())) +
                      when.time().msecsSinceStartOfDay() / 86400000.0;
        cell.text = when.time() == QTime(0, 0)
                        ? when.date().toString(QStringLiteral("yyyy-MM-dd"))
                        : when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    } else if (type.isEmpty() || type == u"n") {
        bool ok = false;
        cell.number = value.trimmed().toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("%1 的数值“%2”无法识别").arg(where, value.left(40)));
        cell.kind = SheetCell::Kind::Number;
        cell.text = NumberText(cell.number);
        if (style >= 0 && style < dateStyles_.size() && dateStyles_[style]) {
            const QString date = SerialDateText(cell.number, date1904_);
            if (!date.isEmpty()) {
                cell.kind = SheetCell::Kind::Date;
                cell.text = date;
            }
        }
    } else {
        fail(QStringLiteral("%1 的类型“%2”无法识别").arg(where, type.left(20)));
    }
    if (cell.kind == SheetCell::Kind::Text && cell.text.isEmpty())
        return;
    cells.append(cell);
}

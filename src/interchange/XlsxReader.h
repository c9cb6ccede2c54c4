#pragma once

#include "SheetReader.h"
#include "ZipArchive.h"

#include <QXmlStreamReader>

// A workbook of the newer office suites (.xlsx): a zip of XML parts read with libzip and
// QXmlStreamReader. The workbook, its relations, its styles (to tell dates from numbers)
// and its shared strings are read when it is opened; a sheet's rows are pulled from the
// zip as they are asked for.
class XlsxReader : public SheetReader {
public:
    explicit XlsxReader(const QString &path, const ZipLimits &limits = ZipLimits());
    explicit XlsxReader(const QByteArray &bytes, const ZipLimits &limits = ZipLimits());

    QString format() const override { return QStringLiteral("xlsx"); }
    QStringList sheetNames() const override;
    void openSheet(int index) override;
    bool nextRow(QVector<SheetCell> &cells) override;
    QVector<MergedRange> mergedRanges() const override { return merged_; }
    int progress() const override;

    bool uses1904Dates() const { return date1904_; }
    qsizetype sharedStringCount() const { return strings_.size(); }

private:
    struct Sheet {
        QString name;
        QString member;
    };
    void load();
    void readWorkbook(const QString &member);
    void readStyles(const QString &member);
    void readSharedStrings(const QString &member);
    void readRow(QVector<SheetCell> &cells);
    void readCell(int row, int &column, QVector<SheetCell> &cells);
    [[noreturn]] void fail(const QString &why) const;

    std::unique_ptr<ZipArchive> zip_;
    QVector<Sheet> sheets_;
    bool date1904_ = false;
    QVector<bool> dateStyles_; // by cellXfs index
    QStringList strings_;
    // The open sheet.
    int sheet_ = -1;
    std::unique_ptr<ZipMember> member_;
    QXmlStreamReader xml_;
    int lastRow_ = -1;
    QVector<MergedRange> merged_;
};

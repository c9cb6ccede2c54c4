#pragma once

#include "SheetReader.h"

#include <QIODevice>
#include <QStringDecoder>
#include <deque>

// Comma-separated values, read as RFC 4180 has them (quoted fields with quotes doubled
// and line breaks inside, CR LF or LF between records). The text is UTF-8 with or without
// its mark, or GB18030 when it is not valid UTF-8, as a Chinese-language system saves it;
// the separator is the comma, the semicolon or the tab, whichever the first record has
// most of. A field that our own export marked with a "'" before "=", "+", "-", "@", a tab
// or a carriage return gets its text back without the mark. Every cell is text.
class CsvReader : public SheetReader {
public:
    // Throws SheetError for a file that cannot be read or is no text.
    explicit CsvReader(const QString &path);
    // For a device already open for reading; `name` is the one sheet's name.
    CsvReader(std::unique_ptr<QIODevice> device, const QString &name);

    QString format() const override { return QStringLiteral("csv"); }
    QStringList sheetNames() const override { return {name_}; }
    void openSheet(int index) override;
    bool nextRow(QVector<SheetCell> &cells) override;
    int progress() const override;
    QString note() const override { return encoding_; }

    // "UTF-8" or "GB18030".
    const QString &encoding() const { return encoding_; }
    QChar separator() const { return separator_; }

private:
    void survey();
    bool readMore();
    QString checked(QString text) const;
    void parse(const QString &text);
    void endField();
    void endRecord();

    std::unique_ptr<QIODevice> device_;
    QString name_;
    QString encoding_;
    QChar separator_ = u',';
    qint64 size_ = 0;
    // Reading.
    QStringDecoder decoder_;
    bool started_ = false;
    bool ended_ = false;
    int record_ = 0;
    QString field_;
    QStringList fields_;
    qsizetype recordLength_ = 0;
    bool quoted_ = false;      // inside a quoted field
    bool quoteSeen_ = false;   // a quote inside a quoted field: its end or the first of two
    bool fieldQuoted_ = false; // the field began with a quote
    bool lastWasCr_ = false;
    std::deque<QVector<SheetCell>> ready_;
};

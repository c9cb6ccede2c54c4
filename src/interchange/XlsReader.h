#pragma once

#include "SheetReader.h"

// A workbook of the older office suites (.xls, BIFF in an OLE compound file), read with
// FreeXL. FreeXL holds the whole workbook once it is opened; its rows are then given one
// by one like any other reader's.
class XlsReader : public SheetReader {
public:
    explicit XlsReader(const QString &path); // throws SheetError
    ~XlsReader() override;
    XlsReader(const XlsReader &) = delete;
    XlsReader &operator=(const XlsReader &) = delete;

    QString format() const override { return QStringLiteral("xls"); }
    QStringList sheetNames() const override { return names_; }
    void openSheet(int index) override;
    bool nextRow(QVector<SheetCell> &cells) override;
    int progress() const override;

private:
    const void *handle_ = nullptr;
    QStringList names_;
    unsigned int rows_ = 0;
    unsigned short columns_ = 0;
    unsigned int next_ = 0;
    bool open_ = false;
};

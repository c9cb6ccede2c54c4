#include "HanReadings.h"

#include <QHash>
#include <QMutex>
#include <memory>
#include <unicode/utrans.h>

namespace {
// Toneless, lower-case ASCII: the tone marks go, ü becomes "v". Anything else left over means
// ICU had no reading and gave the character back.
QString Toneless(const QString &latin) {
    const QString decomposed = latin.normalized(QString::NormalizationForm_D);
    QString out;
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        const QChar c = decomposed[i];
        if (c.unicode() == 0x0308 && !out.isEmpty() && out.back() == QLatin1Char('u')) {
            out.back() = QLatin1Char('v');
            continue;
        }
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        if (c.unicode() >= 0x80)
            return {};
        if (c.isLetter())
            out += c.toLower();
    }
    return out;
}

class Transform {
public:
    explicit Transform(const char16_t *id) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = int32_t(std::char_traits<char16_t>::length(id));
        handle_ = utrans_openU(reinterpret_cast<const UChar *>(id), length, UTRANS_FORWARD, nullptr,
                               0, nullptr, &status);
        if (U_FAILURE(status))
            handle_ = nullptr;
    }
    ~Transform() {
        if (handle_)
            utrans_close(handle_);
    }
    Transform(const Transform &) = delete;
    Transform &operator=(const Transform &) = delete;

    QString reading(char32_t han) const {
        if (!handle_)
            return {};
        const QString text = QString::fromUcs4(&han, 1);
        UChar buffer[64];
        int32_t length = int32_t(text.size());
        int32_t limit = length;
        std::copy(text.utf16(), text.utf16() + length, buffer);
        UErrorCode status = U_ZERO_ERROR;
        utrans_transUChars(handle_, buffer, &length, 64, 0, &limit, &status);
        if (U_FAILURE(status))
            return {};
        return Toneless(QString(reinterpret_cast<const QChar *>(buffer), length));
    }

private:
    UTransliterator *handle_ = nullptr;
};

struct Readings {
    QString given;
    QString surname;
};

class ReadingTable {
public:
    Readings of(char32_t han) {
        QMutexLocker lock(&mutex_);
        auto it = table_.constFind(han);
        if (it != table_.constEnd())
            return *it;
        Readings readings{given_.reading(han), surname_.reading(han)};
        if (readings.surname.isEmpty())
            readings.surname = readings.given;
        table_.insert(han, readings);
        return readings;
    }

private:
    QMutex mutex_;
    QHash<char32_t, Readings> table_;
    Transform given_{u"Han-Latin"};
    Transform surname_{u"Han-Latin/Names"};
};

ReadingTable &Table() {
    static ReadingTable table;
    return table;
}
} // namespace

QString GivenNameReading(char32_t han) {
    return Table().of(han).given;
}

QString SurnameReading(char32_t han) {
    return Table().of(han).surname;
}

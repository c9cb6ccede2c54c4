#pragma once

#include <QChar>
#include <QDate>
#include <QString>
#include <optional>

// The citizen number (公民身份号码): 6 digits of region, 8 of birth date (yyyyMMdd), 3 of
// sequence (odd for a man) and a check character over the first 17 (ISO 7064 MOD 11-2,
// "X" for 10). An older card's 15 digits carry a two-digit year and no check character.
// The region is the one valid when the number was issued, so an unknown region is no error.

// The check character of the first 17 digits of `digits17`; a null QChar when they are not
// 17 ASCII digits.
QChar CitizenCheckCharacter(QStringView digits17);

// The number as stored: cleaned of blanks, full-width digits and letters made half-width,
// a lower-case x made "X", 15 digits turned into 18; std::nullopt when it is no citizen
// number (length, digits, a real birth date not after `today`, the check character).
// The empty text gives the empty text.
std::optional<QString> StoredCitizenNumber(const QString &typed,
                                           QDate today = QDate::currentDate());
bool IsValidCitizenNumber(const QString &typed, QDate today = QDate::currentDate());

// What a valid number tells; a null date or empty text when `number` is not valid.
QDate BirthDateOfCitizenNumber(const QString &number);
// 性别's code: "1" (男) for an odd sequence, "2" (女) for an even one.
QString SexCodeOfCitizenNumber(const QString &number);

// The number as lists show it: the first 6 and the last 4 characters, "*" between
// ("110105********002X"). Text of 10 characters or fewer is all stars.
QString MaskedCitizenNumber(const QString &number);

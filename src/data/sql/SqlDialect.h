#pragma once

#ifndef RENSHI_DATA_INTERNALS
#error "src/data/sql/ is private to renshi_data: include the headers at src/data's root"
#endif

#include <QByteArray>

// What the SQL of one kind of store spells its own way. The statements themselves, the
// same for every store, are SqlRowStore's.
struct SqlDialect {
    // The column that numbers the rows in table order, as statements name it.
    QByteArray rowNumber;
    // What marks the n-th parameter: '?' gives ?1, ?2, …; '$' gives $1, $2, …
    char mark = '?';
    // Begins a transaction that holds the table against other writers.
    QByteArray beginWrite;
    // Follows a column to compare it as text.
    QByteArray asText;
    // Follows an insert to have it give the new row's number back; empty where the store
    // learns that number otherwise.
    QByteArray returningRowNumber;
    // The condition that the text of `column` equals the parameter `mark`, ASCII letters
    // folded; the parameter holds the looked-up text in ASCII lower case. Spelt as the
    // index on a looked-up column is, so that the index serves it.
    QByteArray (*caseFoldedEquals)(const QByteArray &column, const QByteArray &mark) = nullptr;

    QByteArray Parameter(int number) const { return mark + QByteArray::number(number); }
};

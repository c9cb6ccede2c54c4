#include "SqlFile.h"

#include "SqlText.h"

#include <QFile>
#include <QRegularExpression>
#include <stdexcept>

namespace maintenance {

namespace {
QByteArray QuotedLiteral(const QString &text) {
    QByteArray bytes = text.toUtf8();
    bytes.replace('\'', "''");
    return '\'' + bytes + '\'';
}

// The length of the dollar quote's tag that starts at `at` ("$body$"), or 0 where none does.
qsizetype DollarTag(const QByteArray &text, qsizetype at) {
    qsizetype end = at + 1;
    while (end < text.size() &&
           (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
        ++end;
    if (end < text.size() && text[end] == '$' &&
        (end == at + 1 || !std::isdigit(static_cast<unsigned char>(text[at + 1]))))
        return end - at + 1;
    return 0;
}
} // namespace

Placeholders SchemaPlaceholders(const QByteArray &mark, const QString &schema) {
    return {{'{' + mark + '}', QuotedIdentifier(schema)},
            {'{' + mark + "_TEXT}", QuotedLiteral(schema)}};
}

QByteArrayList SplitStatements(const QByteArray &script) {
    QByteArrayList statements;
    QByteArray current;
    auto finish = [&] {
        const QByteArray statement = current.trimmed();
        if (!statement.isEmpty())
            statements << statement;
        current.clear();
    };
    qsizetype i = 0;
    while (i < script.size()) {
        const char c = script[i];
        qsizetype end = i + 1;
        if (c == '-' && script.mid(i, 2) == "--") {
            end = script.indexOf('\n', i);
            end = end < 0 ? script.size() : end;
            if (current.trimmed().isEmpty()) { // a comment between statements
                i = end;
                continue;
            }
        } else if (c == '\'' || c == '"') {
            end = script.indexOf(c, i + 1);
            end = end < 0 ? script.size() : end + 1;
        } else if (c == '$') {
            if (const qsizetype tag = DollarTag(script, i)) {
                end = script.indexOf(script.mid(i, tag), i + tag);
                end = end < 0 ? script.size() : end + tag;
            }
        } else if (c == ';') {
            finish();
            i = end;
            continue;
        }
        current += script.mid(i, end - i);
        i = end;
    }
    finish();
    return statements;
}

QByteArrayList SqlFileStatements(const QString &name, const Placeholders &placeholders) {
    QFile file(QStringLiteral(":/renshi/sql/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::logic_error("no SQL file " + name.toStdString() + " among the resources");
    QByteArray text = file.readAll();
    for (const auto &[mark, value] : placeholders)
        text.replace(mark, value);
    static const QRegularExpression unfilled(QStringLiteral("\\{[A-Z_]+\\}"));
    const QRegularExpressionMatch left = unfilled.match(QString::fromUtf8(text));
    if (left.hasMatch())
        throw std::logic_error("placeholder " + left.captured().toStdString() + " of " +
                               name.toStdString() + " left unfilled");
    return SplitStatements(text);
}

} // namespace maintenance

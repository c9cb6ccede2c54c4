#include "CodeComboBox.h"

#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>

TCodeComboBox::TCodeComboBox(QWidget *parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // The names match from anywhere in them; codes and initials are resolved on leaving.
    completer()->setFilterMode(Qt::MatchContains);
    completer()->setCompletionMode(QCompleter::PopupCompletion);
}

void TCodeComboBox::SetEntries(const QVector<DictionaryEntry> &entries) {
    const QString held = Code();
    entries_.clear();
    retired_.clear();
    for (const DictionaryEntry &entry : entries)
        (entry.retired ? retired_ : entries_).append(entry);
    const QSignalBlocker quiet(this);
    clear();
    addItem(QString(), QString()); // no value
    for (const DictionaryEntry &entry : entries_)
        addItem(entry.name, entry.code);
    SetCode(held);
}

int TCodeComboBox::EntryFor(const QString &typed) const {
    return FindEntry(entries_, typed);
}

QString TCodeComboBox::Code() const {
    const QString text = currentText().trimmed();
    if (text.isEmpty())
        return {};
    const int item = currentIndex();
    if (item > 0 && itemText(item) == currentText())
        return itemData(item).toString();
    const int entry = EntryFor(text);
    if (entry >= 0)
        return entries_[entry].code;
    for (const DictionaryEntry &held : retired_)
        if (held.name == text)
            return held.code;
    return text;
}

void TCodeComboBox::SetCode(const QString &code) {
    const QSignalBlocker quiet(this);
    if (code.isEmpty()) {
        setCurrentIndex(0);
        setEditText(QString());
        return;
    }
    const int item = findData(code);
    if (item > 0) {
        setCurrentIndex(item);
        return;
    }
    setCurrentIndex(-1);
    setEditText(CodeName(retired_, code));
}

void TCodeComboBox::ResolveTyped() {
    const QString text = currentText();
    const int item = currentIndex();
    if (item >= 0 && itemText(item) == text)
        return;
    const int entry = EntryFor(text);
    if (entry >= 0)
        setCurrentIndex(entry + 1); // past the empty item
}

void TCodeComboBox::focusOutEvent(QFocusEvent *event) {
    ResolveTyped();
    QComboBox::focusOutEvent(event);
}

void TCodeComboBox::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        ResolveTyped();
    QComboBox::keyPressEvent(event);
}

QString CodeName(const QVector<DictionaryEntry> &entries, const QString &code) {
    for (const DictionaryEntry &entry : entries)
        if (entry.code == code)
            return entry.name;
    return code;
}

int FindEntry(const QVector<DictionaryEntry> &entries, const QString &typed) {
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return -1;
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].name == text)
            return i;
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].code.compare(text, Qt::CaseInsensitive) == 0)
            return i;
    int found = -1;
    for (int i = 0; i < entries.size(); ++i)
        if (!entries[i].initials.isEmpty() &&
            entries[i].initials.compare(text, Qt::CaseInsensitive) == 0) {
            if (found >= 0)
                return -1; // initials two entries share choose neither
            found = i;
        }
    return found;
}

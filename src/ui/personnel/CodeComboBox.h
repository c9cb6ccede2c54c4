#pragma once

#include "PersonnelSchema.h"

#include <QComboBox>
#include <QVector>

// A coded field: a drop-down list of one dictionary's names that also takes an entry's
// code or the initials of its name typed in (a unique one chooses its entry when the box
// is left or Enter pressed). The box holds the code; a retired entry a record still holds
// shows its name, and a code no longer in the dictionary shows as the code itself, so
// that neither is lost.
class TCodeComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TCodeComboBox(QWidget *parent = nullptr);

    // The entries offered: the dictionary's entries not retired, in their order. The code
    // held stays.
    void SetEntries(const QVector<DictionaryEntry> &entries);
    const QVector<DictionaryEntry> &Entries() const { return entries_; }

    // The code held: that of the chosen entry, of the entry the text names or codes, or
    // the text itself when it names no entry (the record's rules then refuse it).
    QString Code() const;
    // Shows the entry of `code`, or `code` itself when the list lacks it; empty: none.
    void SetCode(const QString &code);
    // The entry the typed text stands for: its name, its code, or initials only one entry
    // has (letter case ignored); -1 for none.
    int EntryFor(const QString &typed) const;

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void ResolveTyped();

    QVector<DictionaryEntry> entries_; // offered
    QVector<DictionaryEntry> retired_; // not offered, but named when held
};

// The entry of `entries` that `typed` stands for: its name, its code, or initials only
// one entry has (letter case ignored); -1 for none.
int FindEntry(const QVector<DictionaryEntry> &entries, const QString &typed);
// The name `code` has in `entries`, or the code itself when it has none there.
QString CodeName(const QVector<DictionaryEntry> &entries, const QString &code);

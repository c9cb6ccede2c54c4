#pragma once

#include <QString>

class QMessageBox;
class TFormActivation;

// The program's modal boxes: each centred on the screen by its real size and executed over
// the active form, so that activation stays with that form.
class TMessageBoxes {
public:
    // `activation`: the program's forms, if there is an application; the information and
    // error boxes are captioned with `programTitle`.
    explicit TMessageBoxes(TFormActivation *activation = nullptr, QString programTitle = {});

    // The information box: no icon, the text and one button "确定". Modal; returns when
    // dismissed.
    void ShowMessage(const QString &text);
    // The error box: stop icon, the text with a full stop where ErrorText puts one (none
    // when `asWritten`: whole sentences with their own), OK.
    void ShowError(const QString &text, bool asWritten = false);
    // The warning box, for what went wrong beside an action that went ahead: warning icon,
    // the text with a full stop where ErrorText puts one, OK.
    void ShowWarning(const QString &text);
    static QString ErrorText(const QString &text); // adds "." after a last char above "."
    // The question box: question icon, "确定" and "取消". True only when "确定" was
    // pressed; closing the box counts as "取消".
    bool Confirm(const QString &caption, const QString &question);
    // The yes/no box: question icon, "是" and "否", "否" the default. True only when "是"
    // was pressed; closing the box counts as "否".
    bool Ask(const QString &caption, const QString &question);
    // Every other modal box goes through here. Returns QMessageBox::exec()'s result.
    int Exec(QMessageBox &box);

private:
    TFormActivation *activation_;
    QString programTitle_;
};

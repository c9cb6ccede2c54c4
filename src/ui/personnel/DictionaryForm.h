#pragma once

#include "Form.h"
#include "PersonnelSchema.h"

#include <QPointer>
#include <QVector>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class PersonnelStore;

// "字典维护": the code dictionaries of the personnel file. A dictionary chosen on the
// left shows its entries (as a tree for 部门 and 行政区划); 新增 and 修改 open the boxes
// below in the permission window's manner, 保存 stores, 取消 drops; 停用/启用 and 删除 act
// on the chosen entry at once. A shipped entry keeps its code, and an entry a record uses
// cannot be deleted. It opens while 系统维护 holds, which every change reads again.
class TDictionaryForm : public TForm {
    Q_OBJECT
public:
    TDictionaryForm();
    ~TDictionaryForm() override;

    QLabel *Label1; // "字典维护"
    QListWidget *DictionaryList;
    QTreeWidget *EntryTree; // 代码, 名称, 拼音缩写, 级别, 停用, 来源
    QLabel *CodeLabel;
    QLineEdit *CodeEdit;
    QLabel *NameLabel;
    QLineEdit *NameEdit;
    QLabel *ParentLabel;
    QLineEdit *ParentEdit; // 上级代码: the tree's dictionaries only
    QLabel *GradeLabel;
    QLineEdit *GradeEdit; // 级别: 专业技术职务 only
    QPushButton *AddButton;
    QPushButton *ChangeButton;
    QPushButton *RetireButton; // "停用" or, on a retired entry, "启用"
    QPushButton *DeleteButton;
    QPushButton *SaveButton;
    QPushButton *CancelButton;
    QPushButton *CloseButton;

    static const QString RightLost; // 系统维护 taken away meanwhile
    static const QString NoEntry;   // an action with no entry chosen

    // Opens the window on the data set's dictionaries, or raises it when it is open; says
    // so and stays closed when the data set has no personnel file.
    void Open();
    bool Editing() const { return editing_; }
    QString ChosenDictionary() const;
    // Chooses a dictionary by name, as a click on the list does.
    void ChooseDictionary(const QString &name);
    // Makes `code`'s entry current; false when the dictionary shown lacks it.
    bool ChooseEntry(const QString &code);

    void FormClose(QObject *Sender, TCloseAction &Action);
    void AddButtonClick(QObject *Sender);
    void ChangeButtonClick(QObject *Sender);
    void RetireButtonClick(QObject *Sender);
    void DeleteButtonClick(QObject *Sender);
    void SaveButtonClick(QObject *Sender);
    void CancelButtonClick(QObject *Sender);

private:
    void CreateDesign();
    void SetEditing(bool editing);
    // Reads the chosen dictionary's entries again, keeping `code`'s entry current.
    void ShowEntries(const QString &code = {});
    void ShowCurrentEntry();
    const DictionaryEntry *CurrentEntry() const;
    bool StillPermitted();
    const DictionaryEntry *EntryToActOn();
    // Runs a write of the dictionary store; a refusal is shown. True when it went through.
    bool Write(const std::function<void()> &write);

    std::unique_ptr<PersonnelStore> store_; // while the window is open
    QVector<DictionaryEntry> entries_;      // the chosen dictionary's, retired ones included
    bool editing_ = false;
    bool adding_ = false;
    QString editedCode_; // the stored code of the entry being changed
};

// Made when first needed (FormWhenNeeded); the application owns it.
extern QPointer<TDictionaryForm> DictionaryForm;

#pragma once

#include "Form.h"
#include "PersonValues.h"
#include "PersonnelSchema.h"

#include <QHash>
#include <QPointer>
#include <QVector>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TCodeComboBox;
class TPersonListModel;
class PersonnelStore;

// "人事档案": the people of the personnel file in a grid narrowed by a search and the
// department tree, and beside it one person's record in four tabs, changed in the
// permission window's manner: 新增 or 修改 make the record editable, 保存 stores it (or
// says why not, keeping what was typed), 取消 drops the change. It opens while the
// signed-in operator's identity may use 人事档案, which every change reads again.
class TPersonnelForm : public TForm {
    Q_OBJECT
public:
    TPersonnelForm();
    ~TPersonnelForm() override;

    QLabel *Label1; // "人事档案"
    QLabel *SearchLabel;
    QLineEdit *SearchEdit; // "查找": 档案号, 姓名, its pinyin or initials, citizen number
    QPushButton *SearchButton;
    QCheckBox *ShowAllCheck; // "显示全部": also the people no longer 在职
    QTreeWidget *DepartmentTree;
    QTableView *PersonGrid;
    TPersonListModel *Model;
    QLabel *CountLabel;

    QTabWidget *RecordTabs; // 基本情况, 学历学位, 简历, 家庭成员
    // The record's fields by person::Column; nullptr for those the program makes.
    QVector<QWidget *> Fields;
    QVector<QLabel *> FieldLabels;
    QLineEdit *FileNoEdit;
    QLineEdit *NameEdit;
    QLineEdit *CitizenNumberEdit;
    QLineEdit *BirthDateEdit;
    TCodeComboBox *SexCombo;
    QLabel *PhotoLabel; // the photo, or "无照片"
    QTableWidget *EducationTable;
    QTableWidget *ResumeTable;
    QTableWidget *FamilyTable;
    QVector<QPushButton *> RowButtons; // each row tab's 增行 and 删行

    QPushButton *AddButton;    // "新增"
    QPushButton *ChangeButton; // "修改"
    QPushButton *DeleteButton; // "删除"
    QPushButton *SaveButton;   // "保存"
    QPushButton *CancelButton; // "取消"
    QPushButton *PhotoButton;  // "照片…"
    QPushButton *CloseButton;  // "关闭"

    static const QString NoFile;    // the data set has no personnel file yet
    static const QString RightLost; // 人事档案 taken away meanwhile
    static const QString Mismatch;  // 出生日期 or 性别 against the citizen number
    static const QString NoPerson;  // 修改 or 删除 with nobody chosen

    // Asks for the photo file (the toolkit's open dialog); empty: none. Tests set it.
    static inline std::function<QString(QWidget *parent)> ChoosePhoto;

    // Opens the window on the data set's personnel file, or raises it when it is open;
    // says so and stays closed when the data set has no personnel file.
    void Open();
    bool Editing() const { return editing_; }

    void FormClose(QObject *Sender, TCloseAction &Action);
    void SearchButtonClick(QObject *Sender);
    void AddButtonClick(QObject *Sender);
    void ChangeButtonClick(QObject *Sender);
    void DeleteButtonClick(QObject *Sender);
    void SaveButtonClick(QObject *Sender);
    void CancelButtonClick(QObject *Sender);
    void PhotoButtonClick(QObject *Sender);
    // Leaving the citizen-number box: fills 出生日期 and 性别, or asks.
    void CitizenNumberLeft();

    // The record as the boxes hold it now, and shown in them.
    PersonRecord TypedRecord() const;
    void ShowRecord(const PersonRecord &record);

private:
    void CreateDesign();
    QWidget *CreateBasicPage();
    QWidget *CreateRowsPage(QTableWidget *&table, const char *name,
                            const QVector<PersonColumn> &columns);
    // Viewing or modifying: the boxes take input only while modifying, and the buttons
    // follow.
    void SetEditing(bool editing);
    // Reads the grid again on the search, the department and 显示全部, keeping `fileNo`'s
    // row current when it is still shown.
    void Query(const QString &fileNo = {});
    void FillDepartments();
    void ShowCurrentPerson();
    void ShowPhoto(const QByteArray &photo);
    bool StillPermitted();
    void LoadDictionaries();
    QString CurrentFileNo() const;
    const QVector<DictionaryEntry> &EntriesOf(const QString &dictionary) const;
    // The chosen department with those below it; empty for every department.
    QStringList ChosenDepartments() const;
    // Brings the box a refusal names into view, with the focus in it.
    void FocusRefused(const QString &table, int row, int column);

    std::unique_ptr<PersonnelStore> store_;                 // while the window is open
    QHash<QString, QVector<DictionaryEntry>> dictionaries_; // retired entries included
    KnownCodes codes_;
    bool checkingCitizenNumber_ = false;
    QString answeredFor_; // the citizen number the mismatch question was answered for
    bool editing_ = false;
    bool adding_ = false;
    PersonRecord shown_; // as read, with its change counter
    QByteArray photo_;   // the photo the record will store
};

// Made when first needed (FormWhenNeeded); the application owns it.
extern QPointer<TPersonnelForm> PersonnelForm;

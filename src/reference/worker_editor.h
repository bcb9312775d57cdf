#pragma once

#include "core/data_source.h"
#include "core/dataset.h"
#include "core/window.h"

class LookupCombo;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Editor of one worker: the name and the department whose caption is stored as the
// worker's position. `Tag` 1 adds a worker, 2 changes the worker `PersonId`. The list
// prepares the editor for one or the other before it shows it.
class TForm2 : public Window {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;          // "Данные о работнике"
    QLabel* Label1;                // "ФИО"
    QLineEdit* Edit1;              // the worker's full name
    QLabel* Label2;                // "Подразделение"
    LookupCombo* LCB_department;   // departments; its caption becomes the position
    QLabel* Label3;                // "Должность"
    LookupCombo* LCB_staffpos;     // staff positions; not stored
    QLabel* Label4;                // "Роль"
    LookupCombo* LCB_roles;        // roles; not stored
    QPushButton* Button1;          // "Записать"
    QPushButton* Button2;          // "Отмена"

    // The lookup tables, read whole.
    Dataset department;
    Dataset staffpos;
    Dataset roles;
    // The links of the three lookups to their tables.
    DataSource DS_department;
    DataSource DS_staffpos;
    DataSource DS_roles;

    // Writes of a worker; the list deletes through it too.
    Command cmd_person;

    // The worker being changed, and the version of its row the list read.
    int PersonId = 0;
    QString PersonVersion;

    // The caption, the mode, the lookups read afresh and the name: an empty one for a new
    // worker, the worker's own for a change.
    void prepareToAdd();
    void prepareToChange(int personId, const QString& name, const QString& version);
    // Reads the three lookup tables again so the lists show the server's rows.
    void reloadLookups();
    // Takes the worker `id` off the worker list.
    void deletePerson(const QVariant& id);

    // Handlers.
    void FormActivate();
    void Button1Click();          // save
    void FormMouseWheelDown();    // the focused lookup moves to its next row
    void FormMouseWheelUp();      // the focused lookup moves to its previous row

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void sendKeyToFocusedLookup(int key);
    void turnWheel(QWheelEvent* event);
    int wheelRemainder_ = 0;
};

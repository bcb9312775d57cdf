#include "reference/reference_list.h"

#include "core/controls.h"
#include "core/dataset.h"
#include "core/guard.h"
#include "core/message_box.h"
#include "reference/list_keys.h"
#include "rules/list_search.h"

#include <QEvent>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {
// The list's buttons are of one size; the layout places them.
QPushButton* listButton(QWidget* parent, const char* name, const QString& caption) {
    QPushButton* button = controls::button(parent, name, caption);
    button->resize(75, 25);
    return button;
}
}  // namespace

ReferenceList::ReferenceList(Dataset& dataset, QWidget* parent) : Window(parent), dataset_(dataset) {
    setFont(app::sansSerifFont());
    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFrame(false);
    Button1 = listButton(this, "Button1", QStringLiteral("Добавить"));
    Button2 = listButton(this, "Button2", QStringLiteral("Изменить"));
    Button3 = listButton(this, "Button3", QStringLiteral("Удалить"));
    Button4 = listButton(this, "Button4", QStringLiteral("Выход"));
    Button1->setDefault(true);

    connect(Edit1, &QLineEdit::textChanged, this, app::slot([this] { Edit1Change(); }));
    connect(Button1, &QPushButton::clicked, this, app::slot([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, app::slot([this] { Button2Click(); }));
    connect(Button3, &QPushButton::clicked, this, app::slot([this] { Button3Click(); }));
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    Edit1->installEventFilter(this);
    DBGrid1->viewport()->installEventFilter(this);
}

void ReferenceList::setColumns(const QList<GridColumn>& columns) { DBGrid1->showDataset(&dataset_, columns); }

void ReferenceList::layOutSearchBelowGrid(int width, int height, int gridHeight) {
    searchBelowGrid_ = true;
    belowGrid_ = height - gridHeight;
    for (QPushButton* button : {Button1, Button2, Button3, Button4})
        button->resize(75, 23);
    resize(width, height);
    placeSearchBelowGrid();
}

// The grid takes whatever height the window has above the search field and buttons;
// the search field follows right under it, the buttons keep to the bottom edge.
void ReferenceList::placeSearchBelowGrid() {
    const int gridHeight = height() - belowGrid_;
    const int buttonsTop = height() - 24;
    DBGrid1->setGeometry(0, 0, width(), gridHeight);
    Edit1->setGeometry(0, gridHeight, width(), 21);
    Button1->move(2, buttonsTop);
    Button2->move(79, buttonsTop);
    Button3->move(156, buttonsTop);
    Button4->move(width() - 77, buttonsTop);
}

void ReferenceList::resizeEvent(QResizeEvent* event) {
    Window::resizeEvent(event);
    if (searchBelowGrid_)
        placeSearchBelowGrid();
}

void ReferenceList::FormActivate() {
    if (Edit1->isVisibleTo(this))
        Edit1->setFocus();
}

void ReferenceList::Edit1Change() {
    const QString text = Edit1->text();
    if (list_search::showsAll(text, blankSearchShowsAll_)) {
        dataset_.setFiltered(false);
        return;
    }
    dataset_.setFilter([field = searchColumn_, text](const RowRef& row) { return list_search::matches(row[field], text); });
    dataset_.setFiltered(true);
}

bool ReferenceList::Edit1KeyDown(QKeyEvent* key) {
    if (key->key() == Qt::Key_Up) {
        if (dataset_.recNo() > 1)
            dataset_.setRecNo(dataset_.recNo() - 1);
        return true;
    }
    if (key->key() == Qt::Key_Down) {
        if (dataset_.recNo() < dataset_.recordCount())
            dataset_.setRecNo(dataset_.recNo() + 1);
        return true;
    }
    return searchKeys_ == SearchKeys::TypingOnly && !list_search::reachesTypingOnlyField(*key);
}

bool ReferenceList::offered(const QPushButton* button) const {
    return button->isVisibleTo(this) && button->isEnabled();
}

void ReferenceList::Button1Click() {
    if (offered(Button1))
        addRow();
}

void ReferenceList::Button2Click() {
    if (pickMode()) {
        if (!dataset_.isEmpty())
            pickRow();
        reject();
        return;
    }
    if (!dataset_.isEmpty())
        changeRow();
}

void ReferenceList::Button3Click() {
    if (!offered(Button3) || dataset_.isEmpty() || !msg::askDelete(deleteQuestion_))
        return;
    deleteRow();
}

void ReferenceList::DBGrid1DblClick() { Button2Click(); }

void ReferenceList::enterPickMode(bool showChoose) {
    Tag = 1;
    Button2->setText(QStringLiteral("Выбрать"));
    Button2->setDefault(true);
    if (showChoose)
        Button2->setVisible(true);
    Button1->setVisible(false);
    Button3->setVisible(false);
    Edit1->setVisible(true);
    Edit1->clear();
}

void ReferenceList::prepareToBrowse() {
    Tag = 0;
    dataset_.open();
    Button2->setDefault(false);
    Button2->setText(QStringLiteral("Изменить"));
    if (addsAndDeletes_) {
        Button1->setVisible(true);
        Button3->setVisible(true);
    }
}

void ReferenceList::finishBrowsing() { dataset_.close(); }

void ReferenceList::browse() {
    prepareToBrowse();
    exec();
    finishBrowsing();
}

void ReferenceList::leavePickMode() {
    Button2->setDefault(false);
    Edit1->setVisible(false);
}

void ReferenceList::reopenAtRow(int recNo) {
    dataset_.reopen();
    returnToRow(recNo);
}

void ReferenceList::reopenAtFirstRow() { dataset_.reopen(); }

void ReferenceList::returnToRow(int recNo) {
    if (!dataset_.isEmpty())
        dataset_.setRecNo(recNo);
}

int ReferenceList::showEditor(QDialog* editor) {
    const int result = editor->exec();
    FormActivate();
    return result;
}

bool ReferenceList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        bool consumed = false;
        app::guarded([&] { consumed = Edit1KeyDown(static_cast<QKeyEvent*>(event)); });
        return consumed;
    }
    if (watched == DBGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        app::guarded([this] { DBGrid1DblClick(); });
        return true;
    }
    return Window::eventFilter(watched, event);
}

void ReferenceList::showEvent(QShowEvent* event) {
    // A button the opener hid is not offered (pick mode adds and deletes nothing), and
    // it is disabled too, so that no other way (the accessibility interface, a click
    // from code) reaches what it does.
    for (QPushButton* button : {Button1, Button3})
        button->setEnabled(button->isVisibleTo(this));
    // Making "Выбрать" the default takes that role from "Добавить"; once an opener
    // takes it back from "Выбрать", "Добавить" is the default again, as designed.
    if (!Button2->isDefault())
        Button1->setDefault(true);
    // A search field that is hidden filters nothing: otherwise a list opened after a
    // pick would show part of its rows with no sign why and no way to see the rest.
    if (!Edit1->isVisibleTo(this) && !Edit1->text().isEmpty())
        Edit1->clear();
    forgetPick();
    Window::showEvent(event);
    FormActivate();
}

bool ReferenceList::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return Window::event(event);
}

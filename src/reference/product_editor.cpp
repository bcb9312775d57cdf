/*
 * Checks a typed mark and rate and writes them over one existing product row. The editor keeps no
 * id of its own: Button1Click takes the id and row version from the current row of
 * DataModule6->Izdel, so that row must stay the one whose values fill the fields while the window
 * is open. Typed input passes a key filter for the rate, then the checks on the whole text, then
 * reference_save, which locks, checks for a duplicate and writes in one transaction. Every outcome
 * but a duplicate closes the window and reopens the dataset.
 */
#include "reference/product_editor.h"

#include "core/controls.h"
#include "core/data_module.h"
#include "windows/forms.h"
#include "core/guard.h"
#include "core/message_box.h"
#include "rules/product_groups.h"
#include "rules/product_rate.h"
#include "reference/reference_save.h"
#include "reference/stored_text.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

namespace {

// Another product with the same mark in any letter case; the product itself is left out.
const QString kCountSameMark = QStringLiteral(
    "select count(*) as cnt from accounts_dep.izdel where upper(marka) = upper(:marka) and id <> :id");

// Shown when the count finds another such mark, and also when the server's unique index refuses
// the write.
const QString kMarkTaken = QStringLiteral("Такая марка изделия уже заведена!");

// A product is a row of the goods table: the change rewrites that row, so the product
// keeps its id (which operations and records name) and no second goods row appears.
const QString kUpdateProduct = QStringLiteral(
    "update cmn_gds_and_srv.gds_and_srv set s_caption = :marka, massa = cast(:massa as numeric), s_group = :nom "
    "where id = :id");

// The goods row of the product, as the products list reads its version.
const QString kLockProduct =
    QStringLiteral("select xmin::text from cmn_gds_and_srv.gds_and_srv where id = :id for update");

// cmn_gds_and_srv.gds_and_srv.s_caption is varchar(254).
constexpr int kMarkLength = 254;

QLineEdit* makeEdit(QWidget* parent, const char* name, QRect geometry) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(geometry);
    edit->setFrame(false);   // flat, as the floor's other editors
    return edit;
}

}  // namespace

TForm7::TForm7(QWidget* parent) : Window(parent) {
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("Изделие"));
    setFixedSize(460, 95);

    const controls::CaptionedBox captioned = controls::captionedBox(this, QStringLiteral("Данные об изделии"), {4, 0, 452, 58});
    GroupBox1 = captioned.box;
    QWidget* box = captioned.fields;

    Label1 = controls::label(box, "Label1", QStringLiteral("Марка"), {6, 24, 40, 21});
    Edit1 = makeEdit(box, "Edit1", {46, 24, 289, 21});
    Label2 = controls::label(box, "Label2", QStringLiteral("Расценка"), {341, 24, 56, 21});
    Edit2 = makeEdit(box, "Edit2", {399, 24, 49, 21});
    // The filter sees key presses only. Text pasted with the mouse or set from code goes past it,
    // so Button1Click still converts the whole text.
    Edit2->installEventFilter(this);

    Button1 = controls::button(this, "Button1", QStringLiteral("Записать"), {8, 64, 75, 25});
    Button1->setDefault(true);
    Button2 = controls::button(this, "Button2", QStringLiteral("Отмена"), {377, 64, 75, 25});

    connect(Button1, &QPushButton::clicked, this, app::slot([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

// Fills the window but not the product's identity: the caller must have made the product the
// current row of Izdel.
void TForm7::prepareToChange(const QString& mark, const QString& rate) {
    setWindowTitle(QStringLiteral("Изменение данных изделия"));
    Tag = 2;
    Edit1->setText(mark);
    Edit2->setText(rate);
}

// Runs at each showing and each window activation, so coming back from another window moves the
// cursor to the mark even if the rate was being edited.
void TForm7::FormActivate() { Edit1->setFocus(); }

QChar TForm7::Edit2KeyPress(QChar key) const { return product_rate::filterKey(key); }

void TForm7::Button1Click() {
    const QString mark = Edit1->text().trimmed();
    const QString boxes = Edit2->text().trimmed();
    if (mark.isEmpty() || boxes.isEmpty()) {
        msg::error(QStringLiteral("Все поля должны быть заполнены!"));
        return;
    }
    // The length is taken after trimming: 254 passes, 255 is refused. QString counts UTF-16 units,
    // so a character outside the basic plane counts as two and the check is never looser than the
    // column.
    if (mark.size() > kMarkLength) {
        msg::error(QStringLiteral("Марка изделия не может быть длиннее %1 символов!").arg(kMarkLength));
        return;
    }
    if (stored_text::hasControlCharacters(mark)) {
        msg::error(QStringLiteral("Марка изделия не может содержать управляющие символы!"));
        return;
    }
    // The rate stays text up to the cast in kUpdateProduct, so no binary floating point rounding
    // happens here.
    const std::optional<QString> rate = product_rate::serverText(boxes);
    if (!rate) {
        msg::error(QStringLiteral("Расценка должна быть числом, не больше 22 цифр до точки!"));
        return;
    }
    Dataset& products = DataModule6->Izdel;
    const qlonglong id = products.value(QStringLiteral("id")).toLongLong();
    reference_save::Save save;
    save.duplicateCount = kCountSameMark;
    // Only the comparison is in upper case: "Ab1" is looked up as "AB1" but stored as typed.
    // Passing the id lets a save that changes only the rate keep its own mark.
    save.duplicateParams = {{QStringLiteral("marka"), QLocale().toUpper(mark)}, {QStringLiteral("id"), id}};
    save.change = reference_save::Change{kLockProduct, id, products.value(QStringLiteral("row_version")).toString()};
    // Runs inside save(), after the lock and the duplicate check and before the commit, so the
    // locals captured by reference are still alive.
    save.write = [&] {
        Command& write = DataModule6->SQL_exec;
        write.setSql(kUpdateProduct);
        write.setParam(QStringLiteral("marka"), mark);
        write.setParam(QStringLiteral("massa"), *rate);
        // The group is worked out again from the mark at each save, so a rename can move the
        // product to another group.
        write.setParam(QStringLiteral("nom"), product_groups::groupName(mark));
        write.setParam(QStringLiteral("id"), id);
        write.execute(QStringLiteral("Изменение изделия"));
    };
    reference_save::conclude(*this, reference_save::save(DataModule6->ADO_DB, save), kMarkTaken,
                             [&products] { products.reopen(); });
}

bool TForm7::eventFilter(QObject* watched, QEvent* event) {
    if (watched != Edit2 || event->type() != QEvent::KeyPress)
        return Window::eventFilter(watched, event);
    // Only typed characters go through the rule; the keys that edit or move in the
    // field (Delete, arrows) and the window's own keys (Enter, Esc, Tab) act as usual.
    auto* key = static_cast<QKeyEvent*>(event);
    // Some of these keys carry text of their own, such as a carriage return for Enter, which the
    // rule would otherwise judge as a typed character.
    switch (key->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return false;
    default:
        break;
    }
    const QString typed = key->text();
    if (typed.isEmpty())
        return false;
    QString passed;
    for (const QChar c : typed) {
        const QChar kept = Edit2KeyPress(c);
        if (!kept.isNull())
            passed += kept;
    }
    // An unchanged key is left to the field. Otherwise the original event is swallowed and what
    // remains is inserted by hand, replacing any selection as typing would.
    if (passed == typed)
        return false;
    if (!passed.isEmpty())
        Edit2->insert(passed);
    return true;
}

void TForm7::showEvent(QShowEvent* event) {
    Window::showEvent(event);
    FormActivate();
}

bool TForm7::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return Window::event(event);
}

/*
 * Turns the raw names and JSON values of a logged change into words for people. One table gives a
 * column its caption and Kind, valueWords words a value by that Kind, and columnChanges walks the
 * table to collect what a change touched. changesText joins the result into one line, and
 * subjectText says whom or what the row is about. Where an id stands for something, the name kept
 * with the change goes before today's name, and a number is shown when neither is known.
 */
#include "history/change_words.h"

#include "rules/session_name.h"
#include "rules/journal_rules.h"
#include "rules/operation_text.h"

#include <QDate>
#include <QDateTime>
#include <QJsonValue>
#include <QLocale>

namespace history {

namespace {

// Plain: a number that names something (a year, a month), written without a group
// separator.
enum class Kind { Text, Number, Plain, Date, Worker, Product, OperationType, Operation, ProductKind, Shift, Colour, Mark };

// A column is found by table and name together, because the same name can need other words
// elsewhere: "smena" is in two tables, and "prize" has two captions.
struct ColumnWords {
    QString table;
    QString column;
    QString caption;
    Kind kind;
};

// One table for every column shown: the grid, the workbook, the report and the
// file all read their captions and value words here.
const QList<ColumnWords>& columnWords() {
    // Built once, at the first call. The order of the entries is also the order in which a
    // change's columns are shown.
    static const QList<ColumnWords> columns = [] {
        QList<ColumnWords> list = {
            {kRecords, "data", "Дата", Kind::Date},
            {kRecords, "smena", "Смена", Kind::Shift},
            {kRecords, "w_id", "Рабочий", Kind::Worker},
            {kRecords, "i_id", "Изделие", Kind::Product},
            {kRecords, "o_id", "Операция", Kind::Operation},
            {kRecords, "color", "Цвет", Kind::Colour},
            {kRecords, "time", "Часы", Kind::Number},
            {kRecords, "kol_vo", "Кол-во", Kind::Number},
            {kRecords, "brak", "Брак", Kind::Number},
            {kRecords, "cena", "Цена", Kind::Number},
            {kRecords, "prize", "Премия (%)", Kind::Number},
            {kRecords, "ok", "Приемка", Kind::Mark},
            {kRecords, "vvod", "Заведен", Kind::Date},
            {kOperations, "vid", "Вид операции", Kind::OperationType},
            {kOperations, "i_id", "Изделие", Kind::Product},
            {kOperations, "naimen", "Вид", Kind::ProductKind},
            {kOperations, "cena_new", "Цена", Kind::Number},
            {kNorms, "o_id", "Операция", Kind::Operation},
            {kNorms, "norma", "Норматив", Kind::Number},
            {kNorms, "prize", "Премия, %", Kind::Number},
            {kNorms, "price", "Цена", Kind::Number},
            {kPersons, "s_caption", "Фамилия И.О.", Kind::Text},
            {kPersons, "s_staffpos_hl", "Должность", Kind::Text},
            {kPersons, "s_code", "Табельный номер", Kind::Text},
            {kPersons, "d_end", "Снят с учета", Kind::Date},
            {kProducts, "s_caption", "Марка", Kind::Text},
            {kProducts, "massa", "Расценка", Kind::Number},
            {kProducts, "s_group", "Группа", Kind::Text},
            {kOperationTypes, "vid", "Вид операции", Kind::Text},
            {kTimeSheet, "w_id", "Рабочий", Kind::Worker},
            {kTimeSheet, "smena", "Смена", Kind::Shift},
            {kTimeSheet, "month", "Месяц", Kind::Plain},
            {kTimeSheet, "year", "Год", Kind::Plain},
            {kPeriodClose, "closed_until", "Закрыт по", Kind::Date},
            {kPeriodClose, "reason", "Причина открытия", Kind::Text},
        };
        // The time sheet has one column per day, d1 to d31, so its entries are made in a loop.
        for (int day = 1; day <= 31; ++day)
            list.append({kTimeSheet, QStringLiteral("d%1").arg(day), QStringLiteral("День %1").arg(day), Kind::Number});
        return list;
    }();
    return columns;
}

// Stands for a value that is present but null, and for a subject or session that is unknown.
const QString kNothing = QStringLiteral("—");

// Writes as few digits as the number needs, so 12.50 reads as 12.5 with the locale's decimal sign.
// The locale may also group the thousands.
QString numberWords(const QJsonValue& value) {
    const double number = value.toDouble();
    return QLocale().toString(number, 'f', QLocale::FloatingPointShortest);
}

// A date or a date-time as the server writes it in JSON; the day is what counts.
QString dateWords(const QJsonValue& value) {
    // The first ten characters are the day: "2026-12-16T10:15:03" gives "2026-12-16". Text that is
    // no date is shown as it came.
    const QString text = value.toString();
    QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    return date.isValid() ? QLocale().toString(date, QLocale::ShortFormat) : text;
}

// An id without a name still tells which row is meant, as in "рабочий №9".
QString orNumber(const QString& name, const QString& what, long long id) {
    return name.isEmpty() ? QStringLiteral("%1 №%2").arg(what).arg(id) : name;
}

// The name a referred row had when the change was made, as the log row keeps it.
QString nameAtChange(const QJsonObject& namesOfColumn, long long id) {
    // JSON keys are strings, so id 9 is looked up as "9". A missing key gives an empty text, which
    // sends the caller on to today's names.
    return namesOfColumn.value(QString::number(id)).toString().trimmed();
}

// `stored` holds the names of the column's ids at the change; today's names stand in
// for a log row that keeps none.
QString valueWords(Kind kind, const QJsonValue& value, const FloorNames& names, const QJsonObject& stored) {
    // Tested before any conversion, because null would otherwise become id 0 and be worded as a
    // real value.
    if (value.isNull() || value.isUndefined())
        return kNothing;
    const long long id = value.toInteger();
    // These four kinds hold ids of other rows. The name kept with the change wins even if the row
    // has been renamed or deleted since.
    if (kind == Kind::Worker || kind == Kind::Product || kind == Kind::OperationType || kind == Kind::Operation)
        if (const QString name = nameAtChange(stored, id); !name.isEmpty())
            return name;
    switch (kind) {
    case Kind::Text:
        // A column of text may still arrive as a JSON number, for which toString() would give an
        // empty text.
        return value.isString() ? value.toString().trimmed() : numberWords(value);
    case Kind::Number:
        return value.isDouble() ? numberWords(value) : value.toString();
    case Kind::Plain:
        // Written without the locale, so the year 2026 cannot turn into a number with a group
        // separator.
        return value.isDouble() ? QString::number(id) : value.toString();
    case Kind::Date:
        return dateWords(value);
    case Kind::Worker:
        return orNumber(names.worker(id), QStringLiteral("рабочий"), id);
    case Kind::Product:
        return orNumber(names.productById.value(id), QStringLiteral("изделие"), id);
    case Kind::OperationType:
        return orNumber(names.typeById.value(id), QStringLiteral("вид операции"), id);
    case Kind::Operation:
        return orNumber(names.operation(id), QStringLiteral("операция"), id);
    case Kind::ProductKind:
        return operation_text::kindText(static_cast<int>(id));
    case Kind::Shift:
        // Number 4 has a word of its own; the others read as "Смена №2".
        return id == 4 ? QStringLiteral("Переработка") : QStringLiteral("Смена №%1").arg(id);
    case Kind::Colour:
        // Zero and below mean no colour and 1 has its own word. Any other number is shown as a RAL
        // code, so 9003 becomes "RAL 9003".
        if (id <= 0)
            return QStringLiteral("нет");
        return id == 1 ? QStringLiteral("грунт") : QStringLiteral("RAL %1").arg(id);
    case Kind::Mark:
        return journal::isAcceptedMark(value.toString()) ? QStringLiteral("принято") : QStringLiteral("не принято");
    }
    return value.toString();
}

// A column the table above does not name (a reference of the surrounding database)
// shows by its own name, as it is.
QString plainWords(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined())
        return kNothing;
    return value.isDouble() ? numberWords(value) : value.toString();
}

}  // namespace

// The window fills its table filter from this list, so the order here is the order of the choices
// there.
const QList<QPair<QString, QString>>& tableCaptions() {
    static const QList<QPair<QString, QString>> captions = {
        {kRecords, QStringLiteral("Записи")},
        {kOperations, QStringLiteral("Операции")},
        {kNorms, QStringLiteral("Нормы")},
        {kPersons, QStringLiteral("Рабочие")},
        {kTimeSheet, QStringLiteral("Табель")},
        {kProducts, QStringLiteral("Изделия")},
        {kOperationTypes, QStringLiteral("Виды операций")},
        {kPeriodClose, QStringLiteral("Закрытие периода")},
    };
    return captions;
}

// A table that is not in the list is shown by its name in the log, so its lines are not left
// without one.
QString tableCaption(const QString& table) {
    for (const auto& [name, caption] : tableCaptions())
        if (name == table)
            return caption;
    return table;
}

// Whatever is neither an insert nor a delete reads as a change.
QString operationCaption(const QString& operation) {
    if (operation == QLatin1String("INSERT"))
        return QStringLiteral("Добавление");
    if (operation == QLatin1String("DELETE"))
        return QStringLiteral("Удаление");
    return QStringLiteral("Изменение");
}

QString sessionCaption(const QString& applicationName) {
    if (applicationName.trimmed().isEmpty())
        return kNothing;
    // Any login may send any words as its application name: they are shown as what
    // the client said, never as who worked (the login user of its own column is that).
    QString said = applicationName;
    // A recognised session name is replaced by the role's caption, with its fourth word added
    // after a comma if it has one. With three words or fewer the caption stands alone. A name that
    // is not recognised is shown whole.
    if (const std::optional<roles::Role> role = app::roleOfSessionName(applicationName)) {
        const QStringList words = applicationName.split(u' ');
        const QString caption = app::roleCaption(*role);
        said = words.size() > 3 ? caption + QStringLiteral(", ") + words[3] : caption;
    }
    return QStringLiteral("со слов клиента: ") + said;
}

// Works in two passes: first the columns of the table above in its order, then, for an update, the
// remaining ones under their own names. Inserts and deletes carry whole rows, so their columns
// without a caption are left out.
QList<ColumnChange> columnChanges(const Change& change, const FloorNames& names) {
    const bool update = change.operation == QLatin1String("UPDATE");
    QList<ColumnChange> columns;
    QStringList shown;
    // Adds nothing when the column is on neither side. The flags keep an absent side apart from a
    // null one: an absent side has an empty text and a false flag, a null one has a dash and a
    // true flag.
    auto add = [&](const QString& column, const QString& caption, auto words) {
        const bool hasBefore = change.before.contains(column);
        const bool hasAfter = change.after.contains(column);
        if (!hasBefore && !hasAfter)
            return;
        // Remembered so that the second pass does not list the column again.
        shown.append(column);
        columns.append({caption, hasBefore ? words(change.before.value(column)) : QString(),
                        hasAfter ? words(change.after.value(column)) : QString(), hasBefore, hasAfter});
    };
    for (const ColumnWords& c : columnWords())
        if (c.table == change.table) {
            // The kept names are grouped by column, and a column without any gives an empty
            // object, which makes valueWords use today's names.
            const QJsonObject stored = change.names.value(c.column).toObject();
            add(c.column, c.caption, [&](const QJsonValue& v) { return valueWords(c.kind, v, names, stored); });
        }
    // If an update changes "kol_vo" and a column not in the table, the first pass has taken
    // "kol_vo" and this one adds the other.
    if (update) {
        const QJsonObject& all = change.after;
        for (auto it = all.begin(); it != all.end(); ++it)
            if (!shown.contains(it.key()))
                add(it.key(), it.key(), plainWords);
    }
    return columns;
}

QString columnChangeText(const ColumnChange& column) {
    // A change from 5 to 7 reads "Кол-во: 5 → 7". The three texts go into one arg() call, so a
    // value that contains "%3" is left as it is.
    if (column.hasBefore && column.hasAfter)
        return QStringLiteral("%1: %2 → %3").arg(column.caption, column.before, column.after);
    // With one side there is no arrow: an insert shows its new value and a delete its old one.
    return QStringLiteral("%1: %2").arg(column.caption, column.hasAfter ? column.after : column.before);
}

// A change with no column to show gives an empty text.
QString changesText(const Change& change, const FloorNames& names) {
    QStringList parts;
    for (const ColumnChange& column : columnChanges(change, names))
        parts.append(columnChangeText(column));
    return parts.join(QStringLiteral("; "));
}

// Goes from the best source to the weakest: the subject kept with the change, then what the
// table's own rows can tell, then today's names, and at last a number or a dash.
QString subjectText(const Change& change, const FloorNames& names) {
    if (const QString atChange = change.subject.trimmed(); !atChange.isEmpty())
        return atChange;
    // A log row written before the log kept names: today's names.
    if (change.table == kRecords || change.table == kPersons || change.table == kTimeSheet)
        return change.workerName.isEmpty() ? kNothing : change.workerName;
    // A closing concerns every record and time sheet row up to its date.
    if (change.table == kPeriodClose)
        return QStringLiteral("Период");
    // The row's own values first (a deleted row is no longer in the names), then the
    // names as they are now.
    const QJsonObject& row = change.after.isEmpty() ? change.before : change.after;
    // These rows carry their own name. An update holds just the changed columns, so one that
    // touched the price alone has no name here and gives a dash.
    if (change.table == kProducts || change.table == kOperationTypes) {
        const QString own = row.value(change.table == kProducts ? QStringLiteral("s_caption") : QStringLiteral("vid"))
                                .toString()
                                .trimmed();
        return own.isEmpty() ? kNothing : own;
    }
    if (change.table == kNorms) {
        // An update that left the operation alone has no "o_id", and then today's link from the
        // norm to its operation is used. A null "o_id" counts as present and becomes 0.
        const QJsonValue fromRow = row.value(QStringLiteral("o_id"));
        const long long operation =
            fromRow.isUndefined() ? names.operationOfNorm.value(change.rowId, 0) : fromRow.toInteger();
        // With no operation known, the norm's own number is shown, as in "норма №12".
        if (!operation)
            return QStringLiteral("норма №%1").arg(change.rowId);
        return orNumber(names.operation(operation), QStringLiteral("операция"), operation);
    }
    // What is left is named as an operation. Today's name comes first; if there is none, as for a
    // deleted operation, it is composed from the row's product, type and kind.
    const QString name = names.operation(change.rowId);
    // Both ids are needed for a composed name. An update may hold one of them or neither, and the
    // number is shown then.
    if (name.isEmpty() && row.contains(QStringLiteral("vid")) && row.contains(QStringLiteral("i_id")))
        return operation_text::compose(names.productById.value(row.value(QStringLiteral("i_id")).toInteger()),
                                       names.typeById.value(row.value(QStringLiteral("vid")).toInteger()),
                                       row.value(QStringLiteral("naimen")).toInt());
    return orNumber(name, QStringLiteral("операция"), change.rowId);
}

}  // namespace history

#include "core/connection.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <clocale>
#include <cstdio>

// The process takes the user's locale for people and keeps the C library's numbers in
// the C form, for the driver and the workbook writer. The test command runs this
// under ru_RU.UTF-8, the floor's locale.
class UserLocaleTest : public QObject {
    Q_OBJECT
private slots:
    void cLibraryNumbersStayInTheCForm() {
        Connection connection(QStringLiteral("locale_probe"));
        QCOMPARE(QByteArray(std::localeconv()->decimal_point), QByteArray("."));
        char printed[32];
        std::snprintf(printed, sizeof printed, "%.1f", 0.7);
        QCOMPARE(QByteArray(printed), QByteArray("0.7"));
    }

    // People see the user's own separator and Qt's own texts in the user's language.
    void peopleSeeTheirLanguage() {
        const QLocale user = QLocale::system();
        const bool russian = user.language() == QLocale::Russian;
        QCOMPARE(QLocale().decimalPoint(), user.decimalPoint());

        QMessageBox question(QMessageBox::Question, QStringLiteral("Удаление"), QStringLiteral("Удалить?"),
                             QMessageBox::Yes | QMessageBox::No);
        const QString yes = question.button(QMessageBox::Yes)->text().remove(u'&');
        const QString no = question.button(QMessageBox::No)->text().remove(u'&');
        QCOMPARE(yes, russian ? QStringLiteral("Да") : QStringLiteral("Yes"));
        QCOMPARE(no, russian ? QStringLiteral("Нет") : QStringLiteral("No"));

        QDialogButtonBox buttons(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Save)->text().remove(u'&'),
                 russian ? QStringLiteral("Сохранить") : QStringLiteral("Save"));
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text().remove(u'&'),
                 russian ? QStringLiteral("Отмена") : QStringLiteral("Cancel"));
    }
};

QTEST_MAIN(UserLocaleTest)
#include "tst_user_locale.moc"

#include "app/access_codes.h"
#include "core/settings.h"

#include <QTemporaryDir>
#include <QtTest>

using roles::Role;

Q_DECLARE_METATYPE(std::optional<roles::Role>)

// The access codes: kept only as hashes, compared whole and in letter case, in a
// fixed order of the roles.
class AccessCodesTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // Settings holding these codes (setting name → code), nothing else.
    void useCodes(const QList<QPair<QString, QString>>& codes) {
        static int file = 0;
        app::settings::useFile(dir_.filePath(QStringLiteral("codes%1.conf").arg(++file)));
        for (const auto& [setting, code] : codes)
            QVERIFY(app::codes::store(setting, code));
    }

    QString allCodesFile_;

private slots:
    // The five codes of a complete settings file, hashed once for every case below.
    void initTestCase() {
        useCodes({{"economist", "econom"}, {"foreman", "foreman"}, {"warehouse", "sklad"},
                  {"admin1", "12345678"}, {"admin2", "2468"}});
        allCodesFile_ = app::settings::store().fileName();
    }

    void trimmed_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");
        QTest::newRow("as typed") << "sklad" << "sklad";
        QTest::newRow("blanks around") << "  sklad   " << "sklad";
        QTest::newRow("tab and line feed") << "\tsklad\r\n" << "sklad";
        QTest::newRow("control characters") << QStringLiteral("\x01sklad\x1b\x7f") << "sklad";
        QTest::newRow("blank inside is kept") << " skl ad " << "skl ad";
        QTest::newRow("nothing but blanks") << " \t " << "";
    }
    void trimmed() {
        QFETCH(QString, typed);
        QFETCH(QString, code);
        QCOMPARE(app::codes::trimmed(typed), code);
    }

    // The setting holds a salted hash: neither the code nor the same text twice.
    void storedAsHashOnly() {
        useCodes({{"foreman", "foreman"}});
        QSettings& s = app::settings::store();
        const QString stored = s.value("codes/foreman").toString();
        QVERIFY(stored.startsWith(QLatin1String("$argon2id$")));
        QVERIFY(!stored.contains(QLatin1String("foreman")));
        QFile file(s.fileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().count("foreman"), 1);   // the key name only
        QVERIFY(app::codes::hash("foreman") != app::codes::hash("foreman"));
        QVERIFY(app::codes::matches("foreman", stored));
    }

    void refusedToStore_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("code");
        QTest::newRow("empty code") << "economist" << "";
        QTest::newRow("blanks only") << "economist" << "   ";
        QTest::newRow("unknown role") << "boss" << "secret";
    }
    void refusedToStore() {
        QFETCH(QString, setting);
        QFETCH(QString, code);
        useCodes({});
        QVERIFY(!app::codes::store(setting, code));
        QVERIFY(app::settings::store().allKeys().isEmpty());
    }

    void roleOf_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<roles::Role>>("role");
        QTest::newRow("economist") << "econom" << std::optional(roles::Role::Economist);
        QTest::newRow("foreman") << "foreman" << std::optional(roles::Role::Foreman);
        QTest::newRow("warehouse") << "sklad" << std::optional(roles::Role::Warehouse);
        QTest::newRow("first administrator") << "12345678" << std::optional(roles::Role::Administrator);
        QTest::newRow("second administrator") << "2468" << std::optional(roles::Role::Administrator);
        QTest::newRow("blanks around") << "  sklad\t" << std::optional(roles::Role::Warehouse);
        QTest::newRow("other letter case") << "Sklad" << std::optional<roles::Role>();
        QTest::newRow("all capitals") << "FOREMAN" << std::optional<roles::Role>();
        QTest::newRow("part of a code") << "skla" << std::optional<roles::Role>();
        QTest::newRow("code with more after it") << "skladx" << std::optional<roles::Role>();
        QTest::newRow("empty") << "" << std::optional<roles::Role>();
        QTest::newRow("blanks only") << "   " << std::optional<roles::Role>();
    }
    void roleOf() {
        QFETCH(QString, typed);
        QFETCH(std::optional<roles::Role>, role);
        app::settings::useFile(allCodesFile_);
        QCOMPARE(app::codes::roleOf(app::codes::trimmed(typed)), role);
    }

    // A settings file without a role's code never grants that role, whatever is typed.
    void missingCodeGrantsNothing() {
        useCodes({{"economist", "econom"}});
        for (const QString& typed : {QString(), QStringLiteral(" "), QStringLiteral("foreman"), QStringLiteral("0")})
            QCOMPARE(app::codes::roleOf(app::codes::trimmed(typed)), std::optional<roles::Role>());
        QCOMPARE(app::codes::roleOf("econom"), std::optional(roles::Role::Economist));
    }

    // A value that is not a hash (typed into the file by hand) matches nothing, not
    // even itself.
    void codeInTheClearGrantsNothing() {
        useCodes({});
        app::settings::store().setValue("codes/admin2", "2468");
        QCOMPARE(app::codes::roleOf("2468"), std::optional<roles::Role>());
    }

    // When two settings hold the same code, the first role in the order decides.
    void firstRoleInOrderDecides() {
        useCodes({{"admin1", "same"}, {"warehouse", "same"}, {"foreman", "same"}});
        QCOMPARE(app::codes::roleOf("same"), std::optional(roles::Role::Foreman));
    }
};

QTEST_GUILESS_MAIN(AccessCodesTest)
#include "tst_access_codes.moc"

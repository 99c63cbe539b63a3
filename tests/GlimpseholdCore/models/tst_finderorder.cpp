#include "models/FinderOrder.h"

#include "TestMain.h"

#include <QLocale>
#include <QTest>

#include <thread>

using namespace glimpsehold;

class tst_FinderOrder : public QObject {
    Q_OBJECT
private slots:
    void compare_data();
    void compare();
};

void tst_FinderOrder::compare_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");

    // The C/POSIX locale is where numbers and case would be lost; the rest
    // show the same rules hold under the user's language.
    const QStringList locales{u"C"_qs, u"en_US"_qs, u"de_DE"_qs, u"sv_SE"_qs, u"ja_JP"_qs};
    for (const QString &locale : locales) {
        const auto row = [&](const char *what) -> QTestData & {
            return QTest::addRow("%s: %s", qPrintable(locale), what) << locale;
        };
        // runs of digits by value
        row("2 before 10") << u"Shots 2"_qs << u"Shots 10"_qs << -1;
        row("10 after 9") << u"Shots 10"_qs << u"Shots 9"_qs << 1;
        row("numbers inside") << u"v2 notes"_qs << u"v12 notes"_qs << -1;
        // letter case disregarded
        row("same but case") << u"shots"_qs << u"SHOTS"_qs << 0;
        row("lower before upper letter") << u"alpha"_qs << u"Beta"_qs << -1;
        row("upper before lower letter") << u"Alpha"_qs << u"beta"_qs << -1;
        row("case and numbers") << u"folder 9"_qs << u"Folder 10"_qs << -1;
        row("prefix first") << u"Shots"_qs << u"shots 2"_qs << -1;
    }
}

void tst_FinderOrder::compare()
{
    QFETCH(QString, locale);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);

    // The comparison keeps one collator per thread, made from the default
    // locale of that moment: a fresh thread sees the locale set here.
    const QLocale previous;
    QLocale::setDefault(QLocale(locale));
    int forward = 0, backward = 0;
    std::thread([&] {
        forward = FinderOrder::compare(a, b);
        backward = FinderOrder::compare(b, a);
    }).join();
    QLocale::setDefault(previous);

    const auto signOf = [](int value) { return (value > 0) - (value < 0); };
    QCOMPARE(signOf(forward), sign);
    QCOMPARE(signOf(backward), -sign);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_FinderOrder)
#include "tst_finderorder.moc"

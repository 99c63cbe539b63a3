#include "looks/AppIcon.h"
#include "looks/Symbols.h"
#include "looks/WindowPalettes.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

using namespace glimpsehold;

namespace {

QIcon solidIcon(QColor color)
{
    QPixmap pixmap(64, 64);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// Which part of a picture is drawn: the bounding box of pixels unlike the corner.
QRect drawnArea(const QImage &image)
{
    const QRgb background = image.pixel(0, 0);
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                area |= QRect(x, y, 1, 1);
    return area;
}

} // namespace

class tst_AppIcon : public QObject {
    Q_OBJECT
private slots:
    void init();
    void looksUpEachInstalledApplicationOnce();
    void notInstalledIsAskedAgain();
    void placeholderFillsMostOfTheSquare();
    void iconsShareOneImageAtTheirOwnSizes();
};

void tst_AppIcon::init()
{
    QApplication::setPalette(WindowPalettes::forScheme(ColorScheme::light));
}

void tst_AppIcon::looksUpEachInstalledApplicationOnce()
{
    int asked = 0;
    AppIconCache cache([&](const QString &id) -> std::optional<QIcon> {
        ++asked;
        if (id == u"org.example.Notes.desktop"_qs)
            return solidIcon(Qt::red);
        if (id == u"iconless.desktop"_qs)
            return QIcon(); // installed, but nothing to show
        return std::nullopt;
    });
    QVERIFY(!cache.icon(std::nullopt));
    QVERIFY(!cache.icon(QString()));
    QCOMPARE(asked, 0);

    QVERIFY(cache.icon(u"org.example.Notes.desktop"_qs));
    QVERIFY(cache.icon(u"org.example.Notes.desktop"_qs));
    QCOMPARE(asked, 1);

    QVERIFY(!cache.icon(u"iconless.desktop"_qs));
    QVERIFY(!cache.icon(u"iconless.desktop"_qs));
    QCOMPARE(asked, 2);
    QVERIFY(cache.holds(u"iconless.desktop"_qs));
}

void tst_AppIcon::notInstalledIsAskedAgain()
{
    bool installed = false;
    AppIconCache cache([&](const QString &) -> std::optional<QIcon> {
        return installed ? std::optional<QIcon>(solidIcon(Qt::red)) : std::nullopt;
    });
    QVERIFY(!cache.icon(u"later.desktop"_qs));
    QVERIFY(!cache.holds(u"later.desktop"_qs));
    installed = true;
    QVERIFY(cache.icon(u"later.desktop"_qs));
    QVERIFY(cache.holds(u"later.desktop"_qs));
}

void tst_AppIcon::placeholderFillsMostOfTheSquare()
{
    AppIconCache cache([](const QString &) { return std::optional<QIcon>(); });
    for (const std::optional<QString> &id : {std::optional<QString>(), std::optional<QString>(u"gone.desktop"_qs)}) {
        AppIcon icon(id, 40, cache);
        icon.resize(icon.sizeHint());
        QCOMPARE(icon.size(), QSize(40, 40));
        // the symbol drawn 34 points large (85 % of 40), centred
        const QRect drawn = drawnArea(icon.grab().toImage());
        const QRect alone = drawnArea(Symbols::pixmap(u"app.dashed", 34, Qt::black).toImage());
        QVERIFY2(std::abs(drawn.width() - alone.width()) <= 1, qPrintable(QString::number(drawn.width())));
        QVERIFY(std::abs(drawn.center().x() - 20) <= 1 && std::abs(drawn.center().y() - 20) <= 1);
    }
}

void tst_AppIcon::iconsShareOneImageAtTheirOwnSizes()
{
    int asked = 0;
    AppIconCache cache([&](const QString &) -> std::optional<QIcon> {
        ++asked;
        return solidIcon(Qt::red);
    });
    AppIcon small(u"org.example.Notes.desktop"_qs, 16, cache);
    AppIcon large(u"org.example.Notes.desktop"_qs, 48, cache);
    small.resize(small.sizeHint());
    large.resize(large.sizeHint());
    QCOMPARE(small.grab().toImage().pixelColor(15, 15), QColor(Qt::red));
    QCOMPARE(large.grab().toImage().pixelColor(47, 47), QColor(Qt::red));
    QCOMPARE(asked, 1);
}

QTEST_MAIN(tst_AppIcon)
#include "tst_appIcon.moc"

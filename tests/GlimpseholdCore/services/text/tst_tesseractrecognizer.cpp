#include "services/text/TesseractTextRecognizer.h"
#include "models/GlimpseholdError.h"
#include "platform/time/Clock.h"

#include "TestFiles.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "WordRecall.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

#include <sys/stat.h>

using namespace glimpsehold;

namespace {

// A window with one line of text per entry, at a common UI size: dark text on
// a light background, or light text on a dark one.
QString savedImage(const QTemporaryDir &dir, const QString &name, const QStringList &lines, bool dark = false)
{
    QImage image(900, 120 + 60 * int(lines.size()), QImage::Format_ARGB32);
    image.fill(dark ? QColor(30, 30, 32) : QColor(246, 246, 248));
    QPainter painter(&image);
    QFont font(u"DejaVu Sans"_qs);
    font.setPixelSize(26);
    painter.setFont(font);
    painter.setPen(dark ? QColor(230, 230, 230) : QColor(20, 20, 20));
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(40, 80 + 60 * i, lines[i]);
    painter.end();
    const QString path = dir.filePath(name);
    image.save(path);
    return path;
}

// A whole screen at `scale` (1 or 2): a desktop of one colour with a window of
// another on it, text in the window and an icon label on the desktop, at
// `pixelSize`.
QString savedDesktop(const QTemporaryDir &dir, const QString &name, QColor desktop, QColor window, int scale,
                     int pixelSize, const QStringList &windowLines, const QString &desktopLabel)
{
    QImage image(1440 * scale, 900 * scale, QImage::Format_RGB32);
    image.fill(desktop);
    QPainter painter(&image);
    QFont font(u"DejaVu Sans"_qs);
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.fillRect(250 * scale, 150 * scale, 900 * scale, 550 * scale, window);
    painter.setPen(window.lightness() < 128 ? QColor(230, 230, 230) : QColor(20, 20, 20));
    for (int i = 0; i < windowLines.size(); ++i)
        painter.drawText(300 * scale, (220 + 40 * i) * scale, windowLines[i]);
    painter.setPen(desktop.lightness() < 128 ? QColor(235, 235, 235) : QColor(20, 20, 20));
    painter.drawText(30 * scale, 850 * scale, desktopLabel);
    painter.end();
    const QString path = dir.filePath(name);
    image.save(path);
    return path;
}

// A form's last line at 1x: a filled button with its label, the total on the
// same line beside it and a plain line below; or the button alone.
QString savedButton(const QTemporaryDir &dir, QColor page, QColor fill, QColor label, bool isAlone)
{
    QImage image(isAlone ? 260 : 700, isAlone ? 70 : 160, QImage::Format_RGB32);
    image.fill(page);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font(u"DejaVu Sans"_qs);
    font.setPixelSize(13);
    painter.setFont(font);
    const QRect button(20, 15, 180, 40);
    QPainterPath shape;
    shape.addRoundedRect(button, 8, 8);
    painter.fillPath(shape, fill);
    painter.setPen(label);
    painter.drawText(button, Qt::AlignCenter, u"Submit Order"_qs);
    if (!isAlone) {
        painter.setPen(page.lightness() < 128 ? QColor(230, 230, 230) : QColor(20, 20, 20));
        painter.drawText(QRect(230, 15, 400, 40), Qt::AlignVCenter, u"Total: 129.95 EUR"_qs);
        painter.drawText(QRect(20, 90, 600, 40), Qt::AlignVCenter, u"Delivery within three working days"_qs);
    }
    painter.end();
    const QString path = dir.filePath(u"button.png"_qs);
    image.save(path);
    return path;
}

// A long document: `lineCount` lines of ordinary words, dark on white.
QString savedPage(const QTemporaryDir &dir, const QString &name, int lineCount)
{
    const QStringList words = {u"quarterly"_qs, u"revenue"_qs, u"meeting"_qs, u"notes"_qs, u"release"_qs,
                               u"candidate"_qs, u"tonight"_qs, u"deploy"_qs, u"window"_qs, u"library"_qs};
    QImage image(1800, 40 + 24 * lineCount, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(u"DejaVu Sans"_qs);
    font.setPixelSize(15);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int line = 0; line < lineCount; ++line) {
        QStringList text;
        for (int word = 0; word < 18; ++word)
            text << words[(line * 7 + word * 3) % words.size()];
        painter.drawText(20, 40 + 24 * line, text.join(u' '));
    }
    painter.end();
    const QString path = dir.filePath(name);
    image.save(path);
    return path;
}

// What recognition gave, or the message of what it threw.
QCoro::Task<QString> outcome(TesseractTextRecognizer &recognizer, QString path)
{
    try {
        const QString text = co_await recognizer.recognizeText(path);
        co_return u"text: "_qs + text;
    } catch (const GlimpseholdError &error) {
        co_return u"error: "_qs + error.message();
    } catch (const TextRecognizerUnavailable &error) {
        co_return u"unavailable: "_qs + error.message();
    }
}

} // namespace

class tst_TesseractRecognizer : public QObject {
    Q_OBJECT
private slots:
    void readsTwoLinesAsTwoLines();
    void readsDarkModeText();
    void readsWindowsOnAnyDesktop_data();
    void readsWindowsOnAnyDesktop();
    void readsFilledButtons_data();
    void readsFilledButtons();
    void readsRealPages_data();
    void readsRealPages();
    void blankImageGivesEmptyText();
    void readsTextItsLayoutMeasuresOtherwise();
    void unreadableFilesThrow_data();
    void unreadableFilesThrow();
    void missingLanguageDataMakesItUnavailable();
    void stoppedPoolGivesUpTheImageInHandAndWhatWaits();
    void engineIsLetGoOnceNoImageCameForAWhile();

private:
    TesseractTextRecognizer m_recognizer;
};

void tst_TesseractRecognizer::readsTwoLinesAsTwoLines()
{
    QTemporaryDir dir;
    const QString path = savedImage(dir, u"two.png"_qs, {u"Quarterly revenue grew"_qs, u"Meeting notes for Tuesday"_qs});
    QCOMPARE(m_recognizer.revision(), 3);
    QCOMPARE(test::run(outcome(m_recognizer, path)), u"text: Quarterly revenue grew\nMeeting notes for Tuesday"_qs);
}

void tst_TesseractRecognizer::readsDarkModeText()
{
    QTemporaryDir dir;
    const QString path = savedImage(dir, u"dark.png"_qs, {u"Quarterly revenue grew"_qs}, true);
    QCOMPARE(test::run(outcome(m_recognizer, path)), u"text: Quarterly revenue grew"_qs);
}

void tst_TesseractRecognizer::readsWindowsOnAnyDesktop_data()
{
    QTest::addColumn<QColor>("desktop");
    QTest::addColumn<QColor>("window");
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<QStringList>("windowLines");
    const QColor black(10, 10, 12), light(246, 246, 248), dark(30, 30, 32), blue(200, 210, 230);
    const QStringList notes = {u"Quarterly revenue grew by twelve percent"_qs, u"Meeting notes for Tuesday afternoon"_qs,
                               u"Deploy the release candidate tonight"_qs};
    const QStringList menu = {u"File View Capture"_qs};
    QTest::newRow("light window, dark desktop, HiDPI") << black << light << 2 << 26 << notes;
    QTest::newRow("light window, dark desktop, 1x") << black << light << 1 << 13 << notes;
    QTest::newRow("dark window, light desktop, 1x") << blue << dark << 1 << 13 << notes;
    QTest::newRow("nearly empty light window, dark desktop, 1x") << black << light << 1 << 13 << menu;
    QTest::newRow("nearly empty dark window, dark desktop, HiDPI") << black << dark << 2 << 26 << menu;
    // Too small at the size its layout is first found at: read again larger,
    // from the whole image, after the first look has been let go.
    QTest::newRow("small text on a large screen") << black << light << 2 << 16 << notes;
}

void tst_TesseractRecognizer::readsWindowsOnAnyDesktop()
{
    QFETCH(QColor, desktop);
    QFETCH(QColor, window);
    QFETCH(int, scale);
    QFETCH(int, pixelSize);
    QFETCH(QStringList, windowLines);
    QTemporaryDir dir;
    const QString label = u"Documents Downloads"_qs;
    const QString path = savedDesktop(dir, u"screen.png"_qs, desktop, window, scale, pixelSize, windowLines, label);
    const QString text = test::run(outcome(m_recognizer, path));
    const QStringList lines = text.mid(QStringLiteral("text: ").size()).split(u'\n');
    for (const QString &expected : windowLines + QStringList{label})
        QVERIFY2(lines.contains(expected), qPrintable(expected + u" not in: "_qs + text));
}

void tst_TesseractRecognizer::readsFilledButtons_data()
{
    QTest::addColumn<QColor>("page");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("label");
    QTest::addColumn<bool>("isAlone");
    const QColor white(255, 255, 255), dark(30, 30, 32), black(0, 0, 0);
    const struct {
        const char *name;
        QColor page, fill, label;
    } buttons[] = {{"blue", white, {0, 122, 255}, white},          {"green", white, {40, 167, 69}, white},
                   {"red", white, {220, 53, 69}, white},           {"orange", white, {255, 149, 0}, black},
                   {"yellow", white, {255, 204, 0}, black},        {"purple", white, {111, 66, 193}, white},
                   {"dark grey", white, {52, 58, 64}, white},      {"light grey", white, {230, 230, 230}, black},
                   {"blue on dark", dark, {10, 132, 255}, white},  {"green on dark", dark, {48, 209, 88}, black},
                   {"light on dark", dark, {235, 235, 235}, black}};
    for (const auto &button : buttons) {
        QTest::addRow("%s, in a line", button.name) << button.page << button.fill << button.label << false;
        QTest::addRow("%s, alone", button.name) << button.page << button.fill << button.label << true;
    }
}

void tst_TesseractRecognizer::readsFilledButtons()
{
    QFETCH(QColor, page);
    QFETCH(QColor, fill);
    QFETCH(QColor, label);
    QFETCH(bool, isAlone);
    QTemporaryDir dir;
    const QString text = test::run(outcome(m_recognizer, savedButton(dir, page, fill, label, isAlone)));
    QStringList expected{u"Submit Order"_qs};
    if (!isAlone)
        expected << u"Total: 129.95 EUR"_qs << u"Delivery within three working days"_qs;
    for (const QString &words : std::as_const(expected))
        QVERIFY2(text.contains(words), qPrintable(words + u" not in: "_qs + text));
}

void tst_TesseractRecognizer::readsRealPages_data()
{
    // Crops of real pages as a browser draws them (written by
    // bench/text_recognition --write-test-pages), beside each the words the
    // page laid out wholly inside the crop. At 1x: a note on a tinted
    // background with a link, a bold heading, syntax-coloured code and a
    // muted italic caption; at 2x: bold headings, whose strokes fill most of
    // some squares, and a table header on its own shade.
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("leastPercent");
    QTest::newRow("dark: coloured links, code and captions") << u"documentation-dark"_qs << 98.0;
    QTest::newRow("light") << u"documentation-light"_qs << 98.0;
    QTest::newRow("dark at 2x: bold headings") << u"documentation-dark-2x-headings"_qs << 98.0;
    // A terminal's listing, whose column of dates and times the layout takes
    // for a picture at the scale this crop is read at (87 % without them; the
    // compiler's lines below lose a few words of their own).
    QTest::newRow("dark terminal: a listing's dates and times") << u"terminal-dark"_qs << 95.0;
    // Unread counts in small pills and the current channel's bar, barely
    // taller than their text: left as grey boxes, the layout joined the
    // sidebar to the messages and dropped its channels (92 % without the
    // filled shapes opened; avatars' initials are still missed).
    QTest::newRow("dark chat: a sidebar of counts in pills") << u"chat-dark"_qs << 96.0;
    // Coloured icons beside each row's label, left as grey squares, were
    // read as part of the words beside them (79 % without).
    QTest::newRow("light settings sidebar: icons beside labels") << u"settings-light-sidebar"_qs << 85.0;
    // Red counts on a second dark tone, buttons, pills (97 % without).
    QTest::newRow("dark settings window: counts, buttons, pills") << u"settings-dark"_qs << 98.0;
    // Small labels under icons, two of them selected on the accent colour
    // (81 % without; a selected label is still partly missed).
    QTest::newRow("file manager: small labels, selected ones") << u"file-manager-light"_qs << 88.0;
    // A process table in a monospace face whose zero is dotted: with the dot
    // the engine reads many a "0" as "©", "@" or "6", as the plain command
    // does, and it reads a column and the next one space away as one word
    // ("97004S").
    QTest::newRow("terminal of small text: a process table") << u"terminal-panes-light"_qs << 93.0;
    QTest::newRow("dark terminal of small text: a process table") << u"terminal-panes-dark"_qs << 93.0;
}

void tst_TesseractRecognizer::readsRealPages()
{
    QFETCH(QString, name);
    QFETCH(double, leastPercent);
    const QString base = QString::fromUtf8(GLIMPSEHOLD_TEST_DATA) + u"/recognition/"_qs + name;
    const QStringList expected = test::wordsOf(QString::fromUtf8(test::readFile(base + u".txt"_qs)));
    QVERIFY(expected.size() >= 20);
    const QString text = test::run(outcome(m_recognizer, base + u".png"_qs));
    QVERIFY2(text.startsWith(u"text: "_qs), qPrintable(text));
    const test::WordRecall recall = test::wordRecall(expected, text);
    const QString missed = u"%1 of %2 words; missed: %3"_qs.arg(recall.found).arg(recall.total).arg(
        recall.missed.join(u' '));
    QVERIFY2(recall.percent() >= leastPercent, qPrintable(missed));
}

void tst_TesseractRecognizer::readsTextItsLayoutMeasuresOtherwise()
{
    // Rows of short dashes look like small lines to the quick measure, which
    // lays the image out enlarged; the layout finds the large text, and the
    // image is read again at the scale that text reads at.
    QTemporaryDir dir;
    QImage image(1440, 900, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 420; y < 880; y += 12)
        for (int x = 20 + (y % 24); x < 1420; x += 40)
            painter.fillRect(x, y, 14, 6, QColor(60, 60, 60));
    QFont font(u"DejaVu Sans"_qs);
    font.setPixelSize(48);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(40, 120, u"Quarterly revenue grew"_qs);
    painter.drawText(40, 220, u"Meeting notes for Tuesday"_qs);
    painter.end();
    const QString path = dir.filePath(u"dashes.png"_qs);
    QVERIFY(image.save(path));
    const QString text = test::run(outcome(m_recognizer, path));
    QVERIFY2(text.contains(u"Quarterly revenue grew"_qs) && text.contains(u"Meeting notes for Tuesday"_qs),
             qPrintable(text));
}

void tst_TesseractRecognizer::blankImageGivesEmptyText()
{
    QTemporaryDir dir;
    const QString path = savedImage(dir, u"blank.png"_qs, {});
    QCOMPARE(test::run(outcome(m_recognizer, path)), u"text: "_qs);
}

void tst_TesseractRecognizer::unreadableFilesThrow_data()
{
    QTest::addColumn<QByteArray>("contents"); // empty: no file at all; "fifo": a pipe in its place
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("a pipe, never opened") << QByteArray("fifo");
    QTest::newRow("not an image") << QByteArray("These are notes, not pixels.\n");
    QTest::newRow("a cut-off PNG") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
}

void tst_TesseractRecognizer::unreadableFilesThrow()
{
    QFETCH(QByteArray, contents);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"notes.png"_qs);
    if (contents == "fifo") {
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (!contents.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    QCOMPARE(test::run(outcome(m_recognizer, path)), u"error: “notes.png” could not be read as an image."_qs);
}

void tst_TesseractRecognizer::missingLanguageDataMakesItUnavailable()
{
    QTemporaryDir empty;
    const QString image = savedImage(empty, u"text.png"_qs, {u"Hello"_qs});
    TesseractTextRecognizer recognizer(empty.path());
    const QString unavailable = u"unavailable: Text recognition is unavailable: Tesseract’s English language data (eng.traineddata) could not be loaded."_qs;
    QCOMPARE(test::run(outcome(recognizer, image)), unavailable);
    // It stays so, without trying to start again for every image.
    QCOMPARE(test::run(outcome(recognizer, image)), unavailable);
}

// Quitting while a long page is read: the page is given up between two
// words instead of read to its end, and the images queued behind it never
// start.
void tst_TesseractRecognizer::stoppedPoolGivesUpTheImageInHandAndWhatWaits()
{
    QTemporaryDir dir;
    const QString page = savedPage(dir, u"page.png"_qs, 150);
    WorkPool pool(1);
    TesseractTextRecognizer recognizer({}, &pool);
    QSemaphore started;
    recognizer.setRecognitionStarted([&started] { started.release(); });
    QCoro::Task<QString> inHand = recognizer.recognizeText(page);
    std::vector<QCoro::Task<QString>> waiting;
    for (int i = 0; i < 3; ++i)
        waiting.push_back(recognizer.recognizeText(page));
    // Among the words: the layout is done.
    QVERIFY(started.tryAcquire(1, 60000));

    QElapsedTimer stopping;
    stopping.start();
    QVERIFY(pool.stop(QDeadlineTimer(5000)));
    QVERIFY2(stopping.elapsed() < 5000, qPrintable(QString::number(stopping.elapsed())));
    QVERIFY_THROWS_EXCEPTION(WorkCancelled, test::run(std::move(inHand)));
    for (QCoro::Task<QString> &task : waiting)
        QVERIFY_THROWS_EXCEPTION(WorkCancelled, test::run(std::move(task)));
    QCOMPARE(started.available(), 0); // no other image got as far
}

// Days in the tray: the engine's memory is given back once no image has come
// for a while, counted from when the last one was read; the next image starts
// it again.
void tst_TesseractRecognizer::engineIsLetGoOnceNoImageCameForAWhile()
{
    QTemporaryDir dir;
    const QString path = savedImage(dir, u"hello.png"_qs, {u"Quarterly revenue grew"_qs});
    VirtualClock clock;
    WorkPool pool(1);
    TesseractTextRecognizer recognizer({}, &pool, clock);
    const auto settle = [&] {
        clock.runDue();
        pool.waitForDone();
    };

    QCOMPARE(test::run(outcome(recognizer, path)), u"text: Quarterly revenue grew"_qs);
    clock.advance(TesseractTextRecognizer::releaseWhenQuiet - std::chrono::milliseconds(1));
    settle();
    QVERIFY(recognizer.holdsEngine());
    clock.advance(std::chrono::milliseconds(1));
    settle();
    QVERIFY(!recognizer.holdsEngine());

    QCOMPARE(test::run(outcome(recognizer, path)), u"text: Quarterly revenue grew"_qs);
    QVERIFY(recognizer.holdsEngine());
}

GLIMPSEHOLD_TEST_MAIN(tst_TesseractRecognizer)
#include "tst_tesseractrecognizer.moc"

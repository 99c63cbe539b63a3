#pragma once

// Real screens for the text recognition bench: bench/pages/*.html rendered by
// headless Chromium at a given window size and device scale, with the words
// the page itself says are wholly inside the window as the truth.

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <optional>

namespace glimpsehold::bench {

struct PageWord {
    QString text;
    QRectF box; // in CSS pixels
};

struct RenderedPage {
    QString screenshotPath;
    double scale = 1;       // device pixels per CSS pixel
    QList<PageWord> words;  // every word the page laid out, inside the window or not

    /// The words wholly inside `area` (device pixels), in page order.
    [[nodiscard]] QStringList wordsInside(const QRect &area) const
    {
        QStringList inside;
        for (const PageWord &word : words) {
            const QRectF box(word.box.topLeft() * scale, word.box.size() * scale);
            if (QRectF(area).contains(box))
                inside.append(word.text);
        }
        return inside;
    }
};

/// The folder of the bench's own pages (bench/pages in the source tree).
inline QString pagesFolder()
{
    return QString::fromUtf8(GLIMPSEHOLD_BENCH_PAGES);
}

inline QString chromiumProgram()
{
    return QStandardPaths::findExecutable(u"chromium"_qs);
}

/// The page's "data-visible-words" list, unescaped from the DOM Chromium printed.
inline QList<PageWord> visibleWordsOf(const QByteArray &dom)
{
    static const QRegularExpression attribute(u"data-visible-words=\"([^\"]*)\""_qs);
    const QRegularExpressionMatch match = attribute.match(QString::fromUtf8(dom));
    if (!match.hasMatch())
        return {};
    QString json = match.captured(1);
    json.replace(u"&quot;"_qs, u"\""_qs).replace(u"&lt;"_qs, u"<"_qs).replace(u"&gt;"_qs, u">"_qs);
    json.replace(u"&nbsp;"_qs, u"\u00a0"_qs).replace(u"&amp;"_qs, u"&"_qs);
    QList<PageWord> words;
    for (const QJsonValue &entry : QJsonDocument::fromJson(json.toUtf8()).array()) {
        const QJsonArray fields = entry.toArray();
        words.append({fields[0].toString(), QRectF(fields[1].toDouble(), fields[2].toDouble(), fields[3].toDouble(),
                                                   fields[4].toDouble())});
    }
    return words;
}

/// Renders `page` (a file in pagesFolder(), with "#dark" or "#light") into
/// `screenshotPath`. None when Chromium fails or the page lists no words.
inline std::optional<RenderedPage> renderPage(const QString &page, const QString &scheme, QSize window, double scale,
                                              const QString &screenshotPath)
{
    QTemporaryDir profile; // a new, empty profile every time
    QProcess chromium;
    chromium.setProgram(chromiumProgram());
    chromium.setArguments({u"--headless"_qs, u"--no-sandbox"_qs, u"--disable-gpu"_qs, u"--disable-quic"_qs,
                           u"--no-first-run"_qs, u"--disable-background-networking"_qs,
                           u"--disable-component-update"_qs, u"--disable-sync"_qs,
                           u"--user-data-dir="_qs + profile.path(), u"--hide-scrollbars"_qs,
                           u"--window-size=%1,%2"_qs.arg(window.width()).arg(window.height()),
                           u"--force-device-scale-factor="_qs + QString::number(scale),
                           u"--screenshot="_qs + screenshotPath, u"--dump-dom"_qs,
                           u"file://"_qs + QDir(pagesFolder()).filePath(page) + u'#' + scheme});
    chromium.setStandardErrorFile(QProcess::nullDevice());
    chromium.start();
    if (!chromium.waitForFinished(180'000) || chromium.exitCode() != 0)
        return std::nullopt;
    RenderedPage rendered{screenshotPath, scale, visibleWordsOf(chromium.readAllStandardOutput())};
    if (rendered.words.isEmpty() || QImage(screenshotPath).size() != window * scale)
        return std::nullopt;
    return rendered;
}

} // namespace glimpsehold::bench

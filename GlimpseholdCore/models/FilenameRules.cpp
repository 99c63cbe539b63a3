/*
 * Turns typed text into the stem of a file name, refuses unusable stems with a sentence for the
 * user, and recognises names built from a stem. Both validatedStem() and problemWith() run
 * stemOf() and then problem(), so the hint while typing and the check on saving agree. filename()
 * and filenameMatchesStem() are a pair: a change to the numbered form in one needs the same change
 * in the other.
 */
#include "models/FilenameRules.h"

#include "models/GlimpseholdError.h"

#include <QList>

#include <algorithm>

namespace glimpsehold::FilenameRules {

namespace {

// 230 bytes leave room for " (10000).png" within the 255-byte name limit.
constexpr qsizetype maximumStemBytes = 230;

QString dottedExtension()
{
    return u"."_qs + fileExtension.toString();
}

bool containsControlCharacter(const QString &text)
{
    const QList<uint> codePoints = text.toUcs4();
    return std::any_of(codePoints.begin(), codePoints.end(),
                       [](uint codePoint) { return QChar::category(codePoint) == QChar::Other_Control; });
}

// Strict: toLongLong alone would also take " 2", "2 " or non-ASCII digits.
bool isDecimalInteger(QStringView text)
{
    if (text.startsWith(u'+') || text.startsWith(u'-'))
        text = text.mid(1);
    // The empty check is needed because all_of is true for an empty range: a lone "+" would pass
    // as a number.
    return !text.isEmpty()
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

/// The reason `stem` can't be a file name, or an empty text when it can.
QString problem(const QString &stem)
{
    if (stem.isEmpty())
        return u"Enter a name."_qs;
    // Tested before the leading period, or "." and ".." would get the sentence about hidden files.
    if (stem == u"."_qs || stem == u".."_qs)
        return u"“"_qs + stem + u"” can’t be used as a name."_qs;
    if (stem.startsWith(u'.'))
        return u"Names can’t start with a period; the file would be hidden."_qs;
    if (stem.contains(u'/') || stem.contains(u':'))
        return u"Names can’t contain “/” or “:”."_qs;
    if (containsControlCharacter(stem))
        return u"Names can’t contain control characters."_qs;
    // Counts UTF-8 bytes, not characters: 77 three-byte characters make 231 bytes and are refused.
    if (stem.toUtf8().size() > maximumStemBytes)
        return u"That name is too long."_qs;
    return {};
}

// Trimmed, with every typed ".png" ending dropped.
QString stemOf(const QString &typed)
{
    const QString extension = dottedExtension();
    QString stem = typed.trimmed();
    // Trimming after each cut uncovers further endings: "Shot.png .PNG" becomes "Shot.png", then
    // "Shot".
    while (stem.endsWith(extension, Qt::CaseInsensitive))
        stem = stem.chopped(extension.size()).trimmed();
    return stem;
}

} // namespace

QString validatedStem(const QString &typed)
{
    const QString stem = stemOf(typed);
    if (const QString reason = problem(stem); !reason.isEmpty())
        throw GlimpseholdError::invalidFilename(reason);
    return stem;
}

std::optional<QString> problemWith(const QString &typed)
{
    const QString reason = problem(stemOf(typed));
    return reason.isEmpty() ? std::nullopt : std::optional(reason);
}

QString filename(const QString &stem, qint64 attempt)
{
    if (attempt <= 1)
        return stem + dottedExtension();
    return stem + u" ("_qs + QString::number(attempt) + u")"_qs + dottedExtension();
}

bool filenameMatchesStem(const QString &name, const QString &stem)
{
    if (name == filename(stem, 1))
        return true;
    const QString prefix = stem + u" ("_qs;
    const QString suffix = u")"_qs + dottedExtension();
    if (name.size() < prefix.size() + suffix.size() || !name.startsWith(prefix) || !name.endsWith(suffix))
        return false;
    const QString number = name.mid(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (!isDecimalInteger(number))
        return false;
    bool fits = false;
    const qint64 attempt = number.toLongLong(&fits);
    // Digits beyond the range of qint64 leave fits false. Values of 1 or less are refused because
    // filename() writes no number for them.
    return fits && attempt > 1;
}

} // namespace glimpsehold::FilenameRules

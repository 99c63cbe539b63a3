/*
 * Finds text regardless of case and accents and reports a hit as a position in the text as given.
 * fold() and foldMapped() share one walk, foldEach(), so a needle folded by one can be looked up
 * in a text folded by the other. Folding can change the length of a text, so foldMapped() keeps a
 * source start and end for each folded unit, and find() turns its hit back through sourceRange().
 */
#include "services/library/TextFolding.h"

namespace glimpsehold::TextFolding {

namespace {

// Folds `text` one character at a time, so that every folded code unit knows
// its source; `put(unit, start, end)` receives each unit and `extend(end)`
// widens the last one over a mark that was dropped.
template <typename Put, typename Extend>
void foldEach(const QString &text, Put put, Extend extend)
{
    const qsizetype size = text.size();
    for (qsizetype at = 0; at < size;) {
        const QChar unit = text.at(at);
        if (unit.unicode() < 0x80) {   // ASCII: nothing to decompose
            put(QChar(unit.toLower()), at, at + 1);
            ++at;
            continue;
        }
        qsizetype width = 1;
        char32_t codePoint = unit.unicode();
        // A surrogate pair is folded as one character two units wide; a lone surrogate keeps width
        // 1.
        if (unit.isHighSurrogate() && at + 1 < size && text.at(at + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(unit, text.at(at + 1));
            width = 2;
        }
        const QString decomposed =
            QString::fromUcs4(&codePoint, 1).normalized(QString::NormalizationForm_D);
        for (const uint part : decomposed.toUcs4()) {
            if (QChar::category(part) == QChar::Mark_NonSpacing) {
                // The mark widens the unit put before it: for "e" followed by U+0301, "e" was put
                // with the range 0 to 1, and this moves its end to 2.
                extend(at + width);
                continue;
            }
            const char32_t folded = QChar::toCaseFolded(part);
            for (const QChar out : QString::fromUcs4(&folded, 1))
                put(out, at, at + width);
        }
        at += width;
    }
}

} // namespace

TextRange Mapped::sourceRange(qsizetype start, qsizetype length) const
{
    // `start` must be a valid index even when `length` is 0.
    const qsizetype from = sourceStart.at(start);
    const qsizetype to = length > 0 ? sourceEnd.at(start + length - 1) : from;
    return {from, to - from};
}

QString fold(const QString &text)
{
    QString folded;
    folded.reserve(text.size());
    foldEach(text, [&](QChar unit, qsizetype, qsizetype) { folded.append(unit); }, [](qsizetype) {});
    return folded;
}

Mapped foldMapped(const QString &text)
{
    Mapped mapped;
    mapped.text.reserve(text.size());
    mapped.sourceStart.reserve(text.size());
    mapped.sourceEnd.reserve(text.size());
    foldEach(
        text,
        [&](QChar unit, qsizetype start, qsizetype end) {
            mapped.text.append(unit);
            mapped.sourceStart.append(start);
            mapped.sourceEnd.append(end);
        },
        [&](qsizetype end) {
            // A mark at the very start of the text has no unit to widen and leaves no trace.
            if (!mapped.sourceEnd.isEmpty())
                mapped.sourceEnd.last() = end;
        });
    return mapped;
}

QStringList tokens(const QString &query)
{
    QStringList pieces;
    qsizetype start = -1;
    // Runs one step past the last character, so the end closes an open piece as a space would: "a
    // bc" gives "a" at 1 and "bc" at 4.
    for (qsizetype at = 0; at <= query.size(); ++at) {
        const bool space = at == query.size() || query.at(at).isSpace();
        if (space && start >= 0) {
            pieces.append(query.mid(start, at - start));
            start = -1;
        } else if (!space && start < 0) {
            start = at;
        }
    }
    return pieces;
}

std::optional<TextRange> find(const QString &text, const QString &needle)
{
    const QString foldedNeedle = fold(needle);
    if (foldedNeedle.isEmpty())
        return std::nullopt;
    const Mapped haystack = foldMapped(text);
    const qsizetype at = haystack.text.indexOf(foldedNeedle);
    if (at < 0)
        return std::nullopt;
    return haystack.sourceRange(at, foldedNeedle.size());
}

} // namespace glimpsehold::TextFolding

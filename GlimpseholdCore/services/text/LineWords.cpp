/*
 * Repairs the words of a recognised line in two independent ways. partedWords() measures the whole
 * line first, then cuts words at gaps that stand out against those medians and are blank on the
 * page; withZerosBetweenNumbers() works on plain strings and looks only at a word's two
 * neighbours.
 */
#include "services/text/LineWords.h"

#include <algorithm>

namespace glimpsehold::LineWords {

namespace {

// Takes a copy because nth_element reorders it. With four values it picks the second smallest, so
// 10, 12, 30, 40 gives 12; an empty list gives 0, which switches parting off.
int lowerMedian(QList<int> values)
{
    if (values.isEmpty())
        return 0;
    const auto middle = values.begin() + (values.size() - 1) / 2;
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

QString textOf(const Word &word)
{
    QString text;
    for (const Glyph &glyph : word)
        text += glyph.text;
    return text;
}

// Digits, with the marks numbers carry in tables ("3.0", "12:41", "18%").
bool isNumber(const QString &word)
{
    bool digit = false;
    for (const QChar c : word) {
        if (c.isDigit())
            digit = true;
        else if (c != u'.' && c != u',' && c != u':' && c != u'%')
            return false;
    }
    return digit;
}

} // namespace

QStringList partedWords(const QList<Word> &words, const std::function<bool(const QRect &)> &isBlank)
{
    // Glyph widths and the steps between glyphs' middles (twice each), over the line.
    QList<int> widths, steps;
    for (const Word &word : words) {
        for (qsizetype index = 0; index < word.size(); ++index) {
            widths.append(word[index].box.width());
            if (index > 0)
                steps.append(word[index].box.left() + word[index].box.right() - word[index - 1].box.left()
                             - word[index - 1].box.right());
        }
    }
    const int width = lowerMedian(widths), step = lowerMedian(steps);
    QStringList parted;
    for (const Word &word : words) {
        // Spans the whole word, so ink above or below the two neighbouring glyphs still counts
        // against a blank gap.
        QRect rows;
        for (const Glyph &glyph : word)
            rows |= glyph.box;
        Word part;
        for (const Glyph &glyph : word) {
            if (!part.isEmpty() && width > 0 && step > 0) {
                const QRect before = part.last().box;
                // The engine's glyph boxes can end a column short of the glyph.
                const QRect gap(QPoint(before.right() + 2, rows.top()), QPoint(glyph.box.left() - 1, rows.bottom()));
                // Both sides are doubled middles, which avoids halves. With a median width of 10
                // and a doubled step of 24, boxes 0 to 9 and 24 to 33 give 57 - 9 = 48, above 36,
                // and a gap of 11 to 23, 13 wide, so the word is cut if that is blank. The pixel
                // test comes last, only for gaps that pass the measures.
                if (glyph.box.left() + glyph.box.right() - before.left() - before.right() >= partingStep * step
                    && gap.width() >= width && isBlank(gap)) {
                    parted.append(textOf(part));
                    part.clear();
                }
            }
            part.append(glyph);
        }
        // Adds what follows the last cut; an empty word comes back as an empty string.
        parted.append(textOf(part));
    }
    return parted;
}

QStringList withZerosBetweenNumbers(QStringList words)
{
    static const QStringList zeroLike = {u"O"_qs, u"o"_qs, u"©"_qs, u"®"_qs, u"@"_qs};
    // The first and last words lack a neighbour and are left alone. Two such marks side by side
    // also stay, since neither is a number.
    for (qsizetype index = 1; index + 1 < words.size(); ++index)
        if (zeroLike.contains(words[index]) && isNumber(words[index - 1]) && isNumber(words[index + 1]))
            words[index] = u"0"_qs;
    return words;
}

} // namespace glimpsehold::LineWords

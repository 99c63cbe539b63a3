#pragma once

// How many of a page's visible words a recognised text holds. Shared by the
// recognizer's tests and bench/text_recognition, so both score alike.

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace glimpsehold::test {

/// The words of a text: runs of letters and digits, case kept. Punctuation,
/// underscores included, only separates words ("fetch_invoice(id)" holds
/// "fetch", "invoice" and "id").
inline QStringList wordsOf(const QString &text)
{
    static const QRegularExpression word(u"[\\p{L}\\p{N}]+"_qs);
    QStringList words;
    for (auto match = word.globalMatch(text); match.hasNext();)
        words.append(match.next().captured());
    return words;
}

struct WordRecall {
    int found = 0;
    int total = 0;
    QStringList missed; // in the order expected

    [[nodiscard]] double percent() const { return total == 0 ? 100.0 : 100.0 * found / total; }
};

/// Each expected word is found when the text holds it as often as it is
/// expected; where it stands in the text does not matter.
inline WordRecall wordRecall(const QStringList &expected, const QString &text)
{
    QHash<QString, int> available;
    for (const QString &word : wordsOf(text))
        ++available[word];
    WordRecall recall;
    recall.total = int(expected.size());
    for (const QString &word : expected) {
        if (int &count = available[word]; count > 0) {
            --count;
            ++recall.found;
        } else {
            recall.missed.append(word);
        }
    }
    return recall;
}

} // namespace glimpsehold::test

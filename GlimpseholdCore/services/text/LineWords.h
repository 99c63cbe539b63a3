#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <functional>

namespace glimpsehold::LineWords {

/// One character as the engine read it, with its box on the engine's page.
struct Glyph {
    QString text;
    QRect box;
};
using Word = QList<Glyph>;

/// A gap inside a word parts it in two when it is as wide as the line's
/// median glyph, blank on the page, and its glyphs' middles are this
/// many of the line's median steps apart: a monospace table's columns ("97004
/// S") one space apart are read as one word, whose glyphs are closer.
inline constexpr double partingStep = 1.5;

/// The words of one line as the engine read them, each parted where a gap
/// between two of its glyphs is wide and blank (`isBlank`, asked of the
/// columns between them over the word's rows). Words come back as they were
/// read where nothing parts them.
[[nodiscard]] QStringList partedWords(const QList<Word> &words, const std::function<bool(const QRect &)> &isBlank);

/// The words of a line with a lone "O", "o", "©", "®" or "@" between two
/// numbers read as the zero it is: in a table of numbers the network takes a
/// zero standing alone for a letter (a process table's NI column).
[[nodiscard]] QStringList withZerosBetweenNumbers(QStringList words);

} // namespace glimpsehold::LineWords

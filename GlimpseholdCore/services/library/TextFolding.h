#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace glimpsehold {

/// A stretch of a text, in UTF-16 code units of that text.
struct TextRange {
    qsizetype start = 0;
    qsizetype length = 0;
    friend bool operator==(const TextRange &, const TextRange &) = default;
};

} // namespace glimpsehold

/// Text compared the way search compares it: case and diacritics disregarded,
/// the same under every locale, so "É" and "e" are one letter.
namespace glimpsehold::TextFolding {

/// A folded text that remembers where each of its code units came from.
struct Mapped {
    QString text;
    /// Per code unit of `text`: where its character starts in the original…
    QList<qsizetype> sourceStart;
    /// …and where it ends, including the marks that folding dropped after it.
    QList<qsizetype> sourceEnd;

    /// The stretch of the original that `length` code units from `start` of `text` came from.
    [[nodiscard]] TextRange sourceRange(qsizetype start, qsizetype length) const;
};

/// Canonical decomposition, non-spacing marks dropped, case folded.
[[nodiscard]] QString fold(const QString &text);
[[nodiscard]] Mapped foldMapped(const QString &text);

/// The non-empty pieces of a query between white-space characters, as typed.
[[nodiscard]] QStringList tokens(const QString &query);

/// The first occurrence of `needle` in `text`, folded on both sides, as a range
/// of `text` as given. None when absent or when `needle` folds to nothing.
[[nodiscard]] std::optional<TextRange> find(const QString &text, const QString &needle);

} // namespace glimpsehold::TextFolding

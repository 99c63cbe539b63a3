/*
 * Turns groups of saved records into folder entries and ranks them against typed words. Names,
 * paths and query tokens are folded before they are compared, and each token is scored separately.
 * An entry stays only when every token scores; the sum of its points sets its rank, and the name
 * order settles ties. Nothing is kept between calls, so the caller passes the entries in each
 * time.
 */
#include "services/library/FolderSearch.h"

#include "models/PathNames.h"
#include "models/FinderOrder.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace glimpsehold::FolderSearch {

namespace {

// Marks stay inside a word: some scripts write vowels as spacing marks.
bool isWordCharacter(uint codePoint)
{
    return QChar::isLetterOrNumber(codePoint) || QChar::isMark(codePoint);
}

// Collects one word at a time and tests it when a separator ends it. A token that itself holds a
// separator, such as "a-b", cannot match here, since a collected word never contains one; it can
// still score as a plain substring.
bool hasWordStartingWith(const QString &folded, const QString &token)
{
    QString word;
    const auto wordMatches = [&] { return !word.isEmpty() && word.startsWith(token); };
    for (const uint codePoint : folded.toUcs4()) {
        if (isWordCharacter(codePoint)) {
            const auto unit = char32_t(codePoint);
            word.append(QString::fromUcs4(&unit, 1));
        } else {
            if (wordMatches())
                return true;
            word.clear();
        }
    }
    // The last word has no separator after it, so it is tested here.
    return wordMatches();
}

/// 3 for a name that begins with the token, 2 for a word of the name that
/// does, 1 for a name that contains it, 0 for a path that does; none otherwise.
std::optional<int> tokenScore(const QString &name, const QString &path, const QString &token)
{
    if (name.startsWith(token))
        return 3;
    if (hasWordStartingWith(name, token))
        return 2;
    if (name.contains(token))
        return 1;
    if (path.contains(token))
        return 0;
    return std::nullopt;
}

bool inNameOrder(const Entry &a, const Entry &b)
{
    if (const int byName = FinderOrder::compare(a.name, b.name); byName != 0)
        return byName < 0;
    // Folders of the same name under different parents still get a fixed order.
    return a.path < b.path;
}

} // namespace

QList<Entry> entries(const QList<SavedFolderGroup> &groups)
{
    QList<Entry> list;
    list.reserve(groups.size());
    for (const SavedFolderGroup &group : groups)
        list.append({group.folderPath, PathNames::lastComponent(group.folderPath), group.records.size()});
    return list;
}

QList<Entry> results(const QList<Entry> &entries, const QString &query)
{
    QStringList tokens = TextFolding::tokens(query);
    for (QString &token : tokens)
        token = TextFolding::fold(token);
    if (tokens.isEmpty()) {
        QList<Entry> sorted = entries;
        std::stable_sort(sorted.begin(), sorted.end(), inNameOrder);
        return sorted;
    }

    // Points add up over the tokens. For "work shots", a folder named "shots work" gets 2 + 3 = 5,
    // while "shots" inside "/work" gets 0 + 3 = 3 and comes later.
    QList<std::pair<int, Entry>> scored;
    for (const Entry &entry : entries) {
        const QString name = TextFolding::fold(entry.name);
        const QString path = TextFolding::fold(entry.path);
        int score = 0;
        bool matches = true;
        for (const QString &token : std::as_const(tokens)) {
            const std::optional<int> points = tokenScore(name, path, token);
            // Tests for no match at all, not for zero points: a token found only in the path
            // scores 0 and keeps the entry.
            if (!points) {
                matches = false;
                break;
            }
            score += *points;
        }
        if (matches)
            scored.append({score, entry});
    }
    std::stable_sort(scored.begin(), scored.end(), [](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first > b.first;
        return inNameOrder(a.second, b.second);
    });

    QList<Entry> ranked;
    ranked.reserve(scored.size());
    for (const auto &[score, entry] : std::as_const(scored))
        ranked.append(entry);
    return ranked;
}

QList<Entry> recent(const QList<Entry> &entries, const QStringList &recentPaths, qsizetype limit)
{
    QHash<QString, qsizetype> byPath;
    for (qsizetype index = 0; index < entries.size(); ++index) {
        if (!byPath.contains(entries.at(index).path))   // the first with a path stands for it
            byPath.insert(entries.at(index).path, index);
    }
    QList<Entry> list;
    for (const QString &path : recentPaths) {
        if (list.size() >= limit)
            break;
        // Skipped paths do not use up the limit: with a limit of 2 and the first of three paths
        // gone, the other two are returned.
        if (const auto found = byPath.constFind(path); found != byPath.cend())
            list.append(entries.at(*found));
    }
    return list;
}

QList<TextRange> matchRanges(const QString &name, const QString &query)
{
    QList<TextRange> ranges;
    for (const QString &token : TextFolding::tokens(query)) {
        // A token that matched only the path gives no range. Tokens are looked up independently,
        // so ranges may overlap, as for "sh" and "shot".
        if (const std::optional<TextRange> range = TextFolding::find(name, token))
            ranges.append(*range);
    }
    return ranges;
}

} // namespace glimpsehold::FolderSearch

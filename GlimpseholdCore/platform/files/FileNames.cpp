/*
 * Converts between raw file name bytes and QString without losing bytes that are not valid UTF-8:
 * each travels as a lone low surrogate and becomes the same byte again on encoding. Display text,
 * local URLs and the repair of paths whose bad bytes had already become U+FFFD build on this pair
 * of conversions.
 */
#include "platform/files/FileNames.h"

#include <QFile>

#include <dirent.h>
#include <optional>
#include <sys/stat.h>

namespace glimpsehold::FileNames {

namespace {

constexpr char16_t escapeBase = 0xDC00; // a byte B >= 0x80 becomes U+DC00 + B

// The length of the valid UTF-8 sequence at `p` (shortest form, no
// surrogates, at most U+10FFFF), or 0.
int sequenceLength(const unsigned char *p, const unsigned char *end)
{
    // Reads a byte before any length check, so `p` must lie before `end`.
    const unsigned char lead = *p;
    int length = 0;
    char32_t point = 0;
    if (lead < 0x80)
        return 1;
    // C0 and C1 could start only overlong forms, so excluding them here spares two-byte sequences
    // the later test.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07;
    } else {
        return 0;
    }
    if (end - p < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: C3 A9 gives 0x03, then 0x03 << 6 | 0x29 = 0xE9.
        point = (point << 6) | (p[i] & 0x3F);
    }
    const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
    const bool surrogate = point >= 0xD800 && point <= 0xDFFF;
    return overlong || surrogate || point > 0x10FFFF ? 0 : length;
}

} // namespace

QString decoded(const QByteArray &bytes)
{
    QString result;
    result.reserve(bytes.size());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const auto *const end = p + bytes.size();
    while (p < end) {
        const int length = sequenceLength(p, end);
        if (length == 0) {
            // One byte is escaped and scanning resumes at the next, so E2 82 41 becomes U+DCE2,
            // U+DC82 and "A".
            result.append(QChar(char16_t(escapeBase + *p)));
            ++p;
        } else {
            result.append(QString::fromUtf8(reinterpret_cast<const char *>(p), length));
            p += length;
        }
    }
    return result;
}

QByteArray encoded(const QString &path)
{
    QByteArray result;
    result.reserve(path.size());
    qsizetype start = 0;
    const auto flush = [&](qsizetype until) {
        // Ordinary text is converted in whole runs, which keeps surrogate pairs together.
        if (until > start)
            result.append(QStringView(path).mid(start, until - start).toUtf8());
    };
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path.at(i).unicode();
        // A lone U+DC80..U+DCFF stands for one byte; a paired one is a real character.
        const bool paired = i > 0 && QChar::isHighSurrogate(path.at(i - 1).unicode());
        if (unit >= escapeBase + 0x80 && unit <= escapeBase + 0xFF && !paired) {
            flush(i);
            result.append(char(unit - escapeBase));
            start = i + 1;
        }
    }
    flush(path.size());
    return result;
}

QString displayed(const QString &path)
{
    // Escaped bytes turn into U+FFFD here, so the result is for showing and may not lead back to
    // the file.
    return QString::fromUtf8(encoded(path));
}

QString matchingOnDisk(const QString &path)
{
    struct stat status {};
    // lstat also accepts a dangling link as existing, and such a path needs no repair.
    if (!path.startsWith(u'/') || !path.contains(QChar::ReplacementCharacter)
        || ::lstat(encoded(path).constData(), &status) == 0)
        return path;
    QByteArray found; // the components matched so far; empty for the root
    for (const QString &component : path.split(u'/', Qt::SkipEmptyParts)) {
        const QByteArray exact = found + '/' + encoded(component);
        // U+FFFD can be a genuine part of a name, so the exact name is tried before the folder is
        // read.
        if (!component.contains(QChar::ReplacementCharacter) || ::lstat(exact.constData(), &status) == 0) {
            found = exact;
            continue;
        }
        DIR *folder = ::opendir(found.isEmpty() ? "/" : found.constData());
        if (!folder)
            return path;
        std::optional<QByteArray> match;
        bool ambiguous = false;
        while (const dirent *entry = ::readdir(folder)) {
            const QByteArray name(entry->d_name);
            if (QFile::decodeName(name) != component)
                continue;
            // Reading goes on after a match because different bad bytes can decode to the same
            // text. With two candidates the path is returned unchanged instead of picking one.
            ambiguous = ambiguous || match.has_value();
            match = name;
        }
        ::closedir(folder);
        if (!match || ambiguous)
            return path;
        found += '/' + *match;
    }
    return decoded(found);
}

QString fromUrl(const QUrl &url)
{
    if (!url.isLocalFile())
        return url.toLocalFile();
    // The fully encoded path is plain ASCII, so toLatin1 loses nothing. Percent decoding then
    // yields raw bytes: %FF becomes the byte FF and is kept as U+DCFF.
    return decoded(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

} // namespace glimpsehold::FileNames

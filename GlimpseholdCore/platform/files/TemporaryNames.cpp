/*
 * Builds hidden temporary names and recognizes them again; the two functions share one layout, so
 * changing it in one means changing it in the other.
 */
#include "platform/files/TemporaryNames.h"

#include <QRegularExpression>

namespace glimpsehold::TemporaryNames {

QString make(QStringView prefix, const QUuid &id)
{
    return u'.' + prefix.toString() + id.toString(QUuid::WithoutBraces).toUpper() + u".tmp"_qs;
}

bool matches(QStringView name, QStringView prefix)
{
    // Upper-case hexadecimal only, as make() writes it.
    static const QRegularExpression idTail(
        u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.tmp$"_qs);
    return name.startsWith(u'.') && name.mid(1).startsWith(prefix)
        && idTail.match(name.mid(1 + prefix.size())).hasMatch();
}

} // namespace glimpsehold::TemporaryNames

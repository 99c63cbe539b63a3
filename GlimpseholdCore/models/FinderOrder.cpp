#include "models/FinderOrder.h"

#include <QCollator>
#include <QLocale>

namespace glimpsehold::FinderOrder {

namespace {

QCollator makeCollator()
{
    QLocale locale;
    // The C locale's collator compares code points and ignores numeric mode.
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setIgnorePunctuation(false);
    return collator;
}

} // namespace

int compare(const QString &a, const QString &b)
{
    // QCollator is not safe to share between threads; one per thread.
    thread_local const QCollator collator = makeCollator();
    return collator.compare(a, b);
}

} // namespace glimpsehold::FinderOrder

#pragma once

#include "models/KeyCombo.h"
#include "models/ShortcutProblem.h"

#include <QTest>

// So a failed comparison shows the combination or the problem, not bytes.
namespace QTest {
template <> inline char *toString(const glimpsehold::KeyCombo &combo)
{
    return qstrdup(qUtf8Printable(combo.displayString() + u" (raw "_qs
                                  + QString::number(combo.modifiers.rawValue) + u')'));
}
template <> inline char *toString(const glimpsehold::ShortcutProblem &problem)
{
    return qstrdup(problem.what());
}
} // namespace QTest

#pragma once

#include <QColor>
#include <QImage>

#include <cstdlib>

namespace glimpsehold::test {

/// Whether two pictures differ where a person sees it: 20 pixels or more
/// that differ strongly, not a faint tint.
inline bool plainlyApart(const QImage &one, const QImage &other)
{
    if (one.size() != other.size())
        return true;
    int strong = 0;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            const QColor a = one.pixelColor(x, y);
            const QColor b = other.pixelColor(x, y);
            const int difference =
                std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
            strong += difference > 150;
        }
    }
    return strong >= 20;
}

} // namespace glimpsehold::test

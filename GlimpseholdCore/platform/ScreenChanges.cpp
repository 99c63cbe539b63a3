/*
 * Merges the many signals about screens being added, removed, resized or made primary into one
 * changed() signal. Every source leads to noteChange(), which queues a single emission for the
 * event loop, so listeners run after the burst that caused it.
 */
#include "platform/ScreenChanges.h"

#include <QGuiApplication>
#include <QScreen>

namespace glimpsehold {

ScreenChanges::ScreenChanges(QObject *parent) : QObject(parent)
{
    auto *application = qGuiApp;
    connect(application, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
        follow(screen);
        noteChange();
    });
    connect(application, &QGuiApplication::screenRemoved, this, &ScreenChanges::noteChange);
    connect(application, &QGuiApplication::primaryScreenChanged, this, &ScreenChanges::noteChange);
    // Screens already present are not announced by screenAdded, so they are followed here.
    for (QScreen *screen : QGuiApplication::screens())
        follow(screen);
}

void ScreenChanges::follow(QScreen *screen)
{
    // Unique: a screen announced twice is still followed once. A removed
    // screen's connections end with it.
    connect(screen, &QScreen::geometryChanged, this, &ScreenChanges::noteChange, Qt::UniqueConnection);
    connect(screen, &QScreen::availableGeometryChanged, this, &ScreenChanges::noteChange, Qt::UniqueConnection);
}

void ScreenChanges::noteChange()
{
    // Of three notes in a row, the first finds false and queues the signal; the other two find
    // true and return.
    if (std::exchange(m_isPending, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before emitting, so a change noted by a listener queues another signal
            // instead of being lost.
            m_isPending = false;
            emit changed();
        },
        Qt::QueuedConnection);
}

} // namespace glimpsehold

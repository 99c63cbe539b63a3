#include "platform/x11/ScreenChanges.h"

#include "platform/x11/X11WorkArea.h"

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
    for (QScreen *screen : QGuiApplication::screens())
        follow(screen);
    // A panel that comes, moves or goes changes a display's free area even
    // where Qt sees no change of its own.
    if (X11WorkArea *workArea = X11WorkArea::shared())
        connect(workArea, &X11WorkArea::changed, this, &ScreenChanges::noteChange);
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
    if (std::exchange(m_isPending, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_isPending = false;
            emit changed();
        },
        Qt::QueuedConnection);
}

} // namespace glimpsehold

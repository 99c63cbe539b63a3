#pragma once

#include "models/WorkArea.h"

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QRectF>
#include <QSet>

#include <cstdint>
#include <optional>

class QScreen;

namespace glimpsehold {

class X11Connection;

/// The free area of each display of an X11 desktop (WorkArea::visibleFrame):
/// the struts of the panels and docks the window manager lists, and its
/// _NET_WORKAREA. Read once and kept until a PropertyNotify on Qt's own
/// connection says otherwise: the root's _NET_WORKAREA, _NET_CLIENT_LIST or
/// _NET_CURRENT_DESKTOP, or a panel's strut. Qt's own
/// availableGeometry() cannot stand in: it cuts every display by the one
/// _NET_WORKAREA of the whole root. GUI thread only. Its header names no xcb
/// type, so the tray and the notices may follow changed().
class X11WorkArea final : public QObject, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    /// The one that follows Qt's X connection, living as long as the
    /// application; none on another platform.
    [[nodiscard]] static X11WorkArea *shared();

    /// `screen` without the desktop's panels, in Qt's logical coordinates:
    /// through shared() on X11, else what Qt reports.
    [[nodiscard]] static QRectF visibleFrame(const QScreen &screen);

    explicit X11WorkArea(X11Connection &connection, QObject *parent = nullptr);
    ~X11WorkArea() override;

    /// The free part of a display given in native pixels.
    [[nodiscard]] QRect nativeVisibleFrame(const QRect &display);

signals:
    /// A panel came, went or moved, or the window manager's work area
    /// changed; told once for a burst, on the next turn of the event loop.
    void changed();

private:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
    void noteChange();
    void read();
    void watch(std::uint32_t window);

    // Windows and atoms are xcb's 32-bit ids.
    X11Connection &m_x;
    std::uint32_t m_root = 0;
    std::uint32_t m_workAreaAtom = 0;
    std::uint32_t m_clientListAtom = 0;
    std::uint32_t m_currentDesktopAtom = 0;
    std::uint32_t m_strutPartialAtom = 0;
    std::uint32_t m_strutAtom = 0;
    bool m_isRead = false;
    bool m_changePending = false;
    QSize m_rootSize;
    QList<ScreenStrut> m_struts;
    std::optional<QRect> m_workArea;
    QSet<std::uint32_t> m_watched;
};

} // namespace glimpsehold

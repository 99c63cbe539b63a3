#pragma once

#include "looks/DesktopAppearance.h"
#include "platform/files/FileTrasher.h"
#include "shared/CapturePlace.h"
#include "shared/FolderFinderPlace.h"
#include "shared/NoticePlace.h"
#include "shared/TrayPlace.h"

#include <QMenu>
#include <QStringList>

namespace glimpsehold::test {

/// Every fake writes what it was asked into one shared log, so a test sees
/// the order across objects.
struct CallLog {
    QStringList calls;
    void add(const QString &call) { calls << call; }
    // Matches whole entries: after "tray save on", counting "tray save" gives 0.
    [[nodiscard]] int count(const QString &call) const { return int(calls.count(call)); }
};

class FakeCapture final : public CapturePlace {
public:
    explicit FakeCapture(CallLog &log) : m_log(log) {}
    bool isCapturing() const override { return capturing; }
    void showChooser(const std::optional<QString> &shortcut) override
    {
        // A missing shortcut is logged as "chooser none".
        m_log.add(u"chooser "_qs + shortcut.value_or(u"none"_qs));
    }
    // Adds two fixed entries with nothing connected to them, enough for a test to find them in a
    // menu. The menu owns them.
    void addMenuItems(QMenu *menu) override
    {
        menu->addAction(u"Capture Screen"_qs);
        menu->addAction(u"Capture Window"_qs);
    }
    bool hasPermission() const override { return true; }
    bool requestPermission() override { return true; }
    // Both ends of the reading are logged: "reading text" at its start, "text read" when it is
    // over.
    void setReadingText(bool reading) override { m_log.add(reading ? u"reading text"_qs : u"text read"_qs); }
    // Set by the test; nothing in the fake changes it.
    bool capturing = false;

private:
    CallLog &m_log;
};

class FakeTray final : public TrayPlace {
public:
    explicit FakeTray(CallLog &log) : m_log(log) {}
    bool isEnabled() const override { return enabled; }
    // Changes the flag alone: no log line, and a visible tray stays visible until hide().
    void setEnabled(bool on) override { enabled = on; }
    bool isVisible() const override { return visible; }
    void show() override
    {
        m_log.add(u"tray show"_qs);
        // The request is logged even when the tray is disabled, but it then stays invisible. Check
        // visible, not the log, to learn whether it was shown.
        visible = enabled;
    }
    void hide() override
    {
        m_log.add(u"tray hide"_qs);
        visible = false;
    }
    // Logs the flag as it is at this moment, so "tray save off" also proves that the tray was
    // disabled before the save.
    void savePreferences() override { m_log.add(u"tray save "_qs + (enabled ? u"on"_qs : u"off"_qs)); }
    TrayMode mode() const override { return currentMode; }
    void setMode(TrayMode mode) override
    {
        currentMode = mode;
        m_log.add(u"tray mode "_qs + rawValue(mode));
    }
    bool hardwareNotchAvailable() const override { return notch; }
    QList<TrayDisplayChoice> displays() const override { return connected; }
    std::optional<std::uint32_t> preferredDisplayID() const override { return preferred; }
    // Not logged; tests read preferred instead.
    void setPreferredDisplay(std::optional<std::uint32_t> id) override { preferred = id; }
    // Records the request and leaves preferred as it was, even if that display isn't in connected.
    void pruneSelection() override { m_log.add(u"tray prune"_qs); }
    void activateAtLaunch() override { m_log.add(u"tray activate"_qs); }
    // Gives no anchor for any display.
    std::optional<QRectF> noticeAnchor(std::optional<std::uint32_t>) const override { return std::nullopt; }

    bool enabled = true;
    bool visible = false;
    bool notch = false;
    TrayMode currentMode = TrayMode::topCenter;
    QList<TrayDisplayChoice> connected;
    std::optional<std::uint32_t> preferred;

private:
    CallLog &m_log;
};

class FakeNotices final : public NoticePlace {
public:
    explicit FakeNotices(CallLog &log) : m_log(log) {}
    void captured(std::optional<std::uint32_t> displayID) override
    {
        // No display is logged as 0, the same as a display whose ID is 0.
        m_log.add(u"notice captured "_qs + QString::number(displayID.value_or(0)));
    }
    void permissionRequired() override { m_log.add(u"notice permission"_qs); }
    void showStartup() override { m_log.add(u"notice startup"_qs); }
    void dismiss() override { m_log.add(u"notice dismiss"_qs); }
    void showFailure(const QString &title, const QString &detail) override
    {
        // For example "notice failure Title: Detail".
        m_log.add(u"notice failure "_qs + title + u": "_qs + detail);
    }

private:
    CallLog &m_log;
};

/// A Trash that takes everything and keeps nothing.
class NoTrasher final : public FileTrasher {
public:
    std::optional<QString> trash(const QString &) override { return std::nullopt; }
};

/// The desktop's light or dark setting, fixed.
class FakeDesktop final : public DesktopAppearance {
public:
    ColorScheme colorScheme() const override { return ColorScheme::light; }
};

// Keeps its state as well as logging: a second show() adds a second line while showing stays true.
class FakeFolderFinder final : public FolderFinderPlace {
public:
    explicit FakeFolderFinder(CallLog &log) : m_log(log) {}
    bool isShowing() const override { return showing; }
    void show() override
    {
        showing = true;
        m_log.add(u"finder show"_qs);
    }
    void dismiss() override
    {
        showing = false;
        m_log.add(u"finder dismiss"_qs);
    }
    bool showing = false;

private:
    CallLog &m_log;
};

} // namespace glimpsehold::test

#pragma once

#include "../library/FakeTrasher.h"
#include "../library/LibraryFixture.h"
#include "RecordingTrayPanel.h"

#include "services/app/AppRouter.h"
#include "services/tray/TrayController.h"

#include <QTest>

namespace glimpsehold::test {

/// A display without a notch, as X11 reports every one.
inline TrayDisplayInfo display(std::uint32_t id, const QString &stableID, QRectF frame = {0, 0, 1920, 1080})
{
    return TrayDisplayInfo{id, stableID, u"Display %1"_qs.arg(id), frame, frame.adjusted(0, 28, 0, 0), std::nullopt};
}

/// A library of Inbox captures 1…n with their images (capture n is the
/// newest, so the Inbox reads n … 1), an empty "Shots" folder, one display,
/// and trays whose panels record what they were asked.
struct TrayFixture {
    LibraryFixture library;
    AppRouter router;
    QList<TrayDisplayInfo> displays{display(1, u"UUID-A"_qs)};
    /// The panel the root tray made, once it made one.
    RecordingTrayPanel *panel = nullptr;
    std::unique_ptr<TrayController> tray;

    explicit TrayFixture(int captures = 3)
    {
        library.trasher = std::make_shared<FakeTrasher>(library.dir.path() + u"/.Trash"_qs);
        QDir().mkpath(shots());
        QList<ScreenshotRecord> records;
        for (int n = 1; n <= captures; ++n) {
            records << LibraryFixture::capture(id(n), at(9, n), n);
            LibraryFixture::writeImage(original(n));
        }
        library.seed(records);
        library.open();
    }

    static QUuid id(int n) { return LibraryFixture::uuid(n); }
    [[nodiscard]] QString original(int n) const
    {
        return library.originals() + u'/' + LibraryFixture::idText(id(n)) + u".png"_qs;
    }
    [[nodiscard]] QString shots() const { return library.dir.path() + u"/Shots"_qs; }
    [[nodiscard]] QString stagingRoot() const { return library.dir.path() + u"/Drag"_qs; }
    [[nodiscard]] LibraryModel &model() const { return *library.model; }
    [[nodiscard]] PreferenceStore store() const { return PreferenceStore(library.defaults); }

    TrayServices services()
    {
        return TrayServices{
            .library = model(),
            .router = router,
            .staging = DragStaging(stagingRoot()),
            .store = store(),
            .connectedDisplays = [this] { return displays; },
            .pointerLocation = [] { return QPointF(); },
            .clock = library.clock,
            .makeRootPanel =
                [this](TrayController &) {
                    auto made = std::make_unique<RecordingTrayPanel>();
                    panel = made.get();
                    return made;
                },
        };
    }

    /// The root tray, over the preferences stored so far.
    TrayController &make(TrayController::Options options = {})
    {
        tray = std::make_unique<TrayController>(services(), std::move(options));
        return *tray;
    }
    /// The root tray, shown and opened by the pointer (a notch tray opens at once).
    TrayController &open()
    {
        make();
        tray->show();
        tray->hoverChanged(true);
        calls();
        return *tray;
    }
    /// What the panel was asked since the last look.
    QStringList calls() { return panel ? panel->takeCalls() : QStringList(); }

    /// Runs the event loop until `done`, for the exports' work off the GUI thread.
    template <typename Done>
    static bool waitFor(Done done)
    {
        return QTest::qWaitFor(done, 5000);
    }
};

} // namespace glimpsehold::test

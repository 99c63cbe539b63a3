#pragma once

// The library fixtures live with the library model's tests.
#include "../../GlimpseholdCore/services/library/RemovalFixture.h"
#include "../shell/ShellFakes.h"

#include "RawDefaults.h"
#include "ShortcutDoubles.h"
#include "library/LibraryWindow.h"
#include "library/LibraryWindowRules.h"
#include "library/LibraryWindowSettings.h"
#include "looks/AppearanceController.h"
#include "services/app/AppRouter.h"
#include "services/library/FinderReconciliation.h"
#include "services/shortcut/ShortcutCenter.h"
#include "services/text/TextRecognitionCoordinator.h"
#include "shared/AppContext.h"
#include "shared/FileDialogs.h"

#include <QLabel>

namespace glimpsehold::test {

/// Recognises nothing, at once.
class NoTextRecognizer final : public TextRecognizer {
public:
    int revision() const override { return 1; }
    QCoro::Task<QString> recognizeText(QString) override { co_return QString(); }
};

/// Answers the app's alerts in place of a person, keeping each one asked, and
/// cancels its open panels; the real dialogs come back when it goes.
struct ScriptedDialogs {
    QList<AlertRequest> alerts;
    int answer = 0; // the button chosen where an alert offers a choice

    ScriptedDialogs()
    {
        FileDialogs::runAlert = [this](const AlertRequest &request) {
            alerts << request;
            return request.buttons.size() > 1 ? answer : 0;
        };
        FileDialogs::runOpenPanel = [](const OpenPanelRequest &) { return QStringList(); };
    }
    ~ScriptedDialogs() { FileDialogs::restore(); }
    ScriptedDialogs(const ScriptedDialogs &) = delete;
    ScriptedDialogs &operator=(const ScriptedDialogs &) = delete;
};

/// The library window's content over a library in a temporary folder, with
/// fakes for capture and the desktop and the window's own settings in memory.
struct LibraryWindowFixture {
    RemovalLibrary files;
    CallLog log;
    std::shared_ptr<RawDefaults> standardDefaults = std::make_shared<RawDefaults>();
    std::shared_ptr<FakeCapture> capture = std::make_shared<FakeCapture>(log);
    ThemeRuntime runtime;
    FakeDesktop desktop;
    AppContext context;
    int beeps = 0;
    int inspectorsMade = 0;
    std::unique_ptr<LibraryWindow> window;

    /// Changes the panes before the window is built.
    std::function<void(LibraryPanes &)> adjustPanes;

    /// Opens the library with these records, builds the context and the window.
    LibraryWindow &open(const QList<ScreenshotRecord> &records = {}) { return connect(files.open(records)); }
    /// Opens the library folder as it is.
    LibraryWindow &openExisting() { return connect(files.library.open()); }

    LibraryWindow &connect(LibraryModel &model)
    {
        context.standardDefaults = standardDefaults;
        context.dataFolderDefaults = files.library.defaults;
        // The fixture owns the model; the context only refers to it.
        context.library = std::shared_ptr<LibraryModel>(std::shared_ptr<void>(), &model);
        context.finderReconciliation =
            std::make_shared<FinderReconciliation>([&model] { model.reconcileWithFinder(); }, Clock::shared());
        context.capture = capture;
        context.router = std::make_shared<AppRouter>();
        context.textRecognition = std::make_shared<TextRecognitionCoordinator>(
            TextRecognitionCoordinator::Library::of(model), std::make_shared<NoTextRecognizer>(),
            context.preferences());
        context.appearance = std::make_shared<AppearanceController>(PreferenceStore(standardDefaults), &runtime,
                                                                    &desktop);
        context.shortcuts = std::make_shared<ShortcutCenter>(
            PreferenceStore(std::make_shared<RawDefaults>()), std::make_unique<FakeGlobalHotKey>(),
            [] { return QList<KeyCombo>(); });
        return build();
    }

    /// A new window over the same context: what opening the app again shows.
    LibraryWindow &build()
    {
        window.reset();
        LibraryPanes panes;
        panes.makeSection = [](LibrarySection section, LibraryWindowSettings &) {
            auto *label = new QLabel(LibraryWindowRules::navigationTitle(section));
            label->setAccessibleName(label->text());
            return label;
        };
        panes.makeInspector = [this] {
            ++inspectorsMade;
            return new QLabel(u"inspector"_qs);
        };
        if (adjustPanes)
            adjustPanes(panes);
        window = std::make_unique<LibraryWindow>(context, panes, [this] { ++beeps; });
        window->resize(1120, 720);
        return *window;
    }

    [[nodiscard]] LibraryModel &library() const { return *context.library; }
    [[nodiscard]] AppRouter &router() const { return *context.router; }

    /// Inbox captures 1…count, newest last.
    [[nodiscard]] static QList<ScreenshotRecord> captures(int count, int first = 1)
    {
        QList<ScreenshotRecord> records;
        for (int n = first; n < first + count; ++n)
            records << LibraryFixture::capture(LibraryFixture::uuid(n), at(8, n), n);
        return records;
    }
};

} // namespace glimpsehold::test

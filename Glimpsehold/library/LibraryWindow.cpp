/*
 * Builds the window's column of widgets and keeps it in step with the router, the library and the
 * stored settings. A section change ends in showSection(); selection, record and visibility
 * changes all end in showInspector(), which decides afresh from the current state, so the order in
 * which those signals arrive does not matter. A width change goes straight to the body. Tab and
 * the context menu shortcut are handled here for the whole window. The library, router and
 * reconciliation are held by reference and must outlive the window.
 */
#include "library/LibraryWindow.h"

#include "library/ActivityRail.h"
#include "library/LibraryBody.h"
#include "library/LibraryPanel.h"
#include "library/LibraryStatusBar.h"
#include "library/LibraryTopBar.h"
#include "library/LibraryWindowRules.h"
#include "library/LibraryWindowSettings.h"
#include "looks/ThemeLook.h"
#include "models/Theme.h"
#include "platform/desktop/ReduceMotion.h"
#include "services/library/FinderReconciliation.h"
#include "services/library/LibraryModel.h"
#include "shared/AppContext.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

namespace glimpsehold {

namespace {
constexpr Spring inspectorSelectionSpring{0.26, 0.85};
constexpr Spring inspectorToggleSpring{0.22, 0.85};
} // namespace

const Animation &LibraryWindow::selectionMotion()
{
    // Built on the first call and then shared, so the returned reference stays valid for later
    // callers.
    static const Animation motion = Animations::spring<inspectorSelectionSpring>();
    return motion;
}

const Animation &LibraryWindow::toggleMotion()
{
    static const Animation motion = Animations::spring<inspectorToggleSpring>();
    return motion;
}

LibraryWindow::LibraryWindow(const AppContext &context, LibraryPanes panes, std::function<void()> beep,
                             QWidget *parent)
    : QWidget(parent), m_library(*context.library), m_reconciliation(*context.finderReconciliation),
      m_router(*context.router), m_panes(std::move(panes))
{
    // The settings come first because the top bar, the resize handle, the body's width and the
    // sections all read them.
    m_settings = new LibraryWindowSettings(context.preferences(), this);
    m_topBar = new LibraryTopBar(m_library, *context.capture, *m_settings, this);
    m_rail = new ActivityRail(m_library, m_router, this);
    m_section = new LibraryPanel(&Theme::Shell::panel, this);
    m_inspector = new LibraryPanel(&Theme::Shell::sidebarPanel, this);
    m_inspector->setAccessibleName(u"Inspector"_qs);
    // A pane factory may be empty; the panel is still made, since the body and the Tab order need
    // it.
    if (m_panes.makeInspector)
        m_inspector->setContent(m_panes.makeInspector());
    QWidget *handle = nullptr;
    if (m_panes.makeResizeHandle) {
        // The callback only turns the stored wish off. The inspector then leaves through
        // inspectorVisibleChanged, with the same motion as the toggle.
        handle = m_panes.makeResizeHandle(*m_settings, [this] {
            m_settings->setInspectorVisible(false); // the width keeps its last value
        });
    }
    m_body = new LibraryBody(m_rail, m_section, handle, m_inspector, ReduceMotion::isOn(), this);
    // inspectorWidthChanged reports later changes only, so the stored width is applied once by
    // hand.
    m_body->setInspectorWidth(m_settings->shownInspectorWidth());
    m_statusBar = new LibraryStatusBar({m_library, *context.textRecognition, *context.capture, *context.shortcuts,
                                        *context.appearance, m_router},
                                       std::move(beep), this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_topBar);
    column->addWidget(m_body, 1);
    column->addWidget(m_statusBar);

    connect(&m_router, &AppRouter::librarySectionChanged, this, &LibraryWindow::showSection);
    connect(&m_router, &AppRouter::selectedRecordIDChanged, this, [this] { showInspector(selectionMotion()); });
    // A selected record that leaves the library takes the inspector along,
    // even before anything clears the selection.
    connect(&m_library, &LibraryModel::recordsChanged, this, [this] { showInspector(selectionMotion()); });
    connect(m_settings, &LibraryWindowSettings::inspectorVisibleChanged, this,
            [this] { showInspector(toggleMotion()); });
    connect(m_settings, &LibraryWindowSettings::inspectorWidthChanged, this,
            [this] { m_body->setInspectorWidth(m_settings->shownInspectorWidth()); });
    // The signal connected next tells of changes only, so the state at construction is passed on
    // first.
    m_reconciliation.applicationActiveChanged(QGuiApplication::applicationState() == Qt::ApplicationActive);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        m_reconciliation.applicationActiveChanged(state == Qt::ApplicationActive);
    });

    // The connections above do not deliver the values already in force, so both are applied once
    // here, the inspector with a default Animation instead of a spring.
    showSection();
    showInspector(Animation{});
}

LibraryWindow::~LibraryWindow() = default;

QWidget *LibraryWindow::sectionView() const
{
    return m_section->content();
}

QWidget *LibraryWindow::inspectorView() const
{
    return m_inspector->content();
}

bool LibraryWindow::isInspectorShown() const
{
    return m_body->isInspectorShown();
}

void LibraryWindow::showSection()
{
    const LibrarySection section = m_router.librarySection();
    // The factory is asked again at every section change. The title below is set even when there
    // is no factory.
    if (m_panes.makeSection)
        m_section->setContent(m_panes.makeSection(section, *m_settings));
    setWindowTitle(LibraryWindowRules::navigationTitle(section));
}

void LibraryWindow::showInspector(const Animation &motion)
{
    // The selection may still name a record that is gone, so the ID is looked up on each call. The
    // check of `selected` comes first because an empty optional must not be dereferenced.
    const std::optional<QUuid> &selected = m_router.selectedRecordID();
    const bool exists = selected && m_library.record(*selected).has_value();
    m_body->setInspectorShown(LibraryWindowRules::isInspectorShown(m_settings->isInspectorVisible(), exists),
                              motion);
}

// Gathers the possible stops under the five parts, lets nextFocusStop() choose one by position and
// moves the focus there. Returning true tells Qt that the focus has moved.
bool LibraryWindow::focusNextPrevChild(bool next)
{
    using Part = LibraryWindowRules::WindowPart;
    // Only descendants of these roots can become stops; findChildren() leaves out the root itself.
    const std::pair<QWidget *, Part> parts[] = {{m_topBar, Part::topBar},
                                                {m_rail, Part::rail},
                                                {m_section, Part::section},
                                                {m_inspector, Part::inspector},
                                                {m_statusBar, Part::statusBar}};
    // This may be null. Then no unusable control is let into the list, and the search starts from
    // outside every stop.
    QWidget *focused = focusWidget();
    QList<QWidget *> widgets;
    QList<LibraryWindowRules::FocusStop> stops;
    for (const auto &[root, part] : parts) {
        for (QWidget *each : root->findChildren<QWidget *>()) {
            // The focused control counts where it stands, also when it was
            // just disabled or hidden: the focus moves on from there.
            const bool stop = each->isVisible() && each->isEnabled() && (each->focusPolicy() & Qt::TabFocus)
                              && !each->focusProxy();
            // A widget with a focus proxy is no stop of its own, because setFocus() on it would
            // land on the proxy.
            if (!stop && each != focused)
                continue;
            // Both lists grow together, so an index into `stops` also finds its widget. The
            // centres are mapped to the window because controls with different parents are
            // compared.
            widgets << each;
            stops << LibraryWindowRules::FocusStop{part, each->mapTo(this, each->rect().center())};
        }
    }
    const qsizetype current = widgets.indexOf(focused);
    const std::optional<qsizetype> chosen =
        LibraryWindowRules::nextFocusStop(stops, current >= 0 ? std::optional(current) : std::nullopt, next);
    // With a single stop that already has the focus, the choice is that same control; Qt's own
    // handling then takes over, as it does when there is no stop.
    if (!chosen || widgets.at(*chosen) == focused)
        return QWidget::focusNextPrevChild(next);
    QWidget *target = widgets.at(*chosen);
    // Inside a scrolling column, the control comes into view first (a grid
    // then shows its focused item itself).
    for (QWidget *above = target->parentWidget(); above && above != this; above = above->parentWidget()) {
        // The area must really scroll the target: its own scroll bars, for instance, lie outside
        // area->widget(), so for them the walk goes on outwards. Only the innermost matching area
        // is scrolled.
        if (auto *area = qobject_cast<QScrollArea *>(above); area && area->widget()
            && area->widget()->isAncestorOf(target)) {
            area->ensureWidgetVisible(target);
            break;
        }
    }
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void LibraryWindow::keyPressEvent(QKeyEvent *event)
{
    // The keys a control leaves come here. The event is the one Qt sends for
    // the Menu key: at the control's cursor (an item view's focused item).
    QWidget *focused = QApplication::focusWidget();
    // The keypad flag is dropped before comparing, so it cannot keep a key from matching.
    const QKeyCombination pressed(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key()));
    const bool menuKey = pressed == LibraryWindowRules::contextMenuKey;
    // Other keys go to the base class, which leaves them unaccepted for the parent. So does the
    // shortcut when the focus is nowhere, on this widget itself or outside it.
    if (!menuKey || !focused || !isAncestorOf(focused)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The cursor rectangle is in the control's own coordinates; the event needs that point and its
    // global position.
    const QPoint at = focused->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent request(QContextMenuEvent::Keyboard, at, focused->mapToGlobal(at), event->modifiers());
    QApplication::sendEvent(focused, &request);
    // Accepted whether or not the control opened a menu, so the shortcut does not travel on to a
    // parent.
    event->accept();
}

void LibraryWindow::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), ThemeLook(this)(Theme::Shell::chrome));
    // The temporary painter has ended by now, so this widget's background is drawn before the
    // report. This happens on every paint, not just the first.
    m_reconciliation.windowPainted();
}

// Shown as isVisible() tells it: a minimized window still counts as shown.
void LibraryWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_reconciliation.windowShownChanged(isVisible());
}

// Asks isVisible() instead of assuming false, because Qt also sends a hide event when a window is
// minimized.
void LibraryWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_reconciliation.windowShownChanged(isVisible());
}

} // namespace glimpsehold

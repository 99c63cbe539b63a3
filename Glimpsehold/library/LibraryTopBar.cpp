/*
 * Builds the row of controls along the library window's top and ties them to the settings.
 * Controls write to LibraryWindowSettings, and its change signals update what they show, so a
 * change made elsewhere appears here too. The library, capture place and settings are used by
 * reference after construction and must outlive the bar.
 */
#include "library/LibraryTopBar.h"

#include "library/FileViewSwitch.h"
#include "library/LibraryWindowSettings.h"
#include "library/ShellIconButton.h"
#include "library/WindowDragArea.h"
#include "services/library/LibraryModel.h"
#include "shared/CommandMenus.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QShortcut>

namespace glimpsehold {

namespace {
constexpr QSize barButtonFrame{28, 26};
constexpr int barSymbolSide = 16;
} // namespace

LibraryTopBar::LibraryTopBar(LibraryModel &library, CapturePlace &capture, LibraryWindowSettings &settings,
                             QWidget *parent)
    : QWidget(parent), m_settings(settings)
{
    setFixedHeight(barHeight);
    // Behind every control: presses that miss them move the window.
    m_dragArea = new WindowDragArea(this);

    m_fileView = new FileViewSwitch(settings.fileLayout(), this);
    // The choice goes to the settings first; the connection below brings the stored layout back to
    // the switch.
    connect(m_fileView, &FileViewSwitch::layoutChosen, &settings, &LibraryWindowSettings::setFileLayout);
    connect(&settings, &LibraryWindowSettings::fileLayoutChanged, m_fileView,
            [this] { m_fileView->setChosen(m_settings.fileLayout()); });

    m_capture = new ShellIconButton(u"camera.viewfinder"_qs, barButtonFrame, barSymbolSide, this);
    m_capture->setHelp(u"Capture"_qs);
    m_captureMenu = new QMenu(m_capture);
    CommandMenus::addCaptureItems(m_captureMenu, capture);
    // The popup's corner is the button's bottom left, so the menu hangs below it without covering
    // it.
    connect(m_capture, &QAbstractButton::clicked, this,
            [this] { m_captureMenu->popup(m_capture->mapToGlobal(QPoint(0, m_capture->height()))); });

    m_import = new ShellIconButton(u"square.and.arrow.down"_qs, barButtonFrame, barSymbolSide, this);
    m_import->setHelp(u"Import Images"_qs);
    connect(m_import, &QAbstractButton::clicked, this, [&library] { CommandMenus::importImages(library); });

    // A library written by a newer version takes nothing in.
    m_capture->setEnabled(!library.isReadOnly());
    // Both buttons follow the read-only state as it is at construction.
    m_import->setEnabled(!library.isReadOnly());

    // The button starts without a symbol because it depends on the setting; showInspectorSetting()
    // fills it in below.
    m_inspectorToggle = new ShellIconButton(QString(), barButtonFrame, barSymbolSide, this);
    // The click and the key share this one function, which only flips the stored setting. The
    // button's look follows from the change signal.
    const auto toggle = [this] { m_settings.setInspectorVisible(!m_settings.isInspectorVisible()); };
    connect(m_inspectorToggle, &QAbstractButton::clicked, this, toggle);
    auto *shortcut = new QShortcut(QKeySequence(LibraryWindowRules::toggleInspectorKey), this);
    // The key works wherever the focus is in this window, not just inside the bar.
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, toggle);
    connect(&settings, &LibraryWindowSettings::inspectorVisibleChanged, this, &LibraryTopBar::showInspectorSetting);
    showInspectorSetting();

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 10, 0);
    row->setSpacing(4);
    // The leading stretch pushes the controls to the trailing end and leaves the rest of the bar
    // to the drag area.
    row->addStretch(1);
    row->addSpacing(12);
    row->addWidget(m_fileView);
    row->addSpacing(8);
    row->addWidget(m_capture);
    row->addWidget(m_import);
    row->addWidget(m_inspectorToggle);
}

void LibraryTopBar::showInspectorSetting()
{
    const bool visible = m_settings.isInspectorVisible();
    m_inspectorToggle->setSymbol(LibraryWindowRules::inspectorToggleSymbol(visible));
    m_inspectorToggle->setToolTip(LibraryWindowRules::inspectorToggleHelp(visible));
    // The name stays the same in both states; the description and tooltip tell what applies now.
    m_inspectorToggle->setAccessibleName(u"Toggle Inspector"_qs);
    m_inspectorToggle->setAccessibleDescription(LibraryWindowRules::inspectorToggleHelp(visible));
}

void LibraryTopBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The drag area is not in the layout, so it has to be resized by hand; lowering it keeps the
    // controls above it, where they get their clicks.
    m_dragArea->setGeometry(rect());
    m_dragArea->lower();
}

} // namespace glimpsehold

/*
 * Builds a column of buttons that send their clicks to the router, and shows what the router and
 * the library report back. A click does not mark its own button: it changes the router's section,
 * and librarySectionChanged then leads to showSection(), which updates the buttons and the marker.
 * The inbox badge follows recordsChanged in the same way. The constructor calls both update
 * methods once itself, because the signals tell only of later changes.
 */
#include "library/ActivityRail.h"

#include "library/LibraryWindowRules.h"
#include "library/RailButton.h"
#include "looks/ThemeLook.h"
#include "models/SystemColors.h"
#include "services/library/LibraryModel.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace glimpsehold {

namespace {

constexpr int settingsSymbolSide = 19;
constexpr QSizeF markerSize{3, 22};

QString railSymbol(LibrarySection section)
{
    // Without a default case, a compiler that checks enum switches can point out a section that
    // has no symbol yet.
    switch (section) {
    case LibrarySection::inbox:
        return u"tray"_qs;
    case LibrarySection::saved:
        return u"folder"_qs;
    }
    Q_UNREACHABLE();
}

} // namespace

ActivityRail::ActivityRail(LibraryModel &library, AppRouter &router, QWidget *parent)
    : QWidget(parent), m_library(library), m_router(router)
{
    setFixedWidth(railWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(4);
    // The order of the enum's cases is the order from top to bottom. Each case must get an entry
    // in m_sections, because the lookups use at(), which throws for a missing key.
    for (const LibrarySection section : allCases<LibrarySection>()) {
        auto *button = new RailButton(railSymbol(section), LibraryWindowRules::navigationTitle(section), this);
        connect(button, &QAbstractButton::clicked, this, [this, section] { m_router.setLibrarySection(section); });
        m_sections.emplace(section, button);
        column->addWidget(button, 0, Qt::AlignHCenter);
    }

    m_goToFolder = new ShellIconButton(u"magnifyingglass"_qs, RailButton::frame, 20, this);
    m_goToFolder->setHelp(LibraryWindowRules::goToFolderHelp());
    connect(m_goToFolder, &QAbstractButton::clicked, &router, &AppRouter::toggleFolderFinder);
    column->addWidget(m_goToFolder, 0, Qt::AlignHCenter);
    // The stretch takes up the spare height and so pushes Settings to the bottom.
    column->addStretch(1);

    m_settings = new ShellIconButton(u"gearshape"_qs, RailButton::frame, settingsSymbolSide, this);
    m_settings->setHelp(u"Settings"_qs);
    // Like the menu's "Settings…": disabled where the router opens no Settings window.
    m_settings->setEnabled(router.canOpenSettings());
    connect(m_settings, &QAbstractButton::clicked, &router, &AppRouter::openSettings);
    column->addWidget(m_settings, 0, Qt::AlignHCenter);

    connect(&router, &AppRouter::librarySectionChanged, this, &ActivityRail::showSection);
    connect(&library, &LibraryModel::recordsChanged, this, &ActivityRail::showInboxCount);
    showSection();
    showInboxCount();
}

void ActivityRail::showSection()
{
    // Goes through all the buttons, so the one selected before is cleared in the same pass.
    for (const auto &[section, button] : m_sections)
        button->setSelected(section == m_router.librarySection());
    update(); // the marker moves
}

void ActivityRail::showInboxCount()
{
    m_sections.at(LibrarySection::inbox)->setBadge(LibraryWindowRules::badgeText(m_library.inboxCount()));
}

void ActivityRail::paintEvent(QPaintEvent *)
{
    // The marker lies flush with the rail's leading edge, beside the selected button.
    const RailButton *selected = sectionButton(m_router.librarySection());
    QRectF marker(QPointF(0, 0), markerSize);
    // QRect::center() gives a whole pixel, and 0.5 moves to that pixel's middle. A button at y 10
    // with a height of 35 has its centre at 27, so the marker is centred on 27.5 and runs from
    // 16.5 to 38.5. Half the width as x keeps its left side at 0.
    marker.moveCenter(QPointF(markerSize.width() / 2, selected->geometry().center().y() + 0.5));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(marker, markerSize.width() / 2, markerSize.width() / 2);
    painter.fillPath(capsule, ThemeLook(this).color(&ThemePalette::accent, SystemColors::accent()));
}

} // namespace glimpsehold

/*
 * Shows the chosen save folder and turns clicks into requests to the naming coordinator. The row
 * never edits its own state after a click: the coordinator or its library signals a change,
 * refresh() checks the folder and computes a new DestinationRowState, and present() copies that
 * into the widgets. Becoming the active window takes the same path. The coordinator is held by
 * reference and must outlive the row.
 */
#include "naming/DestinationRow.h"

#include "looks/Symbols.h"
#include "looks/TextStyles.h"
#include "looks/ThemedLabel.h"
#include "models/GlimpseholdError.h"
#include "shared/NamingForm.h"
#include "services/library/ExportWriter.h"
#include "services/naming/NamingCoordinator.h"

#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace glimpsehold {

namespace {

constexpr int badgeSide = 30;
constexpr double badgeCornerRadius = 8;
constexpr double badgeFillOpacity = 0.14;
constexpr int badgeSymbolSide = 16;
// Where the badge's text line sits: its middle plus 5, level with the folder's name.
constexpr int badgeBaseline = badgeSide / 2 + 5;
constexpr int folderNamePixels = 14;

// The accent-coloured folder beside the folder's name.
class FolderBadge final : public QWidget {
public:
    explicit FolderBadge(QWidget *parent) : QWidget(parent) { setFixedSize(badgeSide, badgeSide); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Built anew on each paint, so the badge follows the current look without storing a
        // colour.
        const ThemeLook look(this);
        const QColor accent = look.accent();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), badgeCornerRadius, badgeCornerRadius);
        // A copy, so that the low opacity applies to the background alone and the symbol keeps the
        // accent as it is.
        QColor fill = accent;
        fill.setAlphaF(badgeFillOpacity);
        painter.fillPath(shape, fill);
        QRectF symbol(0, 0, badgeSymbolSide, badgeSymbolSide);
        // 16 pixels centred in 30 leave 7 on each side.
        symbol.moveCenter(QRectF(rect()).center());
        Symbols::paint(painter, symbol, u"folder.fill", accent);
    }
};

void checkWithTheSystem(const QString &folder)
{
    ExportWriter::checkDestination(folder);
}

} // namespace

// An empty `check` selects the system's own. The first refresh() comes last because it runs the
// check and touches nearly every widget created here.
DestinationRow::DestinationRow(NamingCoordinator &naming, QWidget *parent, FolderCheck check)
    : QWidget(parent), m_naming(naming), m_check(check ? std::move(check) : FolderCheck(&checkWithTheSystem)),
      m_folderName(new NamingForm::ElidedLabel(Qt::ElideRight, &ThemeLook::text, this)),
      m_folderPath(new NamingForm::ElidedLabel(Qt::ElideMiddle, &ThemeLook::secondaryText, this)),
      m_warning(new ThemedLabel(DestinationRowState::unavailableWarning, TextStyle::caption, &ThemeLook::destructive,
                                this)),
      m_placeholder(new ThemedLabel(DestinationRowState::placeholder, TextStyle::body, &ThemeLook::secondaryText, this)),
      m_change(new QPushButton(DestinationRowState::changeTitle, this)),
      m_recent(new QPushButton(DestinationRowState::recentTitle, this)), m_recentMenu(new QMenu(m_recent))
{
    // Kept in a local as well, because the top margin of the texts is computed from this font's
    // ascent below.
    QFont nameFont = font();
    nameFont.setPixelSize(folderNamePixels);
    nameFont.setWeight(QFont::Medium);
    m_folderName->setFont(nameFont);
    m_folderPath->setFont(TextStyles::font(TextStyle::caption));
    m_warning->setWordWrap(true);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    stack->addWidget(NamingForm::label(DestinationRowState::title, this));

    auto *folderLine = new QHBoxLayout;
    folderLine->addWidget(new FolderBadge(this), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    // The margin brings the name's baseline to the badge's line at 30 / 2 + 5 = 20: an ascent of
    // 13 gives a top margin of 7. A font with an ascent above 20 gets 0, never a negative margin.
    texts->setSpacing(2);
    // The folder's name stands level with the badge's line.
    texts->setContentsMargins(0, std::max(0, badgeBaseline - QFontMetrics(nameFont).ascent()), 0, 0);
    texts->addWidget(m_folderName);
    texts->addWidget(m_folderPath);
    texts->addWidget(m_warning);
    texts->addWidget(m_placeholder);
    texts->addStretch(1);
    folderLine->addLayout(texts, 1);
    m_change->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    folderLine->addWidget(m_change, 0, Qt::AlignTop);
    stack->addLayout(folderLine);

    m_recent->setMenu(m_recentMenu);
    m_recent->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    stack->addWidget(m_recent, 0, Qt::AlignLeft);

    // Both handlers only ask the coordinator; the row redraws when the signals connected below
    // arrive.
    connect(m_change, &QPushButton::clicked, this, [this] { m_naming.changeFolder(false); });
    connect(m_recentMenu, &QMenu::triggered, this,
            [this](QAction *action) { m_naming.chooseDestination(action->data().toString()); });
    connect(&m_naming, &NamingCoordinator::destinationPathChanged, this, &DestinationRow::refresh);
    connect(&m_naming, &NamingCoordinator::isSavingChanged, this, &DestinationRow::refresh);
    connect(&m_naming.library(), &LibraryModel::folderPreferencesChanged, this, &DestinationRow::refresh);
    refresh();
}

void DestinationRow::refresh()
{
    // Without a destination the check is skipped and `available` stays true, since there is no
    // folder to warn about. Only GlimpseholdError means unavailable; another exception type from
    // the check leaves this method.
    const std::optional<QString> &destination = m_naming.destinationPath();
    bool available = true;
    if (destination) {
        try {
            m_check(*destination);
        } catch (const GlimpseholdError &) {
            // Only that it cannot: the save tells the exact reason.
            available = false;
        }
    }
    present(DestinationRowState::of(destination, available, m_naming.isSaving(),
                                    m_naming.library().folderPreferences().recentFolderPaths, QDir::homePath()));
}

// Activation changes arrive on losing the window's focus too; the isActiveWindow() test limits the
// possibly slow check to gaining it.
void DestinationRow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Coming back to the window, perhaps from the file manager: the folder may have changed.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        refresh();
}

void DestinationRow::present(const DestinationRowState &state)
{
    // Stored before anything else, because fillRecentMenu() reads m_state and not the argument.
    m_state = state;
    // Name and path appear together, and the placeholder exactly when they do not, so the row
    // always has one or the other.
    m_folderName->setVisible(state.folderName.has_value());
    m_folderName->setText(state.folderName.value_or(QString()));
    m_folderPath->setVisible(state.folderName.has_value());
    m_folderPath->setText(state.folderPath);
    m_warning->setVisible(state.showsWarning);
    m_placeholder->setVisible(!state.folderName);
    m_change->setEnabled(state.canChange);
    m_recent->setEnabled(state.canPickRecent);
    fillRecentMenu();
}

void DestinationRow::fillRecentMenu()
{
    // Rebuilt from scratch on every refresh, so entries do not pile up. The action's data carries
    // the full path, since the label holds a shortened one that cannot be used as a folder.
    m_recentMenu->clear();
    for (const DestinationRowState::RecentFolder &folder : m_state.recentFolders)
        m_recentMenu->addAction(folder.label)->setData(folder.path);
}

} // namespace glimpsehold

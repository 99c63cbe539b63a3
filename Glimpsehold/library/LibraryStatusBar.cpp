/*
 * Shows the state of several models in one row of chips and buttons, and sends clicks back to the
 * router, the capture place or a menu. The constructor connects each model signal to a show method
 * that reads the current values afresh, so the bar keeps no counts of its own. It then calls every
 * show method once, because the signals report only later changes. The models are held by
 * reference and must outlive the bar.
 */
#include "library/LibraryStatusBar.h"

#include "library/MiniSpinner.h"
#include "library/StatusBarTexts.h"
#include "library/StatusItemButton.h"
#include "library/UndoChip.h"
#include "looks/AppearanceController.h"
#include "looks/ThemeLook.h"
#include "models/SystemColors.h"
#include "models/Theme.h"
#include "services/app/AppRouter.h"
#include "services/library/LibraryModel.h"
#include "services/shortcut/ShortcutCenter.h"
#include "services/text/TextRecognitionCoordinator.h"
#include "shared/CapturePlace.h"
#include "shared/CommandMenus.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace glimpsehold {

namespace {

// "Reading text · 3" after a turning spinner.
class RecognitionProgress final : public QWidget {
public:
    explicit RecognitionProgress(QWidget *parent) : QWidget(parent)
    {
        // The bar's font has to be set on the widget itself, since both sizeHint() and the painter
        // take their font from it.
        setFont(StatusItemButton::barFont());
        m_spinner = new MiniSpinner(this);
    }
    // The accessible name is the only store of the text: sizeHint() measures it, paintEvent()
    // draws it and recognitionText() returns it. A new text can change the width, so the layout is
    // told as well as the painter.
    void setText(const QString &text)
    {
        setAccessibleName(text);
        updateGeometry();
        update();
    }
    QSize sizeHint() const override
    {
        return {MiniSpinner::side + StatusItemButton::spacing + fontMetrics().horizontalAdvance(accessibleName()),
                StatusItemButton::chipHeight};
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        m_spinner->move(0, (height() - MiniSpinner::side) / 2);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(ThemeLook(this)(Theme::Shell::statusText));
        // The text starts where sizeHint() assumed, after the spinner and one spacing, so the
        // measured width is just enough for it.
        const int x = MiniSpinner::side + StatusItemButton::spacing;
        painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, accessibleName());
    }

private:
    MiniSpinner *m_spinner = nullptr;
};

// "3 missing", in the warning colour on a faint orange fill.
class MissingFilesChip final : public StatusItemButton {
public:
    // The chip starts without text; showMissing() supplies it along with the visibility.
    explicit MissingFilesChip(QWidget *parent)
        : StatusItemButton(u"exclamationmark.triangle.fill"_qs, QString(), parent)
    {
        setHorizontalPadding(chipPadding);
        setToolTip(u"Some saved files were deleted or moved. Click to resolve."_qs);
    }

protected:
    QColor contentColor(const ThemeLook &look) const override
    {
        return look.color(&ThemePalette::destructive, SystemColors::red());
    }
    void paintBackground(QPainter &painter, const ThemeLook &look) override
    {
        QColor fill = look(SystemColors::orange());
        // An alpha of 0.12 lets 88 percent of the bar's own colour through.
        fill.setAlphaF(0.12f);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 5, 5);
        painter.fillPath(shape, fill);
    }
};

} // namespace

LibraryStatusBar::LibraryStatusBar(Models models, std::function<void()> beep, QWidget *parent)
    : QWidget(parent), m_models(models), m_beep(std::move(beep))
{
    setFixedHeight(barHeight);
    // The lambdas below capture this reference, which binds them to the router itself and not to
    // the local name, so they stay valid after the constructor returns.
    AppRouter &router = models.router;

    m_inbox = new StatusChip(u"tray"_qs, u"to name"_qs, u"Show Inbox"_qs, this);
    connect(m_inbox, &QAbstractButton::clicked, this, [&router] { router.setLibrarySection(LibrarySection::inbox); });
    m_saved = new StatusChip(u"folder"_qs, u"saved"_qs, u"Show Saved"_qs, this);
    connect(m_saved, &QAbstractButton::clicked, this, [&router] { router.setLibrarySection(LibrarySection::saved); });

    m_progress = new RecognitionProgress(this);
    m_undo = new UndoChip(models.library, this);
    m_missing = new MissingFilesChip(this);
    // Missing files belong to saved records, so the warning leads to the Saved section, just as
    // the saved chip does.
    connect(m_missing, &QAbstractButton::clicked, this, [&router] { router.setLibrarySection(LibrarySection::saved); });

    m_capture = new StatusItemButton(u"camera.viewfinder"_qs, QString(), this);
    m_capture->setToolTip(u"Open the capture chooser"_qs);
    connect(m_capture, &QAbstractButton::clicked, this, &LibraryStatusBar::openChooser);

    m_theme = new StatusItemButton(u"paintpalette"_qs, QString(), this);
    m_theme->setToolTip(u"Choose a color theme"_qs);
    m_themeMenu = new QMenu(m_theme);
    QMenu *themes = m_themeMenu->addMenu(u"Color theme"_qs);
    QMenu *appearance = m_themeMenu->addMenu(u"Native appearance"_qs);
    // The submenus are filled each time the menu is about to open, so their items reflect the
    // theme and appearance of that moment.
    connect(m_themeMenu, &QMenu::aboutToShow, this, [this, themes, appearance] {
        CommandMenus::fillThemeMenu(themes, m_models.appearance);
        CommandMenus::fillAppearanceMenu(appearance, m_models.appearance);
    });
    connect(m_theme, &QAbstractButton::clicked, this, [this] {
        // The bar lies at the window's bottom, so the menu opens upwards: with the button's top at
        // y 800 and a menu 60 high, the menu starts at 740 and ends at the button.
        m_themeMenu->popup(m_theme->mapToGlobal(QPoint(0, 0)) - QPoint(0, m_themeMenu->sizeHint().height()));
    });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    for (QWidget *member : {static_cast<QWidget *>(m_inbox), static_cast<QWidget *>(m_saved), m_progress,
                            static_cast<QWidget *>(m_undo), static_cast<QWidget *>(m_missing)})
        row->addWidget(member);
    // The stretch takes the spare width, which holds the capture and theme buttons at the trailing
    // end while chips to its left come and go.
    row->addStretch(1);
    row->addWidget(m_capture);
    row->addWidget(m_theme);

    connect(&models.library, &LibraryModel::recordsChanged, this, &LibraryStatusBar::showCounts);
    // A section change leaves the counts alone, but showCounts() also sets which chip is selected.
    connect(&router, &AppRouter::librarySectionChanged, this, &LibraryStatusBar::showCounts);
    connect(&models.textRecognition, &TextRecognitionCoordinator::pendingCountChanged, this,
            &LibraryStatusBar::showRecognition);
    connect(&models.library, &LibraryModel::lastRemovalChanged, this, &LibraryStatusBar::showRemoval);
    connect(&models.library, &LibraryModel::missingExportsChanged, this, &LibraryStatusBar::showMissing);
    // Both signals matter: the shortcut's text depends on the combination and on whether it is
    // active.
    connect(&models.shortcuts, &ShortcutCenter::isActiveChanged, this, &LibraryStatusBar::showShortcut);
    connect(&models.shortcuts, &ShortcutCenter::comboChanged, this, &LibraryStatusBar::showShortcut);
    connect(&models.appearance, &AppearanceController::themeChanged, this, &LibraryStatusBar::showTheme);
    connect(&models.appearance, &AppearanceController::preferenceChanged, this, &LibraryStatusBar::showTheme);
    showCounts();
    showRecognition();
    showRemoval();
    showMissing();
    showShortcut();
    showTheme();
}

void LibraryStatusBar::showCounts()
{
    const qsizetype inbox = m_models.library.inboxCount();
    m_inbox->setCountShown(inbox);
    // A record that is not in the inbox counts as saved: 12 records with 3 in the inbox give 9.
    m_saved->setCountShown(m_models.library.records().size() - inbox);
    const LibrarySection section = m_models.router.librarySection();
    m_inbox->setSelected(section == LibrarySection::inbox);
    m_saved->setSelected(section == LibrarySection::saved);
}

void LibraryStatusBar::showRecognition()
{
    const int pending = m_models.textRecognition.pendingCount();
    // The header knows m_progress only as a QWidget, as its class is local to this source file.
    // The cast holds because the constructor assigns nothing else to it.
    static_cast<RecognitionProgress *>(m_progress)->setText(StatusBarTexts::recognitionProgress(pending));
    m_progress->setVisible(pending >= 1);
}

void LibraryStatusBar::showRemoval()
{
    const std::optional<LibraryModel::RemovalBatch> &removal = m_models.library.lastRemoval();
    // Without a removal the chip keeps its earlier content and is merely hidden.
    if (removal)
        m_undo->showRemoval(*removal);
    m_undo->setVisible(removal.has_value());
}

void LibraryStatusBar::showMissing()
{
    const qsizetype missing = m_models.library.missingExports().size();
    m_missing->setText(StatusBarTexts::missingFiles(missing));
    // The text is set for a count of zero too, but the chip is then hidden.
    m_missing->setVisible(missing > 0);
}

void LibraryStatusBar::showShortcut()
{
    const std::optional<QString> shortcut =
        StatusBarTexts::chooserShortcut(m_models.shortcuts.isActive(), m_models.shortcuts.combo());
    m_capture->setText(StatusBarTexts::captureButton(shortcut));
}

void LibraryStatusBar::showTheme()
{
    const AppTheme theme = m_models.appearance.theme();
    // The title depends on the theme and the appearance preference, hence the two connections to
    // this method; the accessible name uses the theme alone.
    m_theme->setText(StatusBarTexts::themeMenuTitle(theme, m_models.appearance.preference()));
    m_theme->setAccessibleName(StatusBarTexts::themeMenuAccessibleName(theme));
}

void LibraryStatusBar::openChooser()
{
    // The shortcut is worked out again at the click, by the same rule as the button's label, so
    // the chooser is given the shortcut the button shows.
    const std::optional<QString> shortcut =
        StatusBarTexts::chooserShortcut(m_models.shortcuts.isActive(), m_models.shortcuts.combo());
    m_models.capture.showChooserUnlessCapturing(shortcut, m_beep);
}

} // namespace glimpsehold

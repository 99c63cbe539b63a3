/*
 * Fills a notice from the library model and runs the two bulk operations behind its buttons. The
 * model's change signal leads to refresh(), which writes both labels. A click leads to
 * restoreAll() or removeAll(), which hand the work to asynchronous tasks. Only a problem comes
 * back as text: setResult() keeps it in m_result, which refresh() then prefers to the standing
 * explanation. Separately, each resize leads to arrange(), which moves the buttons when the width
 * calls for it, and paintEvent() draws the background and the symbol.
 */
#include "library/MissingFilesBanner.h"

#include "library/MiniSpinner.h"
#include "library/SavedActions.h"
#include "library/UserTrash.h"
#include "looks/Symbols.h"
#include "looks/TextStyles.h"
#include "looks/ThemeLook.h"
#include "models/SystemColors.h"
#include "models/UserFacingError.h"
#include "shared/FileDialogs.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace glimpsehold {

namespace {
// Used for the grid's margins, the painted symbol and both width sums, so these stay in step.
constexpr int bannerInset = 14;
constexpr int bannerSpacing = 12;
constexpr int bannerGap = 8;
constexpr int bannerTextMinimum = 200;
constexpr qreal bannerRadius = 12;
constexpr int warningSide = 18;
} // namespace

MissingFilesBanner::MissingFilesBanner(LibraryModel &library, QWidget *parent) : QWidget(parent), m_library(library)
{
    setAccessibleName(u"Missing files"_qs);
    // The texts beside the symbol; the buttons beside them, or under them
    // in a narrow section (arrange()).
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(bannerInset, bannerInset, bannerInset, bannerInset);
    // The banner's least width is its own (minimumSizeHint()), not that of
    // the arrangement it has now: narrower, the buttons move under the texts.
    m_grid->setSizeConstraint(QLayout::SetNoConstraint);
    m_grid->setHorizontalSpacing(bannerSpacing);
    m_grid->setVerticalSpacing(bannerSpacing);
    // The symbol is painted here (a spacer item would take no spacing beside it).
    auto *symbolPlace = new QWidget(this);
    symbolPlace->setFixedSize(warningSide, warningSide);
    symbolPlace->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_grid->addWidget(symbolPlace, 0, 0, Qt::AlignTop);
    m_grid->setColumnStretch(1, 1);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_title = new QLabel(this);
    m_title->setFont(TextStyles::font(13, QFont::DemiBold));
    m_title->setWordWrap(true);
    m_explanation = new QLabel(this);
    m_explanation->setFont(TextStyles::font(TextStyle::caption));
    m_explanation->setWordWrap(true);
    QPalette secondary = m_explanation->palette();
    secondary.setColor(QPalette::WindowText, ThemeLook(this).secondaryText());
    m_explanation->setPalette(secondary);
    texts->addWidget(m_title);
    texts->addWidget(m_explanation);
    texts->addStretch(1);
    m_grid->addLayout(texts, 0, 1);

    m_buttons = new QWidget(this);
    m_buttonRow = new QBoxLayout(QBoxLayout::LeftToRight, m_buttons);
    m_buttonRow->setContentsMargins(0, 0, 0, 0);
    m_buttonRow->setSpacing(bannerSpacing);
    m_restore = new QPushButton(u"Restore Files"_qs, m_buttons);
    m_restore->setToolTip(u"Re-create the missing PNGs from Glimpsehold’s copies (never overwrites)"_qs);
    m_remove = new QPushButton(u"Remove from Library…"_qs, m_buttons);
    m_remove->setToolTip(u"Move Glimpsehold’s copies to the Trash and remove these from the library"_qs);
    m_spinner = new MiniSpinner(m_buttons);
    m_spinner->hide();
    for (QWidget *control : {static_cast<QWidget *>(m_restore), static_cast<QWidget *>(m_remove),
                             static_cast<QWidget *>(m_spinner)})
        m_buttonRow->addWidget(control, 0, Qt::AlignTop | Qt::AlignLeft);
    m_buttonRow->addStretch(1);
    m_grid->addWidget(m_buttons, 0, 2, Qt::AlignTop);

    connect(m_restore, &QPushButton::clicked, this, &MissingFilesBanner::restoreAll);
    // This count only words the question; removeAll() reads the records again after the answer.
    connect(m_remove, &QPushButton::clicked, this,
            [this] { removeAll(m_library.missingExports().size()); });
    connect(&m_library, &LibraryModel::missingExportsChanged, this, &MissingFilesBanner::refresh);
    refresh();
}

LibraryWindowRules::BannerButtons MissingFilesBanner::arrangement() const
{
    return m_arrangement;
}

QSize MissingFilesBanner::minimumSizeHint() const
{
    // As narrow as the widest button under the texts allows.
    const int button = std::max(m_restore->sizeHint().width(), m_remove->sizeHint().width());
    // With a widest button of 150 the width is 28 + 18 + 12 + 150 = 208. The height is the
    // layout's own.
    return {2 * bannerInset + warningSide + bannerSpacing + button, QWidget::minimumSizeHint().height()};
}

void MissingFilesBanner::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void MissingFilesBanner::arrange()
{
    // The symbol and the spacing after it take 18 + 12 = 30 before the texts begin. A banner 600
    // wide has 600 - 28 = 572 between its margins to share out.
    const LibraryWindowRules::BannerMeasures measures{warningSide + bannerSpacing, bannerSpacing, bannerGap,
                                                      bannerTextMinimum,
                                                      {m_restore->sizeHint().width(), m_remove->sizeHint().width()}};
    const LibraryWindowRules::BannerButtons wanted =
        LibraryWindowRules::bannerButtons(width() - 2 * bannerInset, measures);
    // A resize that keeps the arrangement stops here, so it does not ask for a new layout through
    // updateGeometry(). The constructor's placement matches the initial value of m_arrangement, so
    // the first call may stop here too.
    if (wanted == m_arrangement && m_grid->indexOf(m_buttons) >= 0)
        return;
    m_arrangement = wanted;
    m_grid->removeWidget(m_buttons);
    const bool beside = wanted == LibraryWindowRules::BannerButtons::beside;
    // Only belowStacked turns the row into a column; otherwise the buttons stay side by side and
    // just the grid cell differs.
    m_buttonRow->setDirection(wanted == LibraryWindowRules::BannerButtons::belowStacked ? QBoxLayout::TopToBottom
                                                                                       : QBoxLayout::LeftToRight);
    // Beside the texts they keep the least gap from them.
    m_grid->setColumnMinimumWidth(2, 0);
    if (beside)
        m_grid->addWidget(m_buttons, 0, 2, Qt::AlignTop);
    else
        m_grid->addWidget(m_buttons, 1, 1, Qt::AlignLeft);
    m_grid->setColumnStretch(2, 0);
    updateGeometry();
}

QString MissingFilesBanner::title(qsizetype count)
{
    return SavedActions::screenshotCount(count, u"saved"_qs) + u" can’t be found"_qs;
}

QString MissingFilesBanner::explanation()
{
    return u"Their files were deleted or moved outside Glimpsehold. Glimpsehold still has its own copies, so you "
           u"can restore them or remove them from the library."_qs;
}

QString MissingFilesBanner::removalQuestion(qsizetype count)
{
    return u"Remove "_qs + SavedActions::screenshotCount(count, u"missing"_qs) + u" from the library?"_qs;
}

QString MissingFilesBanner::removalMessage()
{
    return u"Glimpsehold’s copies go to the Trash, where you can still recover them."_qs;
}

std::optional<QString> MissingFilesBanner::restoreSummary(const LibraryModel::RestoreOutcome &outcome)
{
    if (outcome.failures.isEmpty())
        return std::nullopt;
    // Only the first failure is quoted. It is put in last, so a percent sign and digit inside it
    // are not taken for a place to fill.
    return u"Restored %1. Couldn’t restore %2: %3"_qs.arg(outcome.restored)
        .arg(outcome.failures.size())
        .arg(outcome.failures.constFirst());
}

QString MissingFilesBanner::titleText() const
{
    return m_title->text();
}

QString MissingFilesBanner::explanationText() const
{
    return m_explanation->text();
}

// A stored result outranks the explanation, while the title follows the model's count either way.
void MissingFilesBanner::refresh()
{
    m_title->setText(title(m_library.missingExports().size()));
    m_explanation->setText(m_result.value_or(explanation()));
}

// Hiding both buttons keeps a second operation from being started here while a restore runs.
void MissingFilesBanner::setWorking(bool working)
{
    m_isWorking = working;
    m_restore->setVisible(!working);
    m_remove->setVisible(!working);
    m_spinner->setVisible(working);
}

void MissingFilesBanner::setResult(const QString &text)
{
    m_result = text;
    refresh();
}

void MissingFilesBanner::restoreAll()
{
    setWorking(true);
    // With this as context, the callback does not run once the banner is gone.
    QCoro::connect(m_library.restoreMissingExports(), this, [this](const LibraryModel::RestoreOutcome &outcome) {
        setWorking(false);
        if (std::optional<QString> summary = restoreSummary(outcome))
            setResult(*summary);
    });
}

void MissingFilesBanner::removeAll(qsizetype count)
{
    const AlertRequest question{removalQuestion(count), removalMessage(), {u"Remove"_qs, u"Cancel"_qs}};
    // Only 0, the place of Remove in the button list above, goes on; any other answer leaves the
    // library alone.
    if (FileDialogs::runAlert(question) != 0)
        return;
    // Every record missing now, not only those counted when the banner was drawn.
    runRemoval(m_library.missingExports().values());
}

// The list is taken by value because the coroutine can go on after removeAll() has returned, when
// a reference to its temporary would dangle.
QCoro::Task<> MissingFilesBanner::runRemoval(QList<QUuid> ids)
{
    // The banner can be destroyed while the removal is awaited; the pointer then turns null and no
    // member is touched.
    const QPointer<MissingFilesBanner> alive(this);
    const UserTrash::Outcome outcome = co_await UserTrash::run(m_library, std::move(ids));
    // Gives an empty string when there are no problems, which leaves the explanation alone; of
    // several, only the first is shown.
    const QString failure = outcome.problems().value(0);
    if (alive && !failure.isEmpty())
        setResult(failure);
}

void MissingFilesBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeLook look(this);
    const QColor orange = look(SystemColors::orange());
    QPainterPath shape;
    // Half a unit inwards, the border one unit wide lies wholly inside the widget instead of being
    // cut at its edge.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), bannerRadius, bannerRadius);
    QColor fill = orange;
    fill.setAlphaF(0.1);
    painter.fillPath(shape, fill);
    QColor border = orange;
    border.setAlphaF(0.35);
    painter.strokePath(shape, QPen(border, 1));
    // The same square that symbolPlace reserves in the grid: margin 14, side 18.
    const QRectF symbol(bannerInset, bannerInset, warningSide, warningSide);
    Symbols::paint(painter, symbol, u"exclamationmark.triangle.fill", look.destructive());
}

} // namespace glimpsehold

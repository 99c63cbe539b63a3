/*
 * Shows a screenshot with a row of small capsules beneath it: source application and origin on the
 * left, pixel size on the right. NamingPreview::setRecord is the way in; it hands the image path
 * to the thumbnail, fills the chips and hides those the record has nothing for. A chip keeps a
 * text and at most one kind of icon, and its size hint, icon frame and painting all work from that
 * same state, so they have to stay in agreement.
 */
#include "naming/NamingPreview.h"

#include "looks/AppIcon.h"
#include "looks/Symbols.h"
#include "looks/TextStyles.h"
#include "looks/ThumbnailView.h"
#include "shared/NamingForm.h"
#include "models/SystemColors.h"
#include "models/Theme.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace glimpsehold {

namespace {

// The chip's measures.
constexpr double chipHorizontalPadding = 8;
constexpr double chipVerticalPadding = 4;
constexpr double chipSpacing = 5;
constexpr double appIconSide = 13;
constexpr double chipRowSpacing = 6;
constexpr double previewSpacing = 10;
constexpr double shadowBlur = 16; // a Gaussian of radius 8, as Qt counts it
constexpr double shadowOffsetY = 3;

QFont chipFont()
{
    return TextStyles::font(TextStyle::caption);
}

// Also the side of a painted symbol, which so grows with the caption font, while an application
// icon keeps its fixed side.
double chipTextHeight()
{
    return QFontMetricsF(chipFont()).height();
}

// The picture's border, over the image, inside its rounded edge.
class PictureOutline final : public QWidget {
public:
    // A child of the picture, so it is drawn over the image and moves with it. In no layout, it
    // has to watch the picture's events to learn its size.
    explicit PictureOutline(QWidget *picture) : QWidget(picture)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        picture->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            setGeometry(static_cast<QWidget *>(watched)->rect());
        // Only listens: false lets the event go on to the picture.
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        const ThemeLook look(this);
        QPainter painter(this);
        // No brush, so that only the edge is drawn and the image stays visible.
        NamingForm::paintRoundedBox(painter, QRectF(rect()), NamingPreview::pictureCornerRadius, Qt::NoBrush,
                                    look(Theme::Card::border));
    }
};

} // namespace

// --- chip

NamingChip::NamingChip(QWidget *parent) : QWidget(parent), m_appIcon(new AppIcon(std::nullopt, appIconSide, this))
{
    setFont(chipFont());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Hidden explicitly because isHidden() on the icon serves as the chip's record of whether it
    // shows an application.
    m_appIcon->hide();
    connect(&ThemeRuntime::shared(), &ThemeRuntime::selectedChanged, this, qOverload<>(&QWidget::update));
}

void NamingChip::setSymbol(const QString &symbol, const QString &text)
{
    m_symbol = symbol;
    m_text = text;
    // A symbol and an application icon exclude each other: this hides the icon, and setApplication
    // clears the symbol.
    m_appIcon->hide();
    setAccessibleName(text);
    // The new text changes the size hint, which the layout reads again only when told. The repaint
    // is asked for separately, as the chip may keep its size.
    updateGeometry();
    update();
}

void NamingChip::setApplication(const SourceApp &app)
{
    m_symbol.clear();
    m_text = app.name;
    m_appIcon->setBundleIdentifier(app.bundleIdentifier);
    m_appIcon->show();
    setAccessibleName(app.name);
    updateGeometry();
    update();
}

void NamingChip::setText(const QString &text)
{
    // An empty symbol and a hidden application icon together make hasIcon() false, so the chip is
    // text alone.
    setSymbol(QString(), text);
}

bool NamingChip::hasIcon() const
{
    // isHidden() tells what was set on the icon itself, so the answer also holds while the panel
    // is off screen.
    return !m_symbol.isEmpty() || !m_appIcon->isHidden();
}

QRectF NamingChip::iconFrame() const
{
    const double side = m_appIcon->isHidden() ? chipTextHeight() : appIconSide;
    return {chipHorizontalPadding, (height() - side) / 2, side, side};
}

QSize NamingChip::sizeHint() const
{
    // An application chip whose text is 40 wide needs 2 * 8 + 40 + 13 + 5 = 74. Rounding up keeps
    // a fraction of a pixel from cutting the text short.
    double width = 2 * chipHorizontalPadding + QFontMetricsF(font()).horizontalAdvance(m_text);
    if (hasIcon())
        width += (m_appIcon->isHidden() ? chipTextHeight() : appIconSide) + chipSpacing;
    return {int(std::ceil(width)), int(std::ceil(chipTextHeight() + 2 * chipVerticalPadding))};
}

QSize NamingChip::minimumSizeHint() const
{
    // A long name gives way, down to its first letters.
    QSize hint = sizeHint();
    const double text = QFontMetricsF(font()).horizontalAdvance(m_text);
    const double shortest = QFontMetricsF(font()).horizontalAdvance(u"Ab…"_qs);
    // Only the text beyond "Ab…" may be given up: with a text of 100 and a shortest of 18 the
    // minimum is 82 below the hint. A text shorter than that takes nothing off, thanks to the 0.
    hint.setWidth(hint.width() - int(std::max(0.0, text - shortest)));
    return hint;
}

void NamingChip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Placed by hand, as the chip has no layout. The frame is rounded outwards: on a chip 22 high
    // the icon's top is at 4.5, so the rectangle runs from 4 to 18.
    m_appIcon->setGeometry(iconFrame().toAlignedRect());
}

void NamingChip::paintEvent(QPaintEvent *)
{
    const ThemeLook look(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    // Half the height as radius makes both ends full half circles.
    const double radius = height() / 2.0;
    capsule.addRoundedRect(QRectF(rect()), radius, radius);
    QColor faint = SystemColors::label().resolve(look.scheme());
    faint.setAlphaF(0.06);
    painter.fillPath(capsule, look.color(&ThemePalette::hover, faint));

    const QColor ink = look.secondaryText();
    double textLeft = chipHorizontalPadding;
    if (hasIcon()) {
        const QRectF icon = iconFrame();
        // Only a symbol is painted here; the application icon is a child widget and draws itself.
        if (!m_symbol.isEmpty())
            Symbols::paint(painter, icon, m_symbol, ink);
        // Without an icon the text starts at 8, after an application icon at 8 + 13 + 5 = 26.
        // sizeHint counts the same parts, and the two must change together.
        textLeft = icon.right() + chipSpacing;
    }
    const QRectF textFrame(textLeft, 0, width() - textLeft - chipHorizontalPadding, height());
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(textFrame, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font()).elidedText(m_text, Qt::ElideRight, textFrame.width()));
}

// --- preview

std::optional<NamingPreview::Origin> NamingPreview::origin(const ScreenshotRecord &record)
{
    // A capture mode decides first, whatever the kind says. An import is named only without one,
    // and anything else gets no origin chip.
    if (record.origin.captureMode)
        return Origin{systemImage(*record.origin.captureMode), title(*record.origin.captureMode)};
    if (record.origin.kind == ScreenshotOrigin::Kind::imported)
        return Origin{u"square.and.arrow.down"_qs, u"Imported"_qs};
    return std::nullopt;
}

QString NamingPreview::sizeText(const ScreenshotRecord &record)
{
    // Plain digits without group separators, such as "1440 × 900".
    return QString::number(record.pixelWidth) + u" × "_qs + QString::number(record.pixelHeight);
}

NamingPreview::NamingPreview(QWidget *parent)
    : QWidget(parent), m_picture(new ThumbnailView(QString(), maxPixelSize, false, this)),
      m_appChip(new NamingChip(this)), m_originChip(new NamingChip(this)),
      m_sizeChip(new NamingChip(this))
{
    setFocusPolicy(Qt::NoFocus);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(sideMargin, 0, sideMargin, 0);
    stack->setSpacing(int(previewSpacing));

    // Owned by the picture, which is its parent, so no pointer is kept.
    new PictureOutline(m_picture);
    m_picture->setCornerRadius(pictureCornerRadius);
    m_picture->setFixedHeight(pictureHeight);
    m_picture->setAccessibleName(u"Screenshot preview"_qs);
    auto *shadow = new QGraphicsDropShadowEffect(m_picture);
    shadow->setBlurRadius(shadowBlur);
    shadow->setOffset(0, shadowOffsetY);
    m_picture->setGraphicsEffect(shadow);
    stack->addWidget(m_picture);

    auto *chips = new QHBoxLayout;
    chips->setSpacing(int(chipRowSpacing));
    chips->addWidget(m_appChip);
    chips->addWidget(m_originChip);
    // Pushes the size chip to the right edge.
    chips->addStretch(1);
    chips->addWidget(m_sizeChip);
    stack->addLayout(chips);
    // Has to come after the effect is set, because it finds the shadow through the picture.
    applyShadowColor();
}

void NamingPreview::setRecord(const ScreenshotRecord &record, const QString &imagePath)
{
    m_picture->setPath(imagePath);
    if (record.sourceApp)
        m_appChip->setApplication(*record.sourceApp);
    // A chip without data is only hidden and keeps its former text, so its visibility, not its
    // content, says whether it counts.
    m_appChip->setVisible(record.sourceApp.has_value());
    const std::optional<Origin> origin = NamingPreview::origin(record);
    if (origin)
        m_originChip->setSymbol(origin->symbol, origin->text);
    m_originChip->setVisible(origin.has_value());
    m_sizeChip->setText(sizeText(record));
}

QList<NamingChip *> NamingPreview::visibleChips() const
{
    QList<NamingChip *> shown;
    for (NamingChip *chip : {m_appChip, m_originChip, m_sizeChip}) {
        // Tests each chip's own hidden flag, so the list is right even before the panel is on
        // screen.
        if (!chip->isHidden())
            shown << chip;
    }
    return shown;
}

void NamingPreview::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The shadow's colour is stored in the effect, unlike those looked up at each paint, and has
    // to be set again when the palette changes.
    if (event->type() == QEvent::PaletteChange)
        applyShadowColor();
}

void NamingPreview::applyShadowColor()
{
    if (auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(m_picture->graphicsEffect()))
        shadow->setColor(ThemeLook(this)(Theme::Card::shadow));
}

} // namespace glimpsehold

#include "library/LibraryPanes.h"

#include "library/InboxView.h"
#include "library/LibraryWindowRules.h"
#include "library/SavedView.h"
#include "looks/TextStyles.h"
#include "looks/ThemeLook.h"
#include "models/SystemColors.h"
#include "shell/AppContext.h"

namespace glimpsehold {

namespace {

// A pane's name, centred and quiet, until its view exists.
class PanePlaceholder final : public QWidget {
public:
    PanePlaceholder(const QString &name, QWidget *parent = nullptr) : QWidget(parent), m_name(name)
    {
        setAccessibleName(name);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(TextStyles::font(TextStyle::title3));
        painter.setPen(ThemeLook(this).color(&ThemePalette::secondary, SystemColors::secondaryLabel()));
        painter.drawText(rect(), Qt::AlignCenter, m_name);
    }

private:
    QString m_name;
};

} // namespace

LibraryPanes LibraryPanes::placeholders()
{
    LibraryPanes panes;
    panes.makeSection = [](LibrarySection section, LibraryWindowSettings &) {
        return new PanePlaceholder(LibraryWindowRules::navigationTitle(section));
    };
    panes.makeInspector = [] { return new PanePlaceholder(u"Inspector"_qs); };
    return panes;
}

LibraryPanes LibraryPanes::standard(const AppContext &context)
{
    LibraryPanes panes = placeholders();
    panes.makeSection = [&context](LibrarySection section, LibraryWindowSettings &settings) -> QWidget * {
        const ScreenshotGrid::Models models{*context.library, *context.router, *context.textRecognition, settings};
        if (section == LibrarySection::saved)
            return new SavedView(models, context.preferences(), SavedView::Desktop::system());
        // The naming window joins here once start-up has one to open.
        return new InboxView(models, {});
    };
    return panes;
}

} // namespace glimpsehold

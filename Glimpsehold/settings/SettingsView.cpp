/*
 * Lays out the settings form as sections stacked at a fixed width and ties their controls to the
 * services in Sources. For a setting that can change, a click calls the service's setter, and the
 * service's change signal runs a show step that copies the state back into the controls. Each show
 * step also runs once at the end of its build function, when the widgets it fills exist. The
 * screen recording permission is instead read again when the application becomes active. Changed
 * rows cause a layout request, which event() answers by fitting the form's height.
 */
#include "settings/SettingsView.h"

#include "settings/ShortcutRecorderView.h"
#include "looks/AppearanceController.h"
#include "models/SettingsRules.h"
#include "services/library/LibraryModel.h"
#include "services/shortcut/ShortcutCenter.h"
#include "services/text/TextRecognitionCoordinator.h"
#include "settings/AppearancePicker.h"
#include "settings/SettingsSection.h"
#include "settings/ThemePickerView.h"
#include "looks/ThemedLabel.h"
#include "looks/WarningLine.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace glimpsehold {

namespace {

constexpr int sectionSpacing = 18;
constexpr int formMargin = 20;
constexpr int noteSymbolSide = 14;

// Word wrap makes a caption's height depend on its width, which is why fitHeight asks for a height
// at formWidth.
ThemedLabel *caption(const QString &text, QWidget *parent, TextStyle style = TextStyle::caption)
{
    auto *label = new ThemedLabel(text, style, &ThemeLook::secondaryText, parent);
    label->setWordWrap(true);
    return label;
}

QCheckBox *toggle(const QString &text, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setAccessibleName(text);
    return box;
}

QPushButton *button(const QString &text, QWidget *parent)
{
    auto *pushButton = new QPushButton(text, parent);
    pushButton->setAccessibleName(text);
    return pushButton;
}

} // namespace

// The build functions read m_sources, not the moved-from parameter, and their order is the order
// on screen.
SettingsView::SettingsView(Sources sources, QWidget *parent) : QWidget(parent), m_sources(std::move(sources))
{
    setAccessibleName(u"Settings"_qs);
    setFixedWidth(formWidth);
    auto *form = new QVBoxLayout(this);
    form->setContentsMargins(formMargin, formMargin, formMargin, formMargin);
    form->setSpacing(sectionSpacing);
    buildAppearance(form);
    buildShortcut(form);
    buildAfterCapture(form);
    buildTextRecognition(form);
    buildPermissions(form);
    buildFileManager(form);
    buildLibrary(form);
    // Runs after the last section is in place, so the height is already right when SettingsWindow
    // reads it to size its window.
    fitHeight();

    // Not polled: a permission granted meanwhile shows when the user comes back.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            refreshPermission();
    });
}

// A row that changes its text or visibility leads to a LayoutRequest here, so the show functions
// need not call fitHeight themselves.
bool SettingsView::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // The layout has taken in a change of its rows by now.
    if (event->type() == QEvent::LayoutRequest)
        fitHeight();
    return handled;
}

void SettingsView::fitHeight()
{
    // heightForWidth gives -1 when the layout has no width-dependent height, and the test for a
    // positive value skips that. If the form is 900 high and a caption wraps onto another line so
    // that 916 is needed, it becomes 560 by 916.
    const int needed = heightForWidth(formWidth);
    if (needed > 0 && needed != height())
        resize(formWidth, needed);
}

// The theme picker and the appearance picker work with the controller directly, so this function
// has only the two captions to keep current.
void SettingsView::buildAppearance(QLayout *form)
{
    AppearanceController &appearance = m_sources.appearance;
    auto *section = new SettingsSection(u"Appearance"_qs, this);
    section->addRow(new ThemePickerView(appearance, section));
    m_selectedTheme = caption(QString(), section);
    section->addRow(m_selectedTheme);
    section->addLabelledRow(u"Native appearance"_qs, new AppearancePicker(appearance, section));
    m_appearanceCaption = caption(QString(), section);
    section->addRow(m_appearanceCaption);
    form->addWidget(section);

    // Captures this alone and goes through m_sources, because the lambda runs again on later theme
    // changes, long after this function's locals are gone.
    const auto showTheme = [this] {
        const AppTheme theme = m_sources.appearance.theme();
        m_selectedTheme->setText(SettingsRules::selectedThemeCaption(theme));
        m_appearanceCaption->setText(SettingsRules::appearanceCaption(theme));
    };
    connect(&appearance, &AppearanceController::themeChanged, this, showTheme);
    showTheme();
}

void SettingsView::buildShortcut(QLayout *form)
{
    ShortcutCenter &shortcuts = m_sources.shortcuts;
    auto *section = new SettingsSection(u"Capture Shortcut"_qs, this);
    m_shortcutEnabled = toggle(u"Use a global shortcut"_qs, section);
    // clicked, unlike toggled, is not emitted by setChecked. showShortcut can therefore update the
    // box without calling the setter again.
    connect(m_shortcutEnabled, &QCheckBox::clicked, &shortcuts, &ShortcutCenter::setEnabled);
    section->addRow(m_shortcutEnabled);

    // The recorder and the Reset button share one parent, so showShortcut can disable both with a
    // single call.
    m_shortcutRow = new QWidget(section);
    auto *row = new QHBoxLayout(m_shortcutRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new ShortcutRecorderView(shortcuts, m_shortcutRow));
    m_reset = button(u"Reset"_qs, m_shortcutRow);
    // The captured reference names the centre itself, not the local variable. The centre is also
    // the connection's context, so the lambda is disconnected when the centre is destroyed.
    connect(m_reset, &QPushButton::clicked, &shortcuts, [&shortcuts] {
        // A refusal shows as the centre's problem.
        (void)shortcuts.change(KeyCombo::defaultCapture());
    });
    row->addWidget(m_reset);
    section->addLabelledRow(u"Shortcut"_qs, m_shortcutRow);

    m_shortcutProblem = new WarningLine(section);
    section->addRow(m_shortcutProblem);
    m_shortcutInstruction = caption(QString(), section);
    section->addRow(m_shortcutInstruction);
    form->addWidget(section);

    // One slot serves the three signals because the Reset button and the note each depend on a
    // combination of the values behind them.
    connect(&shortcuts, &ShortcutCenter::isEnabledChanged, this, &SettingsView::showShortcut);
    connect(&shortcuts, &ShortcutCenter::comboChanged, this, &SettingsView::showShortcut);
    connect(&shortcuts, &ShortcutCenter::problemChanged, this, &SettingsView::showShortcut);
    showShortcut();
}

// Copies the centre's whole state into the section, whichever signal called it. It needs all the
// section's widgets, so buildShortcut calls it last.
void SettingsView::showShortcut()
{
    const ShortcutCenter &shortcuts = m_sources.shortcuts;
    m_shortcutEnabled->setChecked(shortcuts.isEnabled());
    m_shortcutRow->setEnabled(shortcuts.isEnabled());
    m_reset->setEnabled(SettingsRules::resetEnabled(shortcuts.combo(), shortcuts.problem()));
    // The rules return a single note, and its kind picks the line that shows it. For a problem,
    // the text goes to the warning line while the instruction is emptied and hidden; for an
    // instruction, the warning line gets nullopt.
    const SettingsRules::ShortcutNote note =
        SettingsRules::shortcutNote(shortcuts.isEnabled(), shortcuts.combo(), shortcuts.problem());
    using Kind = SettingsRules::ShortcutNote::Kind;
    m_shortcutProblem->setMessage(note.kind == Kind::problem ? std::optional(note.text) : std::nullopt);
    m_shortcutInstruction->setText(note.kind == Kind::instruction ? note.text : QString());
    // A hidden label takes no space in the layout, whereas an empty visible one would leave a gap
    // between rows.
    m_shortcutInstruction->setVisible(note.kind == Kind::instruction);
}

// Fixed text with nothing to follow, so no member is kept and no signal connected.
void SettingsView::buildAfterCapture(QLayout *form)
{
    auto *section = new SettingsSection(u"After Capture"_qs, this);
    section->addRow(caption(u"Screenshots go straight to the tray and remain in your Inbox. Drag one or several into "
                            u"another app, or choose Name & Save to name them and pick a folder. Your last save folder "
                            u"is remembered."_qs,
                            section, TextStyle::callout));
    form->addWidget(section);
}

void SettingsView::buildTextRecognition(QLayout *form)
{
    TextRecognitionCoordinator &recognition = m_sources.textRecognition;
    auto *section = new SettingsSection(u"Text Recognition"_qs, this);
    m_recognizeText = toggle(u"Recognize text in screenshots"_qs, section);
    // Uses clicked for the same reason as the shortcut box: setChecked in showTextRecognition must
    // not come back as a user's choice.
    connect(m_recognizeText, &QCheckBox::clicked, &recognition, &TextRecognitionCoordinator::setEnabled);
    section->addRow(m_recognizeText);
    m_recognitionStatus = caption(QString(), section);
    section->addRow(m_recognitionStatus);
    m_recognitionUnavailable = new WarningLine(section);
    section->addRow(m_recognitionUnavailable);
    form->addWidget(section);

    connect(&recognition, &TextRecognitionCoordinator::isEnabledChanged, this, &SettingsView::showTextRecognition);
    connect(&recognition, &TextRecognitionCoordinator::pendingCountChanged, this, &SettingsView::showTextRecognition);
    connect(&recognition, &TextRecognitionCoordinator::unavailableReasonChanged, this,
            &SettingsView::showTextRecognition);
    showTextRecognition();
}

// The pending count and the unavailable reason fill separate lines independently, unlike the
// shortcut note, where one kind excludes the other.
void SettingsView::showTextRecognition()
{
    const TextRecognitionCoordinator &recognition = m_sources.textRecognition;
    m_recognizeText->setChecked(recognition.isEnabled());
    m_recognitionStatus->setText(SettingsRules::textRecognitionStatus(recognition.pendingCount()));
    m_recognitionUnavailable->setMessage(recognition.unavailableReason());
}

void SettingsView::buildPermissions(QLayout *form)
{
    auto *section = new SettingsSection(u"Permissions"_qs, this);
    auto *value = new QWidget(section);
    auto *row = new QHBoxLayout(value);
    row->setContentsMargins(0, 0, 0, 0);
    // The symbol, label and caption start out empty; refreshPermission at the end of this function
    // gives them their first content.
    m_permissionSymbol = ThemedLabel::symbol(QString(), noteSymbolSide, &ThemeLook::text, value);
    row->addWidget(m_permissionSymbol);
    m_permissionLabel = new ThemedLabel(QString(), TextStyle::body, &ThemeLook::text, value);
    row->addWidget(m_permissionLabel);
    row->addStretch(1);
    section->addLabelledRow(u"Screen Recording"_qs, value);
    m_permissionCaption = caption(QString(), section);
    section->addRow(m_permissionCaption);
    form->addWidget(section);
    refreshPermission();
}

void SettingsView::refreshPermission()
{
    // Calling an empty std::function throws, so a missing callback is tested for first and counts
    // as allowed.
    const bool allowed = m_sources.hasScreenRecording ? m_sources.hasScreenRecording() : true;
    const SettingsRules::PermissionRow shown = SettingsRules::permissionRow(allowed);
    // One tone serves both the symbol and the label, so they change to the destructive colour and
    // back together.
    const ThemedLabel::Tone tone = shown.isWarning ? &ThemeLook::destructive : &ThemeLook::text;
    m_permissionSymbol->setSymbol(shown.symbol, tone);
    m_permissionLabel->setText(shown.label);
    m_permissionLabel->setTone(tone);
    m_permissionCaption->setText(shown.caption);
    // Hiding the empty caption closes its gap in the section; the layout change then reaches
    // fitHeight.
    m_permissionCaption->setVisible(!shown.caption.isEmpty());
}

void SettingsView::buildFileManager(QLayout *form)
{
    LibraryModel &library = m_sources.library;
    auto *section = new SettingsSection(u"File Manager"_qs, this);
    m_syncWithFileManager = toggle(u"Keep Glimpsehold and the file manager in sync"_qs, section);
    connect(m_syncWithFileManager, &QCheckBox::clicked, &library, &LibraryModel::setSyncsDeletionsWithFinder);
    section->addRow(m_syncWithFileManager);
    section->addRow(caption(u"Deleting a saved PNG in the file manager removes it from Glimpsehold, and moving a saved "
                            u"screenshot to the Trash in Glimpsehold moves its PNG too. Every removal can be undone for "
                            u"a few seconds, and files on a drive that isn’t connected are never removed."_qs,
                            section));
    form->addWidget(section);

    // Shows the library's own value rather than the box's last click, so a change made elsewhere
    // appears here too.
    const auto showSync = [this] { m_syncWithFileManager->setChecked(m_sources.library.syncsDeletionsWithFinder()); };
    connect(&library, &LibraryModel::syncsDeletionsWithFinderChanged, this, showSync);
    showSync();
}

// Reads the folder and the read-only state once, while building. Nothing in this section is
// connected to a change of either.
void SettingsView::buildLibrary(QLayout *form)
{
    const LibraryModel &library = m_sources.library;
    auto *section = new SettingsSection(u"Library"_qs, this);
    auto *value = new QWidget(section);
    auto *stack = new QVBoxLayout(value);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    const QString folder = library.directory().root();
    // Read-only and frameless: selectable for copying, and a long path scrolls
    // instead of widening the form.
    auto *path = new QLineEdit(folder, value);
    path->setReadOnly(true);
    path->setFrame(false);
    path->setAlignment(Qt::AlignRight);
    path->setAccessibleName(u"Library location"_qs);
    QFont monospaced = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    monospaced.setPixelSize(TextStyles::pixelSize(TextStyle::callout));
    path->setFont(monospaced);
    // Must follow setFont, since the metrics measure with the font in use. The width is the text's
    // plus 8, capped at 560 / 2 + 80 = 360: a path 200 wide gets at least 208, while one 500 wide
    // gets a minimum of 360.
    path->setMinimumWidth(std::min(path->fontMetrics().horizontalAdvance(folder) + 8, formWidth / 2 + 80));
    // Setting text leaves the cursor at its end, which would scroll a long path to its tail;
    // position 0 brings its start into view.
    path->setCursorPosition(0);
    // No field behind it; the text keeps the window's text colour.
    QPalette clear = path->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    path->setPalette(clear);
    stack->addWidget(path, 0, Qt::AlignRight);
    auto *show = button(u"Show in File Manager"_qs, value);
    // The folder is captured by value because the local string ends with this function. An empty
    // reveal callback makes the click do nothing.
    connect(show, &QPushButton::clicked, this, [this, folder] {
        if (m_sources.reveal)
            m_sources.reveal(folder);
    });
    stack->addWidget(show, 0, Qt::AlignRight);
    section->addLabelledRow(u"Location"_qs, value);
    // The row exists only for a library that is read-only at this point; otherwise no hidden label
    // is kept for it.
    if (library.isReadOnly())
        section->addRow(caption(u"This library was created by a newer version of Glimpsehold and is open read-only."_qs,
                                section, TextStyle::body));
    form->addWidget(section);
}

} // namespace glimpsehold

#pragma once

#include "models/InspectorRules.h"
#include "platform/time/Clock.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace glimpsehold {

class AppRouter;
class LibraryModel;
class ThemedLabel;

/// The library window's right-hand pane: the selected screenshot's name and
/// state, one primary action by that state, its details and note, and copy
/// and removal. Short feedback ("Image copied", "File restored", an error)
/// shows at the bottom for 2.5 s; a removal that failed for some of its
/// files is an alert. What it shows is InspectorRules'; it follows the
/// router's selection and the library at once, and changes the library only
/// through its operations.
class InspectorView final : public QWidget {
    Q_OBJECT
public:
    /// The desktop around the pane.
    struct Surroundings {
        /// Opens a record in the naming window; none: "Name & Save…" is disabled.
        std::function<void(const QUuid &)> openNaming;
        /// Shows a file selected in the file manager.
        std::function<void(const QString &)> showInFileManager;
        QString home;
        Clock *clock = &Clock::shared();
    };

    InspectorView(LibraryModel &library, AppRouter &router, Surroundings surroundings, QWidget *parent = nullptr);

    /// What the pane shows now; none for the empty state.
    [[nodiscard]] const std::optional<InspectorContent> &content() const { return m_content; }
    /// The feedback line's text while it shows.
    [[nodiscard]] const std::optional<QString> &message() const { return m_message; }
    /// The pane's button with this title, if it shows one.
    [[nodiscard]] QAbstractButton *button(const QString &title) const;

private:
    void refresh();
    void build(const ScreenshotRecord &record, const InspectorContent &content);
    [[nodiscard]] QWidget *header(const InspectorContent &content);
    [[nodiscard]] QWidget *primaryAction(const InspectorContent &content);
    [[nodiscard]] QWidget *details(const ScreenshotRecord &record, const InspectorContent &content);
    [[nodiscard]] QWidget *detailContent(const ScreenshotRecord &record, const InspectorRow &row);
    [[nodiscard]] QWidget *noteSection(const QString &note);
    [[nodiscard]] QWidget *secondaryActions(const InspectorContent &content);

    void nameAndSave();
    void restore();
    void locate();
    void reveal();
    void revealFolder(const QString &folderPath);
    void copyImage();
    void trash();
    void flash(const QString &text);
    void showMessage();

    /// Whether the record's file is being written again, from here or elsewhere.
    [[nodiscard]] bool isRestoring(const QUuid &id) const;
    void updateRestoreButton();

    LibraryModel &m_library;
    AppRouter &m_router;
    Surroundings m_surroundings;
    std::optional<QUuid> m_shownID;
    std::optional<InspectorContent> m_content;
    std::optional<QString> m_message;

    QWidget *m_empty = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_column = nullptr;
    QPointer<QWidget> m_recordPart;
    QPointer<QAbstractButton> m_restoreButton;
    ThemedLabel *m_feedback = nullptr;
};

} // namespace glimpsehold

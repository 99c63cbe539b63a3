#pragma once

#include <QCoro/QCoroTask>

#include "library/ScreenshotGrid.h"

#include <QWidget>

#include <functional>

class QAbstractButton;

namespace glimpsehold {

class ImportEmptyState;

/// The Inbox section: every screenshot not yet saved to a folder, in a
/// screenshot grid, or when there is none a short explanation with a button
/// to import images. Its commands open a screenshot in the naming window,
/// copy its image or recognised text, and move it to the Trash once the user
/// confirms; a removal that fails is shown as an alert.
class InboxView final : public QWidget {
    Q_OBJECT
public:
    /// `openNaming` opens a record in the naming window; without one, Return
    /// and a double-click pass on and "Name & Save…" is not offered.
    InboxView(ScreenshotGrid::Models models, std::function<void(const QUuid &)> openNaming,
              QWidget *parent = nullptr);

    [[nodiscard]] ScreenshotGrid *grid() const { return m_grid; }
    [[nodiscard]] QWidget *emptyState() const;
    [[nodiscard]] QAbstractButton *importButton() const;

    /// Asks to move the record to the Trash, then does and reports a failure.
    void confirmTrash(const ScreenshotRecord &record);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    [[nodiscard]] QList<CardAction> actions(const ScreenshotRecord &record);
    QCoro::Task<> trash(QUuid id);
    void reportTrashFailure(const QString &failure);
    void showContent();

    ScreenshotGrid::Models m_models;
    std::function<void(const QUuid &)> m_openNaming;
    ScreenshotGrid *m_grid = nullptr;
    ImportEmptyState *m_empty = nullptr;
};

} // namespace glimpsehold

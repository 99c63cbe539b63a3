#pragma once

#include "services/library/LibraryModel.h"

#include <QWidget>

class QAbstractButton;

namespace glimpsehold {

/// The status bar's report of the last removal, "Removed 3 screenshots",
/// with an Undo button (also Ctrl+Z while the chip shows in the active
/// window). It keeps no timer: the status bar shows it while the library
/// holds a removal that can still be undone.
class UndoChip final : public QWidget {
    Q_OBJECT
public:
    explicit UndoChip(LibraryModel &library, QWidget *parent = nullptr);

    /// Speaks of this removal from now on.
    void showRemoval(const LibraryModel::RemovalBatch &removal);
    [[nodiscard]] const QString &message() const { return m_message; }
    [[nodiscard]] const QString &symbol() const { return m_symbol; }
    [[nodiscard]] QAbstractButton *undoButton() const { return m_undo; }

    /// Undoes whatever removal the library holds when it runs. The chip is
    /// gone by the time an undo fails (the library lets go of the removal
    /// first), so a failure reaches the library's error alert instead.
    static void undo(LibraryModel &library);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    [[nodiscard]] int messageWidth() const;

    LibraryModel &m_library;
    QString m_symbol;
    QString m_message;
    QAbstractButton *m_undo = nullptr;
};

} // namespace glimpsehold

/*
 * Puts a progress window on screen for an import that outlasts a short delay. Each change in the
 * library's import progress runs update(), which drops the window when there is no progress,
 * starts the delay when nothing is shown or pending, and otherwise refreshes the bar. When the
 * delay runs out, its callback builds the window and runs update() again to fill it.
 */
#include "shell/ImportProgressView.h"

#include <QProgressDialog>

#include <algorithm>

namespace glimpsehold {

ImportProgressView::ImportProgressView(LibraryModel &library, Clock &clock, QObject *parent)
    : QObject(parent), m_library(library), m_reveal(clock)
{
    connect(&m_library, &LibraryModel::importProgressChanged, this, &ImportProgressView::update);
}

ImportProgressView::~ImportProgressView() = default;

QProgressDialog *ImportProgressView::dialog() const
{
    return m_dialog && m_dialog->isVisible() ? m_dialog.get() : nullptr;
}

QString ImportProgressView::text(const LibraryModel::ImportProgress &progress)
{
    // `done` counts finished images: 2 of 20 gives image 3, while 20 of 20 stays at 20 instead of
    // 21.
    const qsizetype current = std::min(progress.done + 1, progress.total);
    return u"Importing image %1 of %2…"_qs.arg(current).arg(progress.total);
}

void ImportProgressView::update()
{
    const std::optional<LibraryModel::ImportProgress> &progress = m_library.importProgress();
    if (!progress) {
        // The next import waits its own delay again.
        m_reveal.cancel();
        m_dialog.reset();
        return;
    }
    if (!m_dialog && !m_reveal.isActive()) {
        m_reveal.startAfter(delay, [this] {
            // The app may have no window to sit on: the bar stands alone.
            m_dialog = std::make_unique<QProgressDialog>();
            m_dialog->setWindowTitle(u"Glimpsehold"_qs);
            m_dialog->setCancelButton(nullptr);
            m_dialog->setMinimumDuration(0); // the delay is ours
            // On reaching its maximum a QProgressDialog would reset and hide itself; with both
            // switches off it stays until the progress is cleared.
            m_dialog->setAutoReset(false);
            m_dialog->setAutoClose(false);
            m_dialog->setMinimumWidth(360); // room for the longest label
            update();
        });
        return;
    }
    if (!m_dialog)
        return;
    m_dialog->setMaximum(int(progress->total));
    m_dialog->setValue(int(progress->done));
    m_dialog->setLabelText(text(*progress));
    m_dialog->show();
}

} // namespace glimpsehold

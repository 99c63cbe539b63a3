/*
 * Loads the settings once and answers reads from memory. A setter returns early when nothing
 * changes; otherwise it updates the member, then the store, and signals last, so a slot that reads
 * back gets the new value.
 */
#include "library/LibraryWindowSettings.h"

namespace glimpsehold {

LibraryWindowSettings::LibraryWindowSettings(PreferenceStore store, QObject *parent)
    : QObject(parent), m_store(std::move(store)),
      m_inspectorVisible(m_store.value(Preferences::libraryInspectorVisible)),
      m_inspectorWidth(m_store.value(Preferences::libraryInspectorWidth)),
      m_fileLayout(m_store.value(Preferences::libraryFileLayout))
{
}

void LibraryWindowSettings::setInspectorVisible(bool visible)
{
    if (visible == m_inspectorVisible)
        return;
    m_inspectorVisible = visible;
    m_store.setValue(Preferences::libraryInspectorVisible, visible);
    emit inspectorVisibleChanged();
}

double LibraryWindowSettings::shownInspectorWidth() const
{
    return LibraryWindowRules::shownInspectorWidth(m_inspectorWidth);
}

void LibraryWindowSettings::setInspectorWidth(double width)
{
    if (width == m_inspectorWidth)
        return;
    m_inspectorWidth = width;
    m_store.setValue(Preferences::libraryInspectorWidth, width);
    emit inspectorWidthChanged();
}

void LibraryWindowSettings::setFileLayout(FileLayout layout)
{
    const QString value = LibraryWindowRules::rawValue(layout);
    // The texts are compared, not the layouts: if the stored text is unknown, choosing cards still
    // replaces it, although cards were already shown.
    if (value == m_fileLayout)
        return;
    m_fileLayout = value;
    m_store.setValue(Preferences::libraryFileLayout, value);
    emit fileLayoutChanged();
}

} // namespace glimpsehold

/*
 * Each setter stores its value before it emits, so a slot reads the new one.
 */
#include "services/folderfinder/FolderFinderModel.h"

namespace glimpsehold {

void FolderFinderModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    // Comes after queryChanged, so slots on that signal still see the old selection.
    setSelection(0);
}

void FolderFinderModel::setSelection(int selection)
{
    if (selection == m_selection)
        return;
    m_selection = selection;
    emit selectionChanged();
}

void FolderFinderModel::setIsShown(bool shown)
{
    if (shown == m_isShown)
        return;
    m_isShown = shown;
    emit isShownChanged();
}

void FolderFinderModel::requestFocus()
{
    ++m_focusRequest;
    emit focusRequestChanged();
}

void FolderFinderModel::reset()
{
    setQuery(QString());
    // setQuery() returns early on an already empty query and would leave the selection.
    setSelection(0);
}

} // namespace glimpsehold

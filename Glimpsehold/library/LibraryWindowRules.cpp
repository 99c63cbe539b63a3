#include "library/LibraryWindowRules.h"

#include "models/KeyMapping.h"

namespace glimpsehold::LibraryWindowRules {

bool isInspectorShown(bool wanted, bool selectedRecordExists)
{
    return wanted && selectedRecordExists;
}

double shownInspectorWidth(double stored)
{
    return PanelResizeRules::shownWidth(stored);
}

FileLayout fileLayout(const QString &stored)
{
    return stored == rawValue(FileLayout::list) ? FileLayout::list : FileLayout::cards;
}

QString rawValue(FileLayout layout)
{
    switch (layout) {
    case FileLayout::cards:
        return u"cards"_qs;
    case FileLayout::list:
        return u"list"_qs;
    }
    Q_UNREACHABLE();
}

QString navigationTitle(LibrarySection section)
{
    switch (section) {
    case LibrarySection::inbox:
        return u"Inbox"_qs;
    case LibrarySection::saved:
        return u"Saved"_qs;
    }
    Q_UNREACHABLE();
}

QString keyLabel(QKeyCombination key)
{
    const std::optional<KeyCombo> combo = KeyMapping::combo(key.key(), key.keyboardModifiers());
    Q_ASSERT(combo);
    return combo ? combo->label() : QString();
}

QString inspectorToggleSymbol(bool inspectorVisible)
{
    return inspectorVisible ? u"sidebar.right"_qs : u"sidebar.squares.right"_qs;
}

QString inspectorToggleHelp(bool inspectorVisible)
{
    const QString key = keyLabel(toggleInspectorKey);
    return inspectorVisible ? u"Turn Off Inspector (%1)"_qs.arg(key)
                            : u"Show Inspector When Selecting (%1)"_qs.arg(key);
}

QString goToFolderHelp()
{
    return u"Go to Folder (%1)"_qs.arg(keyLabel(findFolderKey));
}

std::optional<QString> badgeText(qsizetype count)
{
    if (count < 1)
        return std::nullopt;
    return QString::number(count);
}

} // namespace glimpsehold::LibraryWindowRules

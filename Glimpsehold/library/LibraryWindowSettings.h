#pragma once

#include "library/LibraryWindowRules.h"
#include "persistence/PreferenceStore.h"

#include <QObject>

namespace glimpsehold {

/// The library window's three stored settings, in the user's standard
/// settings: whether the inspector is wanted, its width and the lists'
/// layout. Read once when the window's content is made; written only when
/// the user changes one, and told to every view that follows it.
class LibraryWindowSettings final : public QObject {
    Q_OBJECT
public:
    explicit LibraryWindowSettings(PreferenceStore store, QObject *parent = nullptr);

    /// The user's wish to see the inspector; it shows only with a selection.
    [[nodiscard]] bool isInspectorVisible() const { return m_inspectorVisible; }
    void setInspectorVisible(bool visible);

    /// The width as last set, possibly outside 240…480 (a hand edit).
    [[nodiscard]] double inspectorWidth() const { return m_inspectorWidth; }
    /// The width the inspector is drawn at.
    [[nodiscard]] double shownInspectorWidth() const;
    void setInspectorWidth(double width);

    /// The stored text, possibly one no layout knows.
    [[nodiscard]] const QString &fileLayoutValue() const { return m_fileLayout; }
    [[nodiscard]] FileLayout fileLayout() const { return LibraryWindowRules::fileLayout(m_fileLayout); }
    void setFileLayout(FileLayout layout);

signals:
    void inspectorVisibleChanged();
    void inspectorWidthChanged();
    void fileLayoutChanged();

private:
    PreferenceStore m_store;
    bool m_inspectorVisible;
    double m_inspectorWidth;
    QString m_fileLayout;
};

} // namespace glimpsehold

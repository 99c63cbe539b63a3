#pragma once

#include <QObject>
#include <QString>

namespace glimpsehold {

/// What the folder finder's controller and its view share: the typed query,
/// the highlighted row, whether the card is in its shown state, and requests
/// to put the keyboard into the search field. GUI thread only; every setter
/// notifies only when the value changes.
class FolderFinderModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int selection READ selection WRITE setSelection NOTIFY selectionChanged)
    Q_PROPERTY(bool isShown READ isShown WRITE setIsShown NOTIFY isShownChanged)
    Q_PROPERTY(int focusRequest READ focusRequest NOTIFY focusRequestChanged)

public:
    using QObject::QObject;

    [[nodiscard]] const QString &query() const { return m_query; }
    /// A different query highlights the first row again.
    void setQuery(const QString &query);

    /// An index into the rows the view lists now.
    [[nodiscard]] int selection() const { return m_selection; }
    void setSelection(int selection);

    [[nodiscard]] bool isShown() const { return m_isShown; }
    void setIsShown(bool shown);

    /// Counts up; every step asks the view to focus the search field.
    [[nodiscard]] int focusRequest() const { return m_focusRequest; }
    void requestFocus();

    /// An empty query and the first row; the shown state and focus requests stay.
    void reset();

signals:
    void queryChanged();
    void selectionChanged();
    void isShownChanged();
    void focusRequestChanged();

private:
    QString m_query;
    int m_selection = 0;
    bool m_isShown = false;
    int m_focusRequest = 0;
};

} // namespace glimpsehold

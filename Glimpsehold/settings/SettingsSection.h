#pragma once

#include <QWidget>

class QVBoxLayout;

namespace glimpsehold {

/// One titled section of the Settings form: its title above a rounded group
/// that holds the rows, top to bottom.
class SettingsSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowSpacing = 8;
    static constexpr int groupPadding = 12;
    static constexpr double groupCornerRadius = 8;

    explicit SettingsSection(const QString &title, QWidget *parent = nullptr);

    /// Adds a row across the whole group.
    void addRow(QWidget *row);
    /// Adds a row with `label` on the left and `value` on the right.
    void addLabelledRow(const QString &label, QWidget *value);

private:
    class Group;
    Group *m_group;
    QVBoxLayout *m_rows;
};

} // namespace glimpsehold

#pragma once

#include <QWidget>

#include <optional>

namespace glimpsehold {

class ThemedLabel;

/// A warning or failure inside a form: the warning triangle, then the
/// message, wrapping and selectable, both in the destructive colour.
class WarningLine final : public QWidget {
    Q_OBJECT
public:
    explicit WarningLine(QWidget *parent = nullptr);

    /// Shows `message`; none hides the line.
    void setMessage(const std::optional<QString> &message);
    [[nodiscard]] ThemedLabel *text() const { return m_text; }

private:
    ThemedLabel *m_text;
};

} // namespace glimpsehold

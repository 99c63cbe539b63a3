#pragma once

#include <QObject>
#include <QSizeF>

namespace glimpsehold {

/// The sizes and flags through which a display's panel tells its root view
/// what shape to draw. Only the panel writes it; an equal value notifies nobody.
class TrayPresentation final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    struct Values {
        /// The open tray.
        QSizeF expandedSize{480, 280};
        /// The notch cut out of the outline; zero floating.
        QSizeF notchSize{0, 0};
        /// The closed form: the notch, or the 44 × 44 island.
        QSizeF collapsedSize{250, 54};
        /// The floating island, which moves.
        bool isMovable = false;
        /// Top-centre: the view draws the notch itself.
        bool isArtificialNotch = false;
        friend bool operator==(const Values &, const Values &) = default;
    };

    [[nodiscard]] const Values &values() const { return m_values; }
    [[nodiscard]] bool isNotched() const { return m_values.notchSize.height() > 0; }
    void setValues(const Values &values)
    {
        if (values == m_values)
            return;
        m_values = values;
        emit changed();
    }

signals:
    void changed();

private:
    Values m_values;
};

} // namespace glimpsehold

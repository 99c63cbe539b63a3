#pragma once

#include "library/LibraryWindowRules.h"

#include <QWidget>

class QAbstractButton;

namespace glimpsehold {

/// The top bar's two-segment switch between preview cards and the file
/// list, titled "File view" for assistive technology.
class FileViewSwitch final : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize switchSize{72, 24};

    explicit FileViewSwitch(FileLayout layout, QWidget *parent = nullptr);

    [[nodiscard]] FileLayout chosen() const { return m_layout; }
    /// Shows `layout` as chosen; tells no one.
    void setChosen(FileLayout layout);
    /// The segment that stands for `layout`.
    [[nodiscard]] QAbstractButton *segment(FileLayout layout) const;

signals:
    /// The user chose a segment.
    void layoutChosen(glimpsehold::FileLayout layout);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    FileLayout m_layout;
    QAbstractButton *m_cards = nullptr;
    QAbstractButton *m_list = nullptr;
};

} // namespace glimpsehold

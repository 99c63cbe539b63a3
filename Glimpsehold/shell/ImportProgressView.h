#pragma once

#include "platform/time/Clock.h"
#include "platform/time/TaskSlot.h"
#include "services/library/LibraryModel.h"

#include <QObject>

#include <chrono>
#include <memory>

class QProgressDialog;

namespace glimpsehold {

/// Shows how far a long import has come: a small window with a bar, once
/// the import has run for `delay`, gone when it ends. A quick import of a
/// few files never shows it.
class ImportProgressView final : public QObject {
    Q_OBJECT
public:
    static constexpr Duration delay = std::chrono::milliseconds(500);

    explicit ImportProgressView(LibraryModel &library, Clock &clock = Clock::shared(), QObject *parent = nullptr);
    ~ImportProgressView() override;

    /// The window while it is shown, else null.
    [[nodiscard]] QProgressDialog *dialog() const;

    /// "Importing image 3 of 20…": the one being copied now.
    [[nodiscard]] static QString text(const LibraryModel::ImportProgress &progress);

private:
    void update();

    LibraryModel &m_library;
    TaskSlot m_reveal;
    std::unique_ptr<QProgressDialog> m_dialog;
};

} // namespace glimpsehold

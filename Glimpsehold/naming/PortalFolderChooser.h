#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace glimpsehold {

/// The desktop's own folder chooser, asked through the XDG desktop portal
/// (org.freedesktop.portal.FileChooser.OpenFile with "directory"): the
/// dialog the user knows from the rest of the desktop, with its bookmarks.
/// One request at a time.
class PortalFolderChooser final : public QObject {
    Q_OBJECT
public:
    struct Request {
        QString parentWindow; // "x11:<window id in hex>", empty for none
        QString title;
        QString acceptLabel;
        QString startFolder;  // empty: the portal chooses
    };
    /// What came back: a folder, a cancel, or no answer from the portal at
    /// all, or a portal too old to be asked (the caller then shows a dialog of
    /// its own).
    struct Outcome {
        enum class Kind { chosen, cancelled, unavailable };
        Kind kind = Kind::unavailable;
        QString folder;
    };

    explicit PortalFolderChooser(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    /// Whether a portal runs on `bus`. Never starts one: a portal started on
    /// demand may take seconds, or never answer.
    [[nodiscard]] static bool isRunning(const QDBusConnection &bus);

    /// Asks; `completion` runs once, on the GUI thread. A portal whose
    /// chooser would not open at the start folder (before version 4 of its
    /// FileChooser) is not asked: the answer is `unavailable`.
    void choose(const Request &request, std::function<void(const Outcome &)> completion);

private slots:
    void response(uint code, const QVariantMap &results);

private:
    void open(const Request &request);
    void finish(const Outcome &outcome);
    void listen(const QString &requestPath);
    void stopListening();

    QDBusConnection m_bus;
    QString m_requestPath;
    std::function<void(const Outcome &)> m_completion;
};

} // namespace glimpsehold

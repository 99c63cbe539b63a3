#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QFileDialog;
class QWidget;

namespace glimpsehold {

/// An open dialog for image files, as the app asks for one.
struct OpenPanelRequest {
    QString title;
    QString prompt;               // the accept button
    std::optional<QString> folder; // where it opens; the desktop chooses when none
    bool multipleSelection = false;
    friend bool operator==(const OpenPanelRequest &, const OpenPanelRequest &) = default;
};

/// A question with buttons; the first button is the default.
struct AlertRequest {
    QString message;
    QString informativeText;
    QStringList buttons;
    friend bool operator==(const AlertRequest &, const AlertRequest &) = default;
};

/// The two modal dialogs the shell runs. Tests replace these functions so no
/// dialog ever blocks them; restore() puts the real ones back.
namespace FileDialogs {
/// Runs the open dialog; the chosen paths in order, empty when cancelled.
extern std::function<QStringList(const OpenPanelRequest &)> runOpenPanel;
/// Runs the alert; the index of the chosen button, -1 when dismissed.
extern std::function<int(const AlertRequest &)> runAlert;
void restore();

/// The open dialog runOpenPanel runs, not yet shown.
[[nodiscard]] std::unique_ptr<QFileDialog> makeOpenDialog(const OpenPanelRequest &request,
                                                          QWidget *parent = nullptr);
/// The paths of the files a dialog chose, each name's bytes as on disk.
[[nodiscard]] QStringList chosenPaths(const QList<QUrl> &urls);
} // namespace FileDialogs

} // namespace glimpsehold

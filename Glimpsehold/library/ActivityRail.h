#pragma once

#include "services/app/AppRouter.h"

#include <QWidget>

#include <map>

namespace glimpsehold {

class LibraryModel;
class RailButton;
class ShellIconButton;

/// The narrow strip of icon buttons at the leading edge of the library
/// window: one button per section (the shown one marked, the Inbox with its
/// count), Go to Folder, and Settings at the bottom.
class ActivityRail final : public QWidget {
    Q_OBJECT
public:
    static constexpr int railWidth = 50;

    ActivityRail(LibraryModel &library, AppRouter &router, QWidget *parent = nullptr);

    [[nodiscard]] RailButton *sectionButton(LibrarySection section) const { return m_sections.at(section); }
    [[nodiscard]] ShellIconButton *goToFolderButton() const { return m_goToFolder; }
    [[nodiscard]] ShellIconButton *settingsButton() const { return m_settings; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showSection();
    void showInboxCount();

    LibraryModel &m_library;
    AppRouter &m_router;
    std::map<LibrarySection, RailButton *> m_sections;
    ShellIconButton *m_goToFolder = nullptr;
    ShellIconButton *m_settings = nullptr;
};

} // namespace glimpsehold

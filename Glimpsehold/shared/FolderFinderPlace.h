#pragma once

namespace glimpsehold {

/// What the router's toggle uses of the Go-to-Folder finder; filled by the
/// finder's controller.
class FolderFinderPlace {
public:
    virtual ~FolderFinderPlace() = default;
    /// Its panel exists, is visible and is not fading out.
    [[nodiscard]] virtual bool isShowing() const = 0;
    virtual void show() = 0;
    virtual void dismiss() = 0;
};

} // namespace glimpsehold

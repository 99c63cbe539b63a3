# Every dependency is found here, once. A missing one stops configuration with
# the Debian package that provides it (scripts/setup installs them all).
find_package(PkgConfig)
if(NOT PkgConfig_FOUND)
    message(FATAL_ERROR "pkg-config is missing: install the Debian package 'pkg-config' (or run scripts/setup).")
endif()

macro(glimpsehold_require_package found package)
    if(NOT ${found})
        message(FATAL_ERROR "A build dependency is missing: install the Debian package '${package}' (or run scripts/setup).")
    endif()
endmacro()

foreach(component Core Gui Widgets Concurrent DBus Network Test)
    find_package(Qt6${component} QUIET)
    glimpsehold_require_package(Qt6${component}_FOUND qt6-base-dev)
endforeach()
find_package(Qt6Svg QUIET)
glimpsehold_require_package(Qt6Svg_FOUND qt6-svg-dev)

find_package(QCoro6 QUIET COMPONENTS Core)
glimpsehold_require_package(QCoro6_FOUND qcoro-qt6-dev)

find_package(ZLIB QUIET)
glimpsehold_require_package(ZLIB_FOUND zlib1g-dev)

pkg_check_modules(TESSERACT QUIET IMPORTED_TARGET tesseract)
glimpsehold_require_package(TESSERACT_FOUND libtesseract-dev)
pkg_check_modules(GIO QUIET IMPORTED_TARGET gio-2.0 gio-unix-2.0)
glimpsehold_require_package(GIO_FOUND libglib2.0-dev)
pkg_check_modules(XCB QUIET IMPORTED_TARGET xcb)
glimpsehold_require_package(XCB_FOUND libxcb1-dev)
pkg_check_modules(XCB_KEYSYMS QUIET IMPORTED_TARGET xcb-keysyms)
glimpsehold_require_package(XCB_KEYSYMS_FOUND libxcb-keysyms1-dev)
pkg_check_modules(XCB_SHM QUIET IMPORTED_TARGET xcb-shm)
glimpsehold_require_package(XCB_SHM_FOUND libxcb-shm0-dev)
pkg_check_modules(XCB_RES QUIET IMPORTED_TARGET xcb-res)
glimpsehold_require_package(XCB_RES_FOUND libxcb-res0-dev)

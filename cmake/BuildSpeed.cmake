# What keeps a clean build short on a small machine: ccache across builds,
# precompiled Qt headers, the libraries compiled in batches and lld to link.

# scripts/check-includes configures a tree with neither precompiled headers
# nor batches, so each file compiles with only its own includes.
option(GLIMPSEHOLD_INCLUDE_CHECK "Configure for scripts/check-includes: no precompiled headers, no batches" OFF)
if(GLIMPSEHOLD_INCLUDE_CHECK)
    set(CMAKE_DISABLE_PRECOMPILE_HEADERS ON)
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    # Precompiled headers are cached only with these relaxations.
    set(glimpsehold_launcher ${CMAKE_COMMAND} -E env
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE_PROGRAM})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${glimpsehold_launcher})
    set(CMAKE_C_COMPILER_LAUNCHER ${glimpsehold_launcher})
endif()

# The tests are many executables over two large static libraries.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld GLIMPSEHOLD_HAS_LLD)
if(GLIMPSEHOLD_HAS_LLD)
    add_link_options(-fuse-ld=lld)
endif()

# Headers nearly every file of a layer includes, parsed once per target.
set(glimpsehold_core_pch
    <algorithm> <functional> <memory> <optional>
    <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QImage> <QList> <QObject>
    <QSet> <QString> <QStringList> <QUuid> <QVariant> <QCoro/QCoroTask>)
set(glimpsehold_app_pch ${glimpsehold_core_pch}
    <QApplication> <QPainter> <QPainterPath> <QWidget>)

# Sources of a library compiled in batches: each batch parses Qt once. In a
# batch every source counts as a header to g++, which then warns about each
# coroutine frame that holds a lambda; the warning means nothing there.
function(glimpsehold_batch_sources target)
    if(GLIMPSEHOLD_INCLUDE_CHECK)
        return()
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 25)
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

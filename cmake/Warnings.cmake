# One place for the warning set every target of ours shares.
add_library(glimpsehold_warnings INTERFACE)
target_compile_options(glimpsehold_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(GLIMPSEHOLD_WERROR)
    target_compile_options(glimpsehold_warnings INTERFACE -Werror)
endif()

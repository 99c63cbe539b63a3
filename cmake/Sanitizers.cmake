# The sanitizer build: every target of ours with AddressSanitizer and
# UndefinedBehaviorSanitizer, so a use after free or undefined behaviour
# fails the test that reached it. Built apart from the release build
# (scripts/build Sanitize), lightly optimised so it compiles quickly.
if(GLIMPSEHOLD_SANITIZE)
    set(glimpsehold_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_compile_options(${glimpsehold_sanitizers})
    add_link_options(${glimpsehold_sanitizers})
endif()

# The thread sanitizer build (scripts/build Thread): the tests of the threaded
# core, so a data race fails the test that reached it. Qt is not built with
# it: platform/process/ThreadHandOff.h names our hand-overs through Qt, and
# scripts/test leaves what happens inside Qt unchecked.
if(GLIMPSEHOLD_THREAD_SANITIZE)
    if(GLIMPSEHOLD_SANITIZE)
        message(FATAL_ERROR "ThreadSanitizer and AddressSanitizer are built apart: choose one.")
    endif()
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

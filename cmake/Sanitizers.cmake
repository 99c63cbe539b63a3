# The sanitizer build: every target of ours with AddressSanitizer and
# UndefinedBehaviorSanitizer, so a use after free or undefined behaviour
# fails the test that reached it. Built apart from the release build
# (scripts/build Sanitize), lightly optimised so it compiles quickly.
if(GLIMPSEHOLD_SANITIZE)
    set(glimpsehold_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_compile_options(${glimpsehold_sanitizers})
    add_link_options(${glimpsehold_sanitizers})
endif()

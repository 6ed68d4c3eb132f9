# Warnings are errors in the project's own targets; third-party headers are
# included as system headers and stay quiet.
add_library(keelbar_warnings INTERFACE)
target_compile_options(keelbar_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Werror)

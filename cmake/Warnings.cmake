# Warnings are errors in the project's own targets; third-party headers are
# included as system headers and stay quiet.
add_library(keelbar_warnings INTERFACE)
target_compile_options(keelbar_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Werror)
# GCC 12 reports std::optional members as "maybe uninitialized", and std::string copies as
# overlapping (-Wrestrict, with the sanitizers), where they are not; both give false alarms
# only, so they are left out.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(keelbar_warnings INTERFACE -Wno-maybe-uninitialized -Wno-restrict)
endif()

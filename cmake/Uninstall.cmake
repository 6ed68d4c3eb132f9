# Removes what `cmake --install` put in place, as install_manifest.txt in the build folder
# lists it, and then the folders of Keelbar's own that are left empty (lib/keelbar,
# libexec/keelbar, share/doc/keelbar and the like), so that nothing of it remains. Folders that
# other programs share, such as share/applications, stay. Run by the `uninstall` target.
#
# Expects MANIFEST, the path of install_manifest.txt.

if(NOT EXISTS "${MANIFEST}")
    message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} does not exist (run cmake --install first)")
endif()
file(STRINGS "${MANIFEST}" installed)
set(own_folders "")
foreach(path IN LISTS installed)
    if(IS_SYMLINK "${path}" OR EXISTS "${path}")
        message(STATUS "Removing ${path}")
        file(REMOVE "${path}")
    endif()
    get_filename_component(folder "${path}" DIRECTORY)
    get_filename_component(name "${folder}" NAME)
    if(name STREQUAL "keelbar")
        list(APPEND own_folders "${folder}")
    endif()
endforeach()
list(REMOVE_DUPLICATES own_folders)
foreach(folder IN LISTS own_folders)
    file(GLOB left "${folder}/*")
    if(IS_DIRECTORY "${folder}" AND NOT left)
        message(STATUS "Removing ${folder}")
        execute_process(COMMAND rmdir "${folder}")
    endif()
endforeach()

# Writes the translation template OUTPUT from every C++ source under SOURCES: the texts passed
# to translate() and translatable(), with the comments that begin "TRANSLATORS:". Their %1, %2,
# … are marked as Qt-style places, so that msgfmt --check finds a translation that loses one.
# Then it adds the launcher entry's and the metainfo's texts from DATA: xgettext knows which
# keys and elements a desktop reads translated (the metainfo's through the ITS rules AppStream
# installs for gettext).
file(GLOB_RECURSE sources RELATIVE ${SOURCES} ${SOURCES}/*.cpp ${SOURCES}/*.h)
list(SORT sources)
execute_process(
    COMMAND ${XGETTEXT} --language=C++ --qt --from-code=UTF-8 --keyword --keyword=translate:1
        --keyword=translatable:1 --flag=translate:1:qt-format --flag=translatable:1:qt-format
        --add-comments=TRANSLATORS: --add-location=file --sort-by-file --package-name=Keelbar
        --package-version=${VERSION} --output=${OUTPUT} ${sources}
    WORKING_DIRECTORY ${SOURCES}
    RESULT_VARIABLE result
    ERROR_VARIABLE errors)
# It always warns that no address for reports on the texts is given: there is none.
if(NOT result EQUAL 0)
    message(FATAL_ERROR "xgettext failed: ${errors}")
endif()
# The data files' texts follow the program's, in the order of each file.
execute_process(
    COMMAND ${XGETTEXT} --from-code=UTF-8 --add-comments=TRANSLATORS: --add-location=file
        --omit-header
        --output=${OUTPUT}.data keelbar.desktop.in keelbar.metainfo.xml.in
    WORKING_DIRECTORY ${DATA}
    RESULT_VARIABLE result
    ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "xgettext failed on the launcher entry or the metainfo: ${errors}")
endif()
get_filename_component(tools ${XGETTEXT} DIRECTORY)
find_program(MSGCAT msgcat HINTS ${tools} REQUIRED)
execute_process(
    COMMAND ${MSGCAT} --use-first --add-location=file --output-file=${OUTPUT} ${OUTPUT}
        ${OUTPUT}.data
    RESULT_VARIABLE result
    ERROR_VARIABLE errors)
file(REMOVE ${OUTPUT}.data)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "msgcat failed: ${errors}")
endif()

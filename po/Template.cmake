# Writes the translation template OUTPUT from every C++ source under SOURCES: the texts passed
# to translate() and translatable(), with the comments that begin "TRANSLATORS:". Their %1, %2,
# … are marked as Qt-style places, so that msgfmt --check finds a translation that loses one.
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

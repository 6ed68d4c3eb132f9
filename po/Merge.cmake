# Merges the template TEMPLATE into FOLDER/<language>.po for each of LANGUAGES.
foreach(language IN LISTS LANGUAGES)
    execute_process(
        COMMAND ${MSGMERGE} --quiet --update --backup=none --add-location=file --sort-by-file
            ${FOLDER}/${language}.po ${TEMPLATE}
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "msgmerge failed for ${language}")
    endif()
endforeach()

# Fails when a translation file lacks the translation of a text its sources
# show. Run with cmake -P and:
#   LUPDATE  the lupdate program
#   TS       the .ts file (it is not changed)
#   SOURCES  the folders lupdate reads (a list), as the file's update target
#            reads them
#   ROOT     the source tree (lupdate's include path and working folder)
#   WORK     a folder for the scratch copy
get_filename_component(_name ${TS} NAME)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(_copy ${WORK}/${_name})
configure_file(${TS} ${_copy} COPYONLY)
set(_sources ${SOURCES})
execute_process(
    COMMAND ${LUPDATE} -no-obsolete -locations none -I ${ROOT} ${_sources} -ts ${_copy}
    WORKING_DIRECTORY ${ROOT}
    RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "lupdate failed on ${TS}:\n${_out}")
endif()
file(READ ${_copy} _text)
string(REGEX MATCHALL "<source>[^<]*</source>[ \t\r\n]*<translation type=\"unfinished\""
    _missing "${_text}")
if(_missing)
    set(_list "")
    foreach(_entry IN LISTS _missing)
        string(REGEX REPLACE "^<source>([^<]*)</source>.*$" "\\1" _source "${_entry}")
        string(APPEND _list "\n  ${_source}")
    endforeach()
    message(FATAL_ERROR "${TS} has no translation for:${_list}")
endif()

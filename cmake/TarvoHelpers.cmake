# tarvo_include_root(<target> <visibility>)
# Gives target an include folder of its own that holds only its source
# folder, at the same path below the folder as in the repository (a link:
# <build>/include/<target>/app/model -> <repo>/app/model). A target links
# what it may use, so it sees exactly the folders it may include from:
# an include from a folder it does not link fails to compile.
function(tarvo_include_root target visibility)
    file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set(_root ${CMAKE_BINARY_DIR}/include/${target})
    get_filename_component(_parent ${_root}/${_rel} DIRECTORY)
    file(MAKE_DIRECTORY ${_parent})
    if(NOT EXISTS ${_root}/${_rel})
        file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${_root}/${_rel} SYMBOLIC)
    endif()
    target_include_directories(${target} ${visibility} ${_root})
endfunction()

# tarvo_library(<target> [LINKS <libs>...])
# Makes one static library from every source file of the calling folder
# (not its subfolders, which are targets of their own). New files are picked
# up without editing this file. Its include folder holds its own folder only
# (tarvo_include_root): the folders it includes from come with what it links.
function(tarvo_library target)
    cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
    file(GLOB _sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/*.h
        ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    list(FILTER _sources INCLUDE REGEX "\\.cpp$")
    if(NOT _sources)
        # A folder still without sources: a header-only target.
        add_library(${target} INTERFACE)
        tarvo_include_root(${target} INTERFACE)
        target_link_libraries(${target} INTERFACE ${ARG_LINKS})
        return()
    endif()
    file(GLOB _all CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/*.h
        ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    add_library(${target} STATIC ${_all})
    _tarvo_glew_first_where_used(${target} ${_all})
    tarvo_include_root(${target} PUBLIC)
    target_link_libraries(${target} PUBLIC ${ARG_LINKS})
endfunction()

# tarvo_test(<name> [GL] LINKS <libs>...)
# One test executable from every .cpp of the calling folder. GL tests need
# an X display (the test command runs ctest under xvfb-run).
# ctest runs each of its tests alone, and the executable once more whole,
# as "<name> (whole)" (label "whole"): all its tests in one process, in an
# order shuffled by gtest, so a test that passes only alone or only after
# another fails there. GTEST_RANDOM_SEED chooses the order (the test command
# sets it and prints it); without it gtest picks one and prints it. The
# whole runs start first, being the longest.
function(tarvo_test name)
    cmake_parse_arguments(ARG "GL" "" "LINKS" ${ARGN})
    file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT _sources)
        return()
    endif()
    add_executable(${name} ${_sources})
    file(GLOB _headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    _tarvo_glew_first_where_used(${name} ${_sources} ${_headers})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${ARG_LINKS} tarvo_testmain GTest::gtest)
    set(_environment "TARVO_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
    gtest_discover_tests(${name}
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
        PROPERTIES ENVIRONMENT "${_environment}"
        DISCOVERY_TIMEOUT 60)
    add_test(NAME "${name} (whole)" COMMAND ${name} --gtest_shuffle
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set_tests_properties("${name} (whole)" PROPERTIES
        ENVIRONMENT "${_environment}" LABELS whole TIMEOUT 1200 COST 100000)
endfunction()

# Adds every direct subfolder of the calling folder that has a
# CMakeLists.txt, in alphabetical order.
function(tarvo_add_subfolders)
    file(GLOB _children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
    list(SORT _children)
    foreach(_child IN LISTS _children)
        get_filename_component(_dir ${_child} DIRECTORY)
        add_subdirectory(${_dir})
    endforeach()
endfunction()

# tarvo_plugin(<target> OUTPUT <file name> [LINKS <libs>...])
# A plug-in library that the program loads at run time: one MODULE from every
# source file of the calling folder, written as bin/plugins/<file name>.so
# (no "lib" prefix, as the plug-in host asks for it by base name). Symbols are
# hidden, those of linked static libraries too, so only Qt's two plug-in entry
# points are exported and two plug-ins never bind to each other's classes.
function(tarvo_plugin target)
    cmake_parse_arguments(ARG "" "OUTPUT" "LINKS" ${ARGN})
    file(GLOB _all CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/*.h
        ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    add_library(${target} MODULE ${_all})
    _tarvo_glew_first_where_used(${target} ${_all})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE ${ARG_LINKS})
    target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL)
    set_target_properties(${target} PROPERTIES
        PREFIX ""
        OUTPUT_NAME ${ARG_OUTPUT}
        LIBRARY_OUTPUT_DIRECTORY ${TARVO_APP_DIR}/plugins
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# tarvo_compile_alone(<source>...)
# Keeps the sources (of the calling folder) out of the batches of a unity
# build (TARVO_UNITY_BUILD): each is compiled on its own, as it must be where
# a header it includes defines macros that break the files after it in a
# batch (Xlib's Bool and Status, Triangle's REAL and VOID).
function(tarvo_compile_alone)
    set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# tarvo_glew_first(<target>)
# In a unity build, puts GLEW's header before every source of target's
# batches: GLEW refuses to come after OpenGL's own header, which another
# source of the batch may have brought in. Called by the helpers above for
# every target whose folder includes GLEW; a target that meets GLEW only
# through another folder's headers calls it itself.
function(tarvo_glew_first target)
    set_target_properties(${target} PROPERTIES UNITY_BUILD_CODE_BEFORE_INCLUDE "#include <GL/glew.h>")
endfunction()

# Calls tarvo_glew_first for target when one of files includes GLEW's header.
function(_tarvo_glew_first_where_used target)
    foreach(_file IN LISTS ARGN)
        file(STRINGS ${_file} _glew REGEX "#include <GL/glew.h>" LIMIT_COUNT 1)
        if(_glew)
            tarvo_glew_first(${target})
            return()
        endif()
    endforeach()
endfunction()

# tarvo_translation(<target> <ts file> <output folder>)
# Compiles <ts file> with lrelease into <output folder>/<base name>.qm
# whenever <target> is built.
function(tarvo_translation target ts outdir)
    find_package(Qt5 5.15 REQUIRED COMPONENTS LinguistTools)
    get_filename_component(_ts ${ts} ABSOLUTE)
    set_source_files_properties(${_ts} PROPERTIES OUTPUT_LOCATION ${outdir})
    qt5_add_translation(_qm ${_ts})
    add_custom_target(${target}_translation DEPENDS ${_qm})
    add_dependencies(${target} ${target}_translation)
endfunction()

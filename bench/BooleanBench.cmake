# The boolean benchmark compares against CGAL's corefinement booleans
# (Debian libcgal-dev), through the tests' compiled reference.
if(NOT TARGET tarvo_cgalcheck)
    add_subdirectory(${PROJECT_SOURCE_DIR}/tests/support/cgalcheck ${CMAKE_BINARY_DIR}/cgalcheck)
endif()
target_link_libraries(${BENCH_TARGET} PRIVATE tarvo_cgalcheck)

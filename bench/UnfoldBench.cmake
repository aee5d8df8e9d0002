# The direct form of the unfolder lives with its tests, as their oracle.
target_sources(${BENCH_TARGET} PRIVATE
    ${PROJECT_SOURCE_DIR}/tests/plugins/unfold/LiteralScissor.cpp
    ${PROJECT_SOURCE_DIR}/tests/plugins/unfold/UnfoldMeshes.cpp)
target_include_directories(${BENCH_TARGET} PRIVATE ${PROJECT_SOURCE_DIR}/tests/plugins/unfold)
target_link_libraries(${BENCH_TARGET} PRIVATE tarvo_unfolder)

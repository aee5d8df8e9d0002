target_link_libraries(${BENCH_TARGET} PRIVATE tarvo_print)
target_compile_definitions(${BENCH_TARGET} PRIVATE TARVO_SLICER_EXE="$<TARGET_FILE:tarvo-slicer>")
add_dependencies(${BENCH_TARGET} tarvo-slicer)

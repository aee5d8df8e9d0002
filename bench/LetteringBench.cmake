target_link_libraries(${BENCH_TARGET} PRIVATE tarvo_lettering_text ${TRIANGLE_LIBRARY})
target_include_directories(${BENCH_TARGET} PRIVATE ${TRIANGLE_INCLUDE_DIR})

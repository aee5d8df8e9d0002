target_link_libraries(${BENCH_TARGET} PRIVATE tarvo_online Qt5::Network)
target_compile_definitions(${BENCH_TARGET} PRIVATE TARVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

target_link_libraries(${BENCH_TARGET} PRIVATE tarvo_online Qt5::Network)

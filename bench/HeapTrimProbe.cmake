# The models are opened and removed through the operation manager, as in the
# program.
target_link_libraries(${BENCH_TARGET} PRIVATE tarvo_editing)

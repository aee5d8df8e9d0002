target_link_libraries(${BENCH_TARGET} PRIVATE tarvo_updater_core Qt5::Test)
if(TARGET tarvo-webservice)
    target_compile_definitions(${BENCH_TARGET} PRIVATE
        TARVO_WEBSERVICE_EXE="$<TARGET_FILE:tarvo-webservice>")
    add_dependencies(${BENCH_TARGET} tarvo-webservice)
endif()

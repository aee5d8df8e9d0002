# The probe serves its replies with the online tests' scripted server.
target_sources(${BENCH_TARGET} PRIVATE ${PROJECT_SOURCE_DIR}/tests/online/ScriptedHttpServer.cpp)
target_link_libraries(${BENCH_TARGET} PRIVATE tarvo_online Qt5::Network ZLIB::ZLIB)

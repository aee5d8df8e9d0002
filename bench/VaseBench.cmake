# The plug-in library exports only Qt's entry points: compile its sources in.
file(GLOB _lathe_sources ${PROJECT_SOURCE_DIR}/plugins/lathe/*.cpp ${PROJECT_SOURCE_DIR}/plugins/lathe/*.h)
target_sources(${BENCH_TARGET} PRIVATE ${_lathe_sources})
target_link_libraries(${BENCH_TARGET} PRIVATE tarvo_plugin tarvo_curveeditor tarvo_lathe_geometry
    tarvo_triwrap Qt5::Widgets)

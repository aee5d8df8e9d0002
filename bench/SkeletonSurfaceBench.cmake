# OpenVDB is the reference polygoniser; it is linked into this benchmark only
# (directly: its CMake module asks for Boost components it does not need).
find_library(OPENVDB_LIBRARY openvdb REQUIRED)
find_library(TBB_LIBRARY tbb REQUIRED)
find_library(IMATH_LIBRARY NAMES Imath Imath-3_1 REQUIRED)
target_link_libraries(${BENCH_TARGET} PRIVATE tarvo_skelmesh_core ${OPENVDB_LIBRARY} ${TBB_LIBRARY} ${IMATH_LIBRARY})

# The boolean benchmark compares against CGAL's corefinement booleans
# (Debian libcgal-dev); CGAL is linked into this benchmark only.
find_package(CGAL REQUIRED)
target_link_libraries(${BENCH_TARGET} PRIVATE CGAL::CGAL)

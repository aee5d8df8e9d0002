# Sourced by the build scripts: sets LAUNCH to the CMake options that put
# ccache in front of the compilers, when it is installed, and keys its cache
# on paths relative to this clone, so that another clone of the same commit
# (CI clones afresh into another folder) finds the objects a build here
# made.
LAUNCH=()
if command -v ccache >/dev/null 2>&1; then
    LAUNCH=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="$PWD"
    export CCACHE_NOHASHDIR=true
fi

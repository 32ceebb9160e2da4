# Sourced by the test command: every compiler it starts goes through ccache, whose cache lives
# beside the Qt build in the user's cache folder, so a second run (CI after a session, a
# developer's rerun) compiles only what changed. CMake takes the launcher from these variables
# when a build folder is first configured.
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/zentara/ccache}"
# Paths below the checkout are hashed relative to it, so a clone in another folder hits too.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR=1
# Five builds of the project (Linux, sanitizers, two Windows, fuzzing) fit with room to spare.
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-6G}"
export CMAKE_C_COMPILER_LAUNCHER=ccache
export CMAKE_CXX_COMPILER_LAUNCHER=ccache

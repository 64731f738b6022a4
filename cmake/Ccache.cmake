# ccache as the compiler launcher. Paths are hashed relative to the source root and the
# working directory is left out of the hash, so a fresh clone in another folder (CI's
# run right after a session) hits what the session compiled. The sloppiness lets the
# precompiled test header be cached: its defines and timestamps are covered by the
# header's own hash. Turn it off with -DOVT_USE_CCACHE=OFF or CCACHE_DISABLE=1.
if(NOT OVT_USE_CCACHE)
  return()
endif()
find_program(OVT_CCACHE ccache)
if(NOT OVT_CCACHE)
  return()
endif()
set(launcher env
  CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
  CCACHE_NOHASHDIR=1
  CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  ${CMAKE_CURRENT_LIST_DIR}/ccache-compile ${OVT_CCACHE})
# Unity files include the sources by absolute path, so __FILE__ (in every test
# assertion) and debug info would name the clone's folder and miss the cache elsewhere.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)
set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})

# Links with lld where the compiler can use it: the test presets link some two hundred
# test, fuzz and tool programs against the shared libraries, and lld does each in about
# half the time of the default linker. The code linked is the same. Turn it off with
# -DOVT_USE_LLD=OFF.
option(OVT_USE_LLD "Link with lld when it is installed" ON)
if(NOT OVT_USE_LLD)
  return()
endif()
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" OVT_LINKER_LLD)
if(OVT_LINKER_LLD)
  add_link_options(-fuse-ld=lld)
endif()

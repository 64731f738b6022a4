# Shared build rules: one static library per source folder, one test program per
# library, one benchmark program per library, fuzz targets that double as tests.

set(OVT_WARNINGS -Wall -Wextra -Werror -Wno-missing-field-initializers)
# A unity file includes the sources, so GCC takes a source's own struct with a member
# of an anonymous-namespace type for a header's: the warning is noise there.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND OVT_WARNINGS -Wno-subobject-linkage)
endif()
# Geometry and audio code relies on exact IEEE single-precision behaviour.
set(OVT_FLOAT_FLAGS -ffp-contract=off -fno-fast-math)

if(OVT_SANITIZE)
  add_compile_options(-fsanitize=${OVT_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${OVT_SANITIZE})
  if(OVT_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()
# Libraries carry coverage too, so a fuzzer is guided inside the code under test.
if(OVT_LIBFUZZER)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# The .cpp files of the calling folder and its sub-folders, less those of a sub-folder
# that is a library (or test program) of its own, i.e. has its own CMakeLists.txt.
function(ovt_own_sources out)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE nested CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list_file IN LISTS nested)
    get_filename_component(dir ${list_file} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${dir}/")
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# ovt_library(<target> [DEPS <targets>...] [SYSTEM_LIBS <libs>...] [HEADER_ONLY] [EXCLUDE <regex>])
# Sources are every .cpp in the calling folder and its sub-folders but nested libraries
# (and those whose path matches EXCLUDE: parts built only where their system library is).
# Libraries are added lowest first (OVT_LIBRARY_FOLDERS), so every library a folder
# may link already exists when the folder is added: a name in DEPS that is not yet a
# target is a library above this one (or a typo) and stops the configure step.
function(ovt_library target)
  cmake_parse_arguments(ARG "HEADER_ONLY" "EXCLUDE" "DEPS;SYSTEM_LIBS" ${ARGN})
  foreach(dep IN LISTS ARG_DEPS)
    if(NOT TARGET ${dep})
      message(FATAL_ERROR "${target} links ${dep}, which is not a library below it "
                          "(libraries link only folders listed before their own in OVT_LIBRARY_FOLDERS)")
    endif()
  endforeach()
  if(ARG_HEADER_ONLY)
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS} ${ARG_SYSTEM_LIBS})
    target_compile_options(${target} INTERFACE ${OVT_FLOAT_FLAGS})
    return()
  endif()
  ovt_own_sources(sources)
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  if(NOT sources)
    # A folder whose first sources have not landed yet: headers only.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS} ${ARG_SYSTEM_LIBS})
    return()
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} ${ARG_SYSTEM_LIBS})
  target_compile_options(${target} PRIVATE ${OVT_WARNINGS} -fno-exceptions)
  target_compile_options(${target} PUBLIC ${OVT_FLOAT_FLAGS})
endfunction()

# ovt_test(<library> [LABELS <labels>...] [DEPS <targets>...] [THREADED_TESTS <patterns>...]
#          [PROGRAM <name>] [TEST_PROPERTIES <property> <value>...])
# Builds test_<library> (or PROGRAM) from every .cpp in the calling folder; its tests
# get TEST_PROPERTIES besides the labels (a RESOURCE_LOCK, an ENVIRONMENT). Tests are found when
# ctest runs (PRE_TEST), so building never runs them. THREADED_TESTS are GoogleTest
# filter patterns (Suite.Test, Suite.*) naming the tests that start threads; the
# ThreadSanitizer preset runs only those, since the rest would repeat the dev run at
# many times its cost.
function(ovt_test library)
  cmake_parse_arguments(ARG "" "PROGRAM" "LABELS;DEPS;THREADED_TESTS;TEST_PROPERTIES" ${ARGN})
  if(OVT_THREADED_TESTS_ONLY AND NOT "threaded" IN_LIST ARG_LABELS)
    return()
  endif()
  ovt_own_sources(sources)
  if(NOT sources)
    return()
  endif()
  set(target test_${library})
  if(ARG_PROGRAM)
    set(target ${ARG_PROGRAM})
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${library} ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_options(${target} PRIVATE ${OVT_WARNINGS})
  # GoogleTest's header is the largest part of every test file; parse it once.
  target_precompile_headers(${target} PRIVATE <gtest/gtest.h>)
  set(filter "")
  if(OVT_THREADED_TESTS_ONLY)
    if(ARG_THREADED_TESTS)
      list(JOIN ARG_THREADED_TESTS ":" patterns)
      set(filter TEST_FILTER ${patterns})
    endif()
    set_property(GLOBAL APPEND PROPERTY OVT_THREADED_TEST_TARGETS ${target})
  endif()
  # Tests carry their library's name as label. "threaded" (in LABELS) selects the
  # programs that the ThreadSanitizer preset builds. Instance locks and window markers
  # go to a runtime folder of the build's, never the user's (a running game would
  # otherwise end a test's start at once), and the game's graphics records unless a
  # test asks for OpenGL itself.
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/test-runtime)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    ${filter}
    PROPERTIES LABELS ${library} TIMEOUT 600
      ENVIRONMENT_MODIFICATION XDG_RUNTIME_DIR=set:${PROJECT_BINARY_DIR}/test-runtime ENVIRONMENT OVT_GPU=null
      ${ARG_TEST_PROPERTIES})
endfunction()

# ovt_bench(<library> [DEPS <targets>...])
function(ovt_bench library)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  ovt_own_sources(sources)
  if(NOT sources)
    return()
  endif()
  set(target bench_${library})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${library} ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_options(${target} PRIVATE ${OVT_WARNINGS})
endfunction()

# ovt_fuzz(<name> SOURCE <file> [DEPS <targets>...] [LABELS ...] [ITERATIONS <n>])
# The target file defines LLVMFuzzerTestOneInput and OvtFuzzSeeds. Under clang with
# OVT_LIBFUZZER it becomes a libFuzzer program; otherwise it is linked with a small
# driver that replays the seeds and a bounded run of deterministic mutations, and is
# registered as an ordinary test.
function(ovt_fuzz name)
  cmake_parse_arguments(ARG "" "SOURCE;ITERATIONS" "DEPS;LABELS" ${ARGN})
  if(OVT_THREADED_TESTS_ONLY)
    return()
  endif()
  set(target fuzz_${name})
  if(OVT_LIBFUZZER)
    add_executable(${target} ${ARG_SOURCE} ${PROJECT_SOURCE_DIR}/fuzz/SeedWriter.cpp)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    target_compile_definitions(${target} PRIVATE OVT_LIBFUZZER=1)
  else()
    add_executable(${target} ${ARG_SOURCE} ${PROJECT_SOURCE_DIR}/fuzz/StandaloneDriver.cpp)
  endif()
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS})
  target_compile_options(${target} PRIVATE ${OVT_WARNINGS})
  if(OVT_BUILD_TESTS AND NOT OVT_LIBFUZZER AND NOT OVT_THREADED_TESTS_ONLY)
    # A target whose every run does a whole save's work takes fewer mutations here;
    # its libFuzzer runs are what cover it.
    if(NOT ARG_ITERATIONS)
      set(ARG_ITERATIONS 3000)
    endif()
    add_test(NAME ${target}.seeds COMMAND ${target} --iterations ${ARG_ITERATIONS})
    set_tests_properties(${target}.seeds PROPERTIES LABELS "fuzz;${ARG_LABELS}" TIMEOUT 600)
  endif()
endfunction()

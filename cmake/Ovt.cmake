# Shared build rules: one library per source folder (static, or shared in the test
# presets), one test program per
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
  # A report stops the program, so a test cannot pass over it. "all" rather than
  # "undefined": GCC's group leaves out float-cast-overflow, which would only print.
  if(OVT_SANITIZE MATCHES "undefined|float-cast-overflow")
    add_compile_options(-fno-sanitize-recover=all)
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
  set(kind STATIC)
  if(OVT_SHARED_LIBS)
    set(kind SHARED)
  endif()
  add_library(${target} ${kind} ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} ${ARG_SYSTEM_LIBS})
  target_compile_options(${target} PRIVATE ${OVT_WARNINGS} -fno-exceptions)
  target_compile_options(${target} PUBLIC ${OVT_FLOAT_FLAGS})
endfunction()

# Test files are compiled without optimisation: they are most of the test build, and
# at -O1 a file of assertions takes about twice as long to compile while its code
# runs for moments. The code under test keeps the preset's optimisation, and the
# sanitizers instrument test files as they do libraries.
# One precompiled GoogleTest header serves every test program: they share its flags
# (warnings, sanitizers, optimisation, floating point), so the header is parsed once
# per preset rather than once per program. The compiler refuses a header built
# without the OpenMP flag in a program that links the physics library (which carries
# it), so every test file is compiled with that flag too: it only defines _OPENMP in
# them. Called once, before the first ovt_test; sets OVT_TEST_FLAGS.
function(ovt_test_pch)
  find_package(OpenMP COMPONENTS CXX QUIET)
  set(flags ${OVT_WARNINGS} -O0)
  if(OpenMP_CXX_FOUND)
    separate_arguments(openmp NATIVE_COMMAND "${OpenMP_CXX_FLAGS}")
    list(APPEND flags ${openmp})
  endif()
  set(OVT_TEST_FLAGS ${flags} PARENT_SCOPE)
  set(source ${CMAKE_BINARY_DIR}/ovt_test_pch.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Carries the test programs' shared precompiled header.\n")
  add_library(ovt_test_pch OBJECT ${source})
  target_link_libraries(ovt_test_pch PRIVATE GTest::gtest GTest::gmock)
  target_compile_options(ovt_test_pch PRIVATE ${flags} ${OVT_FLOAT_FLAGS})
  target_precompile_headers(ovt_test_pch PRIVATE <gtest/gtest.h>)
endfunction()

# ovt_test(<library> [LABELS <labels>...] [DEPS <targets>...] [THREADED_TESTS <patterns>...]
#          [PROGRAM <name>] [SHARDS <n>] [ALONE_SUITES <suites>...]
#          [TEST_PROPERTIES <property> <value>...])
# Builds test_<library> (or PROGRAM) from every .cpp in the calling folder and registers
# it as one ctest entry: one process runs all its tests, since starting a sanitized
# process costs more than most tests. SHARDS <n> splits a long-running program into n
# entries (GoogleTest's sharding) so the cores stay busy; the entries are then named
# <program>.<index>. The entries get TEST_PROPERTIES besides the labels (a
# RESOURCE_LOCK, an ENVIRONMENT). Each writes GoogleTest's XML report to
# Testing/gtest/<entry>.xml in the build folder, from which scripts/test names the
# failed tests and counts those run. THREADED_TESTS are GoogleTest filter patterns
# (Suite.Test, Suite.*) naming the tests that start threads; the ThreadSanitizer preset
# runs only those, since the rest would repeat the dev run at many times its cost.
# A program that reads the generated default data (one that links tools_datagen) waits
# for the run's one generation (the ovt_generated_data fixture, tests/CMakeLists.txt)
# and copies it from OVT_GENERATED_DATA instead of generating its own.
# ALONE_SUITES are GoogleTest suites whose cases need a process of their own (a choice the
# program makes once a run, such as a size taken at a first creation): each gets an entry
# <program>.<suite> running only it, and the other entries leave it out. They are not run
# by the ThreadSanitizer preset.
function(ovt_test library)
  cmake_parse_arguments(ARG "" "PROGRAM;SHARDS" "LABELS;DEPS;THREADED_TESTS;ALONE_SUITES;TEST_PROPERTIES" ${ARGN})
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
  # A test batch's cost is mostly its own -O0 test bodies, while each unit pays the
  # precompiled header and the project headers again: sixteen files a unit where
  # libraries take eight. Test helpers keep names distinct within their program.
  set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE 16)
  target_link_libraries(${target} PRIVATE ${library} ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_options(${target} PRIVATE ${OVT_TEST_FLAGS})
  target_precompile_headers(${target} REUSE_FROM ovt_test_pch)
  set(args "")
  if(OVT_THREADED_TESTS_ONLY)
    if(ARG_THREADED_TESTS)
      list(JOIN ARG_THREADED_TESTS ":" patterns)
      set(args --gtest_filter=${patterns})
    endif()
    set_property(GLOBAL APPEND PROPERTY OVT_THREADED_TEST_TARGETS ${target})
  endif()
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  set(reports ${CMAKE_BINARY_DIR}/Testing/gtest)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/test-runtime ${PROJECT_BINARY_DIR}/test-home)
  # The entries' names, and each one's own filter: the shards, then the lone suites.
  set(entries "")
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(index RANGE ${last})
    if(ARG_SHARDS GREATER 1)
      list(APPEND entries ${target}.${index})
    else()
      list(APPEND entries ${target})
    endif()
  endforeach()
  set(alone "")
  if(ARG_ALONE_SUITES AND NOT OVT_THREADED_TESTS_ONLY)
    list(TRANSFORM ARG_ALONE_SUITES APPEND ".*" OUTPUT_VARIABLE alone)
    list(JOIN alone ":" alone)
    foreach(suite IN LISTS ARG_ALONE_SUITES)
      list(APPEND entries ${target}.${suite})
    endforeach()
  endif()
  set(index 0)
  foreach(name IN LISTS entries)
    set(filter ${args})
    if(index LESS ARG_SHARDS AND alone)
      set(filter --gtest_filter=-${alone})
    elseif(NOT index LESS ARG_SHARDS)
      string(REPLACE "${target}." "" suite ${name})
      set(filter --gtest_filter=${suite}.*)
    endif()
    add_test(NAME ${name} COMMAND ${target} ${filter} --gtest_output=xml:${reports}/${name}.xml)
    # Tests carry their library's name as label. "threaded" (in LABELS) selects the
    # programs that the ThreadSanitizer preset builds. Instance locks and window markers
    # go to a runtime folder of the build's, never the user's (a running game would
    # otherwise end a test's start at once), and the home and config folders are the
    # build's too, so no test reads or writes the user's saves and settings; the game's
    # graphics records unless a test asks for OpenGL itself. The time limit only catches a
    # hung program: a shard of in-process battles runs for many minutes under the
    # sanitizers on a loaded or two-core machine.
    set_tests_properties(${name} PROPERTIES LABELS ${library} TIMEOUT 2400
      ENVIRONMENT_MODIFICATION XDG_RUNTIME_DIR=set:${PROJECT_BINARY_DIR}/test-runtime
        HOME=set:${PROJECT_BINARY_DIR}/test-home XDG_CONFIG_HOME=set:${PROJECT_BINARY_DIR}/test-home/.config
      ENVIRONMENT OVT_GPU=null
      ${ARG_TEST_PROPERTIES})
    if(ARG_SHARDS GREATER 1 AND index LESS ARG_SHARDS)
      set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
                   GTEST_TOTAL_SHARDS=${ARG_SHARDS} GTEST_SHARD_INDEX=${index})
    endif()
    if(library STREQUAL "tools_datagen" OR "tools_datagen" IN_LIST ARG_DEPS)
      ovt_requires_generated_data(${name})
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
endfunction()

# The folder the ovt_generated_data fixture writes the default data into, once a run.
set(OVT_GENERATED_DATA_DIR ${PROJECT_BINARY_DIR}/test-generated-data)

# ovt_requires_generated_data(<test>...): the tests run after the fixture and find its
# folder in OVT_GENERATED_DATA.
function(ovt_requires_generated_data)
  foreach(test IN LISTS ARGN)
    set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED ovt_generated_data)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT OVT_GENERATED_DATA=${OVT_GENERATED_DATA_DIR})
  endforeach()
endfunction()

# ovt_bench(<library> [GL] [DEPS <targets>...])
# GL: the program draws on the GL backend when it is built (OVT_BENCH_GL), with the
# built-in 2D programs (OVT_ENGINE_SHADERS).
function(ovt_bench library)
  cmake_parse_arguments(ARG "GL" "" "DEPS" ${ARGN})
  ovt_own_sources(sources)
  if(NOT sources)
    return()
  endif()
  set(target bench_${library})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${library} ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_options(${target} PRIVATE ${OVT_WARNINGS})
  # Each benchmark file keeps its own sizes and helpers under short names, and the
  # programs are built once a CI run: one translation unit a file.
  set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
  get_property(ovt_gpu_gl GLOBAL PROPERTY OVT_GPU_GL)
  if(ARG_GL AND ovt_gpu_gl)
    target_compile_definitions(${target} PRIVATE OVT_BENCH_GL=1
      OVT_ENGINE_SHADERS="${CMAKE_BINARY_DIR}/shaders/engine/graphics")
    add_dependencies(${target} engine_graphics_shaders)
  endif()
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
    # The driver is the same for every target: compiled once, linked into each.
    if(NOT TARGET ovt_fuzz_driver)
      add_library(ovt_fuzz_driver OBJECT ${PROJECT_SOURCE_DIR}/fuzz/StandaloneDriver.cpp)
      target_include_directories(ovt_fuzz_driver PRIVATE ${PROJECT_SOURCE_DIR})
      target_compile_options(ovt_fuzz_driver PRIVATE ${OVT_WARNINGS})
    endif()
    add_executable(${target} ${ARG_SOURCE} $<TARGET_OBJECTS:ovt_fuzz_driver>)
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

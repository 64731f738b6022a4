# ovt_shaders(<target> FOLDER <folder> OUTPUT_DIR <folder> [INCLUDES <folders>...])
# Compiles every <name>.<vs|hs|ds|gs|ps|cs>.hlsl of FOLDER at build time into
# OUTPUT_DIR/<name>.<stage>.cso with ovt_shadertool, and adds <target>, which builds
# them all. A program that glslang, spirv-val or spirv-cross refuses fails the build.
# A domain program also depends on the hull program of its base name, whose
# tessellation modes it takes.
function(ovt_shaders target)
  cmake_parse_arguments(ARG "" "FOLDER;OUTPUT_DIR" "INCLUDES" ${ARGN})
  foreach(program glslangValidator spirv-val spirv-cross)
    string(MAKE_C_IDENTIFIER "OVT_${program}" variable)
    find_program(${variable} ${program})
    if(NOT ${variable})
      message(FATAL_ERROR "${program} is needed to build the shaders of ${ARG_FOLDER}: run scripts/deps")
    endif()
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_FOLDER}/*.vs.hlsl ${ARG_FOLDER}/*.hs.hlsl ${ARG_FOLDER}/*.ds.hlsl
                                      ${ARG_FOLDER}/*.gs.hlsl ${ARG_FOLDER}/*.ps.hlsl ${ARG_FOLDER}/*.cs.hlsl)
  file(GLOB headers CONFIGURE_DEPENDS ${ARG_FOLDER}/*.hlsli)
  # A program depends on the headers of every folder it may include from, so a shared
  # header edited in another library's folder rebuilds it too.
  set(include_args "")
  foreach(folder IN LISTS ARG_INCLUDES)
    list(APPEND include_args -I ${folder})
    file(GLOB included CONFIGURE_DEPENDS ${folder}/*.hlsli)
    list(APPEND headers ${included})
  endforeach()
  set(outputs "")
  foreach(source IN LISTS sources)
    get_filename_component(file ${source} NAME)
    string(REGEX REPLACE "\\.hlsl$" ".cso" output_name ${file})
    set(output ${ARG_OUTPUT_DIR}/${output_name})
    set(depends ${source} ${headers} ovt_shadertool)
    set(byproducts ${output}.spv ${output}.glsl)
    if(file MATCHES "\\.ds\\.hlsl$")
      string(REGEX REPLACE "\\.ds\\.hlsl$" ".hs.hlsl" hull ${source})
      list(APPEND depends ${hull})
      list(APPEND byproducts ${output}.hull.spv)
    endif()
    add_custom_command(
      OUTPUT ${output}
      BYPRODUCTS ${byproducts}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${ARG_OUTPUT_DIR}
      COMMAND ovt_shadertool --glslang ${OVT_glslangValidator} --spirv-val ${OVT_spirv_val}
              --spirv-cross ${OVT_spirv_cross} ${include_args} -o ${output} ${source}
      DEPENDS ${depends}
      COMMENT "Compiling shader ${file}"
      VERBATIM)
    list(APPEND outputs ${output})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()

# ovt_embed_programs(<target> OUTPUT <file.cpp> HEADER <include path>
#                    (FUNCTION <namespace::name> | NAMESPACE <namespace> NAMES <name>...)
#                    [PROGRAMS <file.cso>...])
# Carries compiled programs in <target>: a source that holds their bytes, rewritten
# when a program changes (see cmake/EmbedFiles.cmake). FUNCTION defines a lookup by
# file name; NAMES gives the programs, in order, arrays of those names. A build
# without the shader tools passes no PROGRAMS: the function finds none and the named
# arrays are empty.
function(ovt_embed_programs target)
  cmake_parse_arguments(ARG "" "OUTPUT;HEADER;FUNCTION;NAMESPACE" "PROGRAMS;NAMES" ${ARGN})
  set(namespace ${ARG_NAMESPACE})
  set(function "")
  if(ARG_FUNCTION)
    string(REGEX REPLACE "::[^:]*$" "" namespace "${ARG_FUNCTION}")
    string(REGEX REPLACE "^.*::" "" function "${ARG_FUNCTION}")
  endif()
  set(entries "")
  if(ARG_NAMES)
    foreach(name IN LISTS ARG_NAMES)
      set(file "")
      if(ARG_PROGRAMS)
        list(FIND ARG_NAMES ${name} position)
        list(GET ARG_PROGRAMS ${position} file)
      endif()
      list(APPEND entries "${name}=${file}")
    endforeach()
  else()
    foreach(program IN LISTS ARG_PROGRAMS)
      list(APPEND entries "=${program}")
    endforeach()
  endif()
  list(JOIN entries "|" entries)
  set(script ${PROJECT_SOURCE_DIR}/cmake/EmbedFiles.cmake)
  add_custom_command(
    OUTPUT ${ARG_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${ARG_OUTPUT} -DHEADER=${ARG_HEADER} -DNAMESPACE=${namespace}
            -DFUNCTION=${function} "-DENTRIES=${entries}" -P ${script}
    DEPENDS ${ARG_PROGRAMS} ${script}
    COMMENT "Embedding the programs of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${ARG_OUTPUT})
  set_source_files_properties(${ARG_OUTPUT} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# ovt_library_programs(<library> OUTPUT <file.cpp> HEADER <include path>
#                      NAMESPACE <namespace> NAMES <name>... PROGRAMS <program>...)
# Compiles the calling folder's shaders/ (when the shader tools are there) and carries
# the named programs (file names such as "Hair.cs", in the order of NAMES) in
# <library> as arrays of those names; a build without the tools carries empty ones.
function(ovt_library_programs library)
  cmake_parse_arguments(ARG "" "OUTPUT;HEADER;NAMESPACE" "NAMES;PROGRAMS" ${ARGN})
  get_property(gpu_gl GLOBAL PROPERTY OVT_GPU_GL)
  set(inputs "")
  if(gpu_gl)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set(dir ${CMAKE_BINARY_DIR}/shaders/${folder})
    ovt_shaders(${library}_shaders FOLDER ${CMAKE_CURRENT_SOURCE_DIR}/shaders OUTPUT_DIR ${dir})
    list(TRANSFORM ARG_PROGRAMS PREPEND ${dir}/ OUTPUT_VARIABLE inputs)
    list(TRANSFORM inputs APPEND .cso)
  endif()
  ovt_embed_programs(${library} OUTPUT ${ARG_OUTPUT} HEADER ${ARG_HEADER} NAMESPACE ${ARG_NAMESPACE}
                     NAMES ${ARG_NAMES} PROGRAMS ${inputs})
endfunction()

# The properties of a test program that draws through OpenGL: one lock for all of
# them (the software rasteriser fills every core), and under the thread sanitizer
# the rasteriser's own threads off (they race at exit otherwise).
function(ovt_gl_test_properties out)
  set(properties RESOURCE_LOCK ovt_gl)
  if(OVT_SANITIZE MATCHES "thread")
    list(APPEND properties ENVIRONMENT LP_NUM_THREADS=0)
  endif()
  set(${out} ${properties} PARENT_SCOPE)
endfunction()

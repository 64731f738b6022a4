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
  set(include_args "")
  foreach(folder IN LISTS ARG_INCLUDES)
    list(APPEND include_args -I ${folder})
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

# ovt_embed_programs(<target> OUTPUT <file.cpp> HEADER <include path> FUNCTION <qualified name>
#                    [PROGRAMS <file.cso>...])
# Carries compiled programs in <target>: a source that holds their bytes and defines
# FUNCTION (declared in HEADER; see cmake/EmbedFiles.cmake), rewritten when a program
# changes. Without PROGRAMS (a build without the shader tools) the function finds none.
function(ovt_embed_programs target)
  cmake_parse_arguments(ARG "" "OUTPUT;HEADER;FUNCTION" "PROGRAMS" ${ARGN})
  set(args -DOUTPUT=${ARG_OUTPUT} -DHEADER=${ARG_HEADER} -DFUNCTION=${ARG_FUNCTION})
  set(script ${PROJECT_SOURCE_DIR}/cmake/EmbedFiles.cmake)
  if(ARG_PROGRAMS)
    string(REPLACE ";" "|" files "${ARG_PROGRAMS}")
    add_custom_command(
      OUTPUT ${ARG_OUTPUT}
      COMMAND ${CMAKE_COMMAND} ${args} "-DFILES=${files}" -P ${script}
      DEPENDS ${ARG_PROGRAMS} ${script}
      COMMENT "Embedding the programs of ${target}"
      VERBATIM)
  else()
    execute_process(COMMAND ${CMAKE_COMMAND} ${args} -DFILES= -P ${script})
  endif()
  target_sources(${target} PRIVATE ${ARG_OUTPUT})
  set_source_files_properties(${ARG_OUTPUT} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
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

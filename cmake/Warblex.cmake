# Helpers that place build outputs in the staged tree (build/stage), which has the
# layout of an installed copy:
#   bin/                      programs
#   lib/warblex/              the control module warblex.ocx and runtime libraries
#   lib/warblex/IO_Modules/   IO modules (*.iom)
set(WARBLEX_STAGE_DIR ${CMAKE_BINARY_DIR}/stage)
set(WARBLEX_STAGE_BIN ${WARBLEX_STAGE_DIR}/bin)
set(WARBLEX_STAGE_LIB ${WARBLEX_STAGE_DIR}/lib/warblex)
set(WARBLEX_STAGE_MODULES ${WARBLEX_STAGE_LIB}/IO_Modules)

# A program installed into bin/, finding its libraries in ../lib/warblex.
function(warblex_program target)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${WARBLEX_STAGE_BIN}
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "$ORIGIN/../lib/warblex")
  install(TARGETS ${target} RUNTIME DESTINATION bin)
endfunction()

# A shared library installed into lib/warblex/ under the exact file name given.
function(warblex_runtime_library target file_name)
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME ${file_name} SUFFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${WARBLEX_STAGE_LIB}
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${target} LIBRARY DESTINATION lib/warblex)
endfunction()

# An IO module: <name>.iom in lib/warblex/IO_Modules, finding runtime libraries in ../.
function(warblex_io_module target name)
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME ${name} SUFFIX ".iom"
    LIBRARY_OUTPUT_DIRECTORY ${WARBLEX_STAGE_MODULES}
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "$ORIGIN/..")
  install(TARGETS ${target} LIBRARY DESTINATION lib/warblex/IO_Modules)
endfunction()

# A test-only IO module, built as a real .iom shared library outside the staged tree so that
# the real run never loads it. Tests copy it into IO_Modules folders of their own.
set(WARBLEX_FIXTURE_MODULE_DIR ${CMAKE_BINARY_DIR}/fixture_modules)
function(warblex_fixture_module target name)
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME ${name} SUFFIX ".iom"
    LIBRARY_OUTPUT_DIRECTORY ${WARBLEX_FIXTURE_MODULE_DIR})
endfunction()

# Adds a subfolder when it has a CMakeLists.txt (folders of parts not yet written are skipped;
# a target that needs a missing part fails at configure time, see warblex_require_targets).
function(warblex_add_folder dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# Stops the configuration when one of the named targets does not exist, naming it and the
# target that needs it.
function(warblex_require_targets user)
  foreach(target ${ARGN})
    if(NOT TARGET ${target})
      message(FATAL_ERROR "${user} needs the target ${target}, which this tree does not define")
    endif()
  endforeach()
endfunction()

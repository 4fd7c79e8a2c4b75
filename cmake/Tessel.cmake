# Helpers that keep every folder's build file to a line or two.
#
# tessel_library(<name> [DEPS <targets>...])
#   A static library of every .cpp below the calling folder (a subfolder with
#   its own CMakeLists.txt builds a library of its own). Headers are
#   included as "<folder>/<File>.h" from src/.
function(tessel_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # A subfolder with a build file of its own is a library of its own.
  file(GLOB_RECURSE own_build_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(build_file IN LISTS own_build_files)
    get_filename_component(own_folder ${build_file} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${own_folder}/")
  endforeach()
  if(NOT sources)
    # A folder whose code has not landed yet: headers only.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  tessel_fuzz_exclude_coroutines(${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY TESSEL_LIBRARIES ${name})
endfunction()

# clang 14 cannot emit coverage instrumentation for coroutine bodies ("Cannot
# represent a difference across sections"); in the fuzz build, files that hold
# coroutines keep the sanitizers but drop coverage.
function(tessel_fuzz_exclude_coroutines)
  if(NOT TESSEL_FUZZ)
    return()
  endif()
  foreach(source IN LISTS ARGN)
    file(STRINGS ${source} coroutine_lines REGEX "co_await|co_return|co_yield")
    if(coroutine_lines)
      set_source_files_properties(${source} PROPERTIES COMPILE_OPTIONS -fno-sanitize=fuzzer-no-link)
    endif()
  endforeach()
endfunction()

# tessel_test(<name> [DEPS <targets>...])
#   One test program of every .cpp below the calling folder, run under CTest.
function(tessel_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} tessel_testsupport GTest::gmock GTest::gtest_main)
  # Listing a sanitized program's tests can take seconds on a loaded machine.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "TESSEL_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# Shared helpers of the build.

# ovelle_add_tests(<name> [SHARDS <n>] LIBS <libs...>): one test program per
# area, made of every tests/*.cpp beside the calling CMakeLists.txt, run by
# ctest with a private HOME (see platform/testkit). With SHARDS, ctest runs
# the program as n tests (<name>_1of<n> ...), each with its share of the
# tests, so that a long program runs on several cores and none of its runs
# outlasts the time a test may take on a busy machine.
function(ovelle_add_tests name)
  cmake_parse_arguments(T "" "SHARDS" "LIBS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  foreach(_lib ${T_LIBS})
    if(NOT TARGET ${_lib})
      return()  # the area under test has no code yet
    endif()
  endforeach()
  add_executable(${name} ${_srcs})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${OVELLE_TEST_DIR})
  target_link_libraries(${name} PRIVATE ${T_LIBS} ovelle_testkit GTest::gtest)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  set(_env "QT_QPA_PLATFORM=offscreen;OVELLE_TEST_PROGRAM_FOLDER=${OVELLE_BIN_DIR};LC_ALL=;LC_TIME=C.UTF-8")
  if(NOT T_SHARDS OR T_SHARDS LESS 2)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${_env}" TIMEOUT 900)
    return()
  endif()
  math(EXPR _last "${T_SHARDS} - 1")
  foreach(_index RANGE ${_last})
    math(EXPR _number "${_index} + 1")
    set(_test ${name}_${_number}of${T_SHARDS})
    add_test(NAME ${_test} COMMAND ${name})
    set_tests_properties(${_test} PROPERTIES
      ENVIRONMENT "${_env};GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${_index}" TIMEOUT 900)
  endforeach()
endfunction()

# ovelle_add_desktop_tests(<name> [LIBS ...]): a test program of every
# desktop/*.cpp of the calling folder. Its tests put their windows on a
# private X desktop with a window manager (Xvfb with openbox), as a person's
# desktop has, rather than on the headless platform.
function(ovelle_add_desktop_tests name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/desktop/*.cpp)
  if(NOT _srcs OR NOT TARGET ovelle_desktop_testkit)
    return()
  endif()
  foreach(_lib ${T_LIBS})
    if(NOT TARGET ${_lib})
      return()
    endif()
  endforeach()
  add_executable(${name} ${_srcs})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${OVELLE_TEST_DIR})
  target_link_libraries(${name} PRIVATE ${T_LIBS} ovelle_desktop_testkit GTest::gtest)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "OVELLE_TEST_PROGRAM_FOLDER=${OVELLE_BIN_DIR};LC_ALL=;LC_TIME=C.UTF-8"
    TIMEOUT 600)
endfunction()

# ovelle_area_library(<name> [LIBS ...]): a static library of every src/*.cpp
# of the calling folder, with include/ as its public headers.
function(ovelle_area_library name)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  if(NOT _srcs)
    return()  # an area that has no code yet
  endif()
  add_library(${name} STATIC ${_srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_link_libraries(${name} PUBLIC ${A_LIBS})
endfunction()

# ovelle_attach_version_blocks(): gives every program and shared library of
# the build its version block (see cmake/VersionBlock.c.in), made from the
# project's version. Called once, after every area is added.
function(ovelle_attach_version_blocks)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/VersionBlock.c.in
                 ${CMAKE_BINARY_DIR}/generated/VersionBlock.c @ONLY)
  add_library(ovelle_version_app OBJECT ${CMAKE_BINARY_DIR}/generated/VersionBlock.c)
  target_compile_definitions(ovelle_version_app PRIVATE OVELLE_VERSION_FILE_TYPE=1)
  add_library(ovelle_version_lib OBJECT ${CMAKE_BINARY_DIR}/generated/VersionBlock.c)
  target_compile_definitions(ovelle_version_lib PRIVATE OVELLE_VERSION_FILE_TYPE=2)
  set(_dirs ${CMAKE_SOURCE_DIR})
  while(_dirs)
    list(POP_FRONT _dirs _dir)
    get_property(_subdirs DIRECTORY ${_dir} PROPERTY SUBDIRECTORIES)
    list(APPEND _dirs ${_subdirs})
    get_property(_targets DIRECTORY ${_dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(_target ${_targets})
      get_target_property(_type ${_target} TYPE)
      if(_type STREQUAL "EXECUTABLE")
        target_sources(${_target} PRIVATE $<TARGET_OBJECTS:ovelle_version_app>)
      elseif(_type STREQUAL "SHARED_LIBRARY" OR _type STREQUAL "MODULE_LIBRARY")
        target_sources(${_target} PRIVATE $<TARGET_OBJECTS:ovelle_version_lib>)
      endif()
    endforeach()
  endwhile()
endfunction()

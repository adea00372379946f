# Shared helpers of the build.

# The media paths (the media layer, the picture codecs and their tests) are
# built a second time with AddressSanitizer and UndefinedBehaviorSanitizer,
# as twins named <target>_sanitized that the test run runs beside the plain
# ones: a read or write past a buffer, a use after free or undefined
# behaviour there stops the test with its report. The twins take the plain
# build of every other library.
option(OVELLE_SANITIZED_MEDIA "Build and test the media paths once more under ASan and UBSan" ON)
set(OVELLE_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)

# The libraries of a sanitized twin: each that has a twin of its own is
# replaced by it.
function(_ovelle_sanitized_libs out)
  set(_libs)
  foreach(_lib ${ARGN})
    if(TARGET ${_lib}_sanitized)
      list(APPEND _libs ${_lib}_sanitized)
    else()
      list(APPEND _libs ${_lib})
    endif()
  endforeach()
  set(${out} ${_libs} PARENT_SCOPE)
endfunction()

# _ovelle_register_test(<program> <shards> <environment>): ctest runs the
# program as one test, or with shards > 1 as n tests (<program>_1of<n> ...),
# each with its share of the program's tests.
function(_ovelle_register_test program shards env)
  if(NOT shards OR shards LESS 2)
    add_test(NAME ${program} COMMAND ${program})
    set_tests_properties(${program} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 900)
    return()
  endif()
  math(EXPR _last "${shards} - 1")
  foreach(_index RANGE ${_last})
    math(EXPR _number "${_index} + 1")
    set(_test ${program}_${_number}of${shards})
    add_test(NAME ${_test} COMMAND ${program})
    set_tests_properties(${_test} PROPERTIES
      ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${_index}" TIMEOUT 900)
  endforeach()
endfunction()

# ovelle_add_tests(<name> [SANITIZED] [SHARDS <n>] LIBS <libs...>): one test
# program per area, made of every tests/*.cpp beside the calling
# CMakeLists.txt, run by ctest with a private HOME (see platform/testkit).
# SANITIZED adds its sanitized twin <name>_sanitized. With SHARDS, ctest runs
# the program as n tests, so that a long program runs on several cores and
# none of its runs outlasts the time a test may take on a busy machine.
function(ovelle_add_tests name)
  cmake_parse_arguments(T "SANITIZED" "SHARDS" "LIBS" ${ARGN})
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
  _ovelle_register_test(${name} "${T_SHARDS}" "${_env}")
  if(T_SANITIZED AND OVELLE_SANITIZED_MEDIA)
    _ovelle_sanitized_libs(_libs ${T_LIBS})
    add_executable(${name}_sanitized ${_srcs})
    set_target_properties(${name}_sanitized PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${OVELLE_TEST_DIR})
    target_link_libraries(${name}_sanitized PRIVATE ${_libs} ovelle_testkit GTest::gtest)
    target_include_directories(${name}_sanitized PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    target_compile_options(${name}_sanitized PRIVATE ${OVELLE_SANITIZER_FLAGS})
    target_link_options(${name}_sanitized PRIVATE ${OVELLE_SANITIZER_FLAGS})
    # Leaks are not looked for: the libraries the layer loads stay loaded
    # for the life of the process by design.
    _ovelle_register_test(${name}_sanitized "${T_SHARDS}"
      "${_env};ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:halt_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endif()
endfunction()

# ovelle_add_desktop_tests(<name> [LIBS ...]): a test program of every
# desktop/*.cpp of the calling folder. Its tests put their windows on a
# private X desktop with a window manager (Xvfb with openbox), as a person's
# desktop has, rather than on the headless platform.
# With SHARDS, ctest runs the program as n tests (as ovelle_add_tests does),
# so that no run outlasts the time a test may take.
function(ovelle_add_desktop_tests name)
  cmake_parse_arguments(T "" "SHARDS" "LIBS" ${ARGN})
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
  _ovelle_register_test(${name} "${T_SHARDS}" "OVELLE_TEST_PROGRAM_FOLDER=${OVELLE_BIN_DIR};LC_ALL=;LC_TIME=C.UTF-8")
  # One private desktop at a time: several X servers and window managers
  # starting together on a busy machine have failed to come up in time.
  set(_tests ${name})
  if(T_SHARDS AND T_SHARDS GREATER 1)
    set(_tests)
    foreach(_number RANGE 1 ${T_SHARDS})
      list(APPEND _tests ${name}_${_number}of${T_SHARDS})
    endforeach()
  endif()
  set_tests_properties(${_tests} PROPERTIES RESOURCE_LOCK ovelle_desktop)
endfunction()

# ovelle_area_library(<name> [SANITIZED] [LIBS ...]): a static library of
# every src/*.cpp of the calling folder, with include/ as its public headers.
# SANITIZED adds its sanitized twin <name>_sanitized.
function(ovelle_area_library name)
  cmake_parse_arguments(A "SANITIZED" "" "LIBS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  if(NOT _srcs)
    return()  # an area that has no code yet
  endif()
  add_library(${name} STATIC ${_srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  if(A_SANITIZED AND OVELLE_SANITIZED_MEDIA)
    _ovelle_sanitized_libs(_libs ${A_LIBS})
    add_library(${name}_sanitized STATIC ${_srcs})
    target_include_directories(${name}_sanitized PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(${name}_sanitized PUBLIC ${_libs})
    target_compile_options(${name}_sanitized PRIVATE ${OVELLE_SANITIZER_FLAGS})
  endif()
endfunction()

# The library and its sanitized twin, when there is one (for settings
# made on both).
function(ovelle_library_and_twin out name)
  set(_targets)
  foreach(_target ${name} ${name}_sanitized)
    if(TARGET ${_target})
      list(APPEND _targets ${_target})
    endif()
  endforeach()
  set(${out} ${_targets} PARENT_SCOPE)
endfunction()

# Every target the build defines, in every folder.
function(_ovelle_all_targets out)
  set(_all)
  set(_dirs ${CMAKE_SOURCE_DIR})
  while(_dirs)
    list(POP_FRONT _dirs _dir)
    get_property(_subdirs DIRECTORY ${_dir} PROPERTY SUBDIRECTORIES)
    list(APPEND _dirs ${_subdirs})
    get_property(_targets DIRECTORY ${_dir} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND _all ${_targets})
  endwhile()
  set(${out} ${_all} PARENT_SCOPE)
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
  _ovelle_all_targets(_targets)
  foreach(_target ${_targets})
    get_target_property(_type ${_target} TYPE)
    if(_type STREQUAL "EXECUTABLE")
      target_sources(${_target} PRIVATE $<TARGET_OBJECTS:ovelle_version_app>)
    elseif(_type STREQUAL "SHARED_LIBRARY" OR _type STREQUAL "MODULE_LIBRARY")
      target_sources(${_target} PRIVATE $<TARGET_OBJECTS:ovelle_version_lib>)
    endif()
  endforeach()
endfunction()

# ovelle_program_folder_target(): the target `ovelle_program` builds what the
# program folder holds (every program and library that lands in it and every
# data target of the default build) and nothing else: no test program, bench
# or build tool. The run command builds it; called once, after every area is
# added.
function(ovelle_program_folder_target)
  set(_parts)
  _ovelle_all_targets(_targets)
  foreach(_target ${_targets})
    get_target_property(_type ${_target} TYPE)
    get_target_property(_excluded ${_target} EXCLUDE_FROM_ALL)
    if(_excluded)
      continue()
    endif()
    if(_type STREQUAL "EXECUTABLE")
      get_target_property(_out ${_target} RUNTIME_OUTPUT_DIRECTORY)
    elseif(_type STREQUAL "SHARED_LIBRARY" OR _type STREQUAL "MODULE_LIBRARY")
      get_target_property(_out ${_target} LIBRARY_OUTPUT_DIRECTORY)
    elseif(_type STREQUAL "UTILITY")
      set(_out ${OVELLE_BIN_DIR})  # a data target of the default build
    else()
      continue()
    endif()
    if(NOT _out OR _out STREQUAL OVELLE_BIN_DIR)
      list(APPEND _parts ${_target})
    endif()
  endforeach()
  add_custom_target(ovelle_program)
  add_dependencies(ovelle_program ${_parts})
endfunction()

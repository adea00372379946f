# Shared helpers of the build.

# ovelle_add_tests(<name> LIBS <libs...>): one test program per area, made of
# every tests/*.cpp beside the calling CMakeLists.txt, run by ctest with a
# private HOME (see platform/testkit).
function(ovelle_add_tests name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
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
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;OVELLE_TEST_PROGRAM_FOLDER=${OVELLE_BIN_DIR};LC_ALL=;LC_TIME=C.UTF-8"
    TIMEOUT 900)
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

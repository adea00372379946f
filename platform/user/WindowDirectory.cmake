# The peer program of the window directory's two-process tests, built beside
# the test programs. Include this after ovelle_add_tests(user_tests ...).
add_executable(window_directory_child
  ${CMAKE_CURRENT_LIST_DIR}/tests/child/WindowDirectoryChild.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/WindowDirectory.cpp)
target_include_directories(window_directory_child PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/src ${CMAKE_CURRENT_LIST_DIR}/include ${CMAKE_CURRENT_LIST_DIR}/../gdi/include)
target_link_libraries(window_directory_child PRIVATE platform_kernel Threads::Threads)
set_target_properties(window_directory_child PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${OVELLE_TEST_DIR})
if(TARGET user_tests)
  add_dependencies(user_tests window_directory_child)
endif()

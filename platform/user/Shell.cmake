# Sound plays through the sound library, libovelle_sound.so in the program
# folder over Qt Multimedia, which the layer loads when the first sound
# starts; the rest of the shell calls (clipboard, drag and drop, dialogs,
# tray icon) need only Qt Widgets.
if(TARGET platform_user)
  find_package(Qt6 REQUIRED COMPONENTS Multimedia)
  add_library(ovelle_sound SHARED sound/SoundLibrary.cpp)
  set_target_properties(ovelle_sound PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(ovelle_sound PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_link_libraries(ovelle_sound PRIVATE Qt6::Multimedia)
  target_link_options(ovelle_sound PRIVATE -Wl,--no-undefined)
  # Whatever carries the layer finds the library beside it once built.
  add_dependencies(platform_user ovelle_sound)
  # The file manager shows a file's properties when asked over the session bus.
  find_package(Qt6 REQUIRED COMPONENTS DBus)
  target_link_libraries(platform_user PRIVATE Qt6::DBus)
  if(TARGET user_tests)
    target_link_libraries(user_tests PRIVATE Qt6::DBus)  # a file manager of the tests' own
  endif()
endif()

# Sound plays through Qt Multimedia; the rest of the shell calls (clipboard,
# drag and drop, dialogs, tray icon) need only Qt Widgets.
if(TARGET platform_user)
  find_package(Qt6 REQUIRED COMPONENTS Multimedia)
  target_link_libraries(platform_user PUBLIC Qt6::Multimedia)
  # The file manager shows a file's properties when asked over the session bus.
  find_package(Qt6 REQUIRED COMPONENTS DBus)
  target_link_libraries(platform_user PRIVATE Qt6::DBus)
  if(TARGET user_tests)
    target_link_libraries(user_tests PRIVATE Qt6::DBus)  # a file manager of the tests' own
  endif()
endif()

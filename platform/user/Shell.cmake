# Sound plays through Qt Multimedia; the rest of the shell calls (clipboard,
# drag and drop, dialogs, tray icon) need only Qt Widgets.
if(TARGET platform_user)
  find_package(Qt6 REQUIRED COMPONENTS Multimedia)
  target_link_libraries(platform_user PUBLIC Qt6::Multimedia)
endif()

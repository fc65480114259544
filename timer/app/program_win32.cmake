# The Windows program's icon and manifest, compiled into the .exe.
set(YT_ICON ${PROJECT_SOURCE_DIR}/resources/icon/yudetama-timer.ico)
set(YT_MANIFEST ${CMAKE_CURRENT_SOURCE_DIR}/yudetama-timer.manifest)
configure_file(yudetama-timer.rc.in ${CMAKE_CURRENT_BINARY_DIR}/yudetama-timer.rc @ONLY)
target_sources(yudetama-timer PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/yudetama-timer.rc)
set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/yudetama-timer.rc APPEND PROPERTY
             OBJECT_DEPENDS ${YT_ICON} ${YT_MANIFEST})
install(TARGETS yudetama-timer RUNTIME DESTINATION .)

# The Linux program: its own folder with the alarm beside it, the command in
# bin, the desktop entry, AppStream entry and icons.
include(GNUInstallDirs)

# The program keeps its own folder (/usr/lib/yudetama-timer in the package);
# the command in bin links to it.
set(YT_PROGRAM_DIR lib/yudetama-timer)
install(TARGETS yudetama-timer RUNTIME DESTINATION ${YT_PROGRAM_DIR})
# The alarm sound a first start takes lies beside the program, in the build
# tree as after an install.
set(YT_ALARM ${PROJECT_SOURCE_DIR}/resources/sounds/yudetama-alarm.wav)
set(YT_ALARM_BESIDE ${CMAKE_CURRENT_BINARY_DIR}/sounds/yudetama-alarm.wav)
add_custom_command(OUTPUT ${YT_ALARM_BESIDE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/sounds
  COMMAND ${CMAKE_COMMAND} -E copy ${YT_ALARM} ${YT_ALARM_BESIDE}
  DEPENDS ${YT_ALARM} VERBATIM)
add_custom_target(yudetama-alarm ALL DEPENDS ${YT_ALARM_BESIDE})
add_dependencies(yudetama-timer yudetama-alarm)
install(FILES ${YT_ALARM} DESTINATION ${YT_PROGRAM_DIR}/sounds)
install(CODE "
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(CREATE_LINK \"../${YT_PROGRAM_DIR}/yudetama-timer\"
       \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/yudetama-timer\" SYMBOLIC)")
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/yudetama-timer.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/com.example.YudetamaTimer.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The icon theme's sizes (drawn by resources/icon/make_icon.py) and the SVG.
install(FILES ${PROJECT_SOURCE_DIR}/resources/icon/yudetama.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME yudetama-timer.svg)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icon/png/yudetama-timer-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME yudetama-timer.png)
endforeach()

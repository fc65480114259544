# The Debian package of the desktop program (scripts/package-linux):
# cpack -G DEB in a build configured with CMAKE_INSTALL_PREFIX=/usr.
set(YT_DEBIAN ${PROJECT_SOURCE_DIR}/resources/debian)
set(YT_DOC share/doc/yudetama-timer)

# Debian's documentation: the copyright, and the changelog and manual page
# compressed as its policy asks (gzip -9, no name or time inside).
set(YT_DEB_GZ ${CMAKE_BINARY_DIR}/debian)
add_custom_command(
  OUTPUT ${YT_DEB_GZ}/changelog.Debian.gz ${YT_DEB_GZ}/yudetama-timer.1.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${YT_DEB_GZ}
  COMMAND sh -c "gzip -9nc \"$1\" >\"$2\" && gzip -9nc \"$3\" >\"$4\"" sh
          ${YT_DEBIAN}/changelog ${YT_DEB_GZ}/changelog.Debian.gz
          ${YT_DEBIAN}/yudetama-timer.1 ${YT_DEB_GZ}/yudetama-timer.1.gz
  DEPENDS ${YT_DEBIAN}/changelog ${YT_DEBIAN}/yudetama-timer.1 VERBATIM)
add_custom_target(yudetama-debian-docs ALL
  DEPENDS ${YT_DEB_GZ}/changelog.Debian.gz ${YT_DEB_GZ}/yudetama-timer.1.gz)
install(FILES ${YT_DEBIAN}/copyright ${YT_DEB_GZ}/changelog.Debian.gz DESTINATION ${YT_DOC})
install(FILES ${YT_DEB_GZ}/yudetama-timer.1.gz DESTINATION share/man/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME yudetama-timer)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Yudetama Timer developers <yudetama@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Japanese wake-up alarm, sleep timer and power-off countdown")
# CPack puts the summary first and indents these lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Yudetama Timer watches the clock while its window is minimised and, at the
time you set, plays an alarm and greets you by name, or powers the computer
off at a clock time or a number of minutes after the start. Before powering
off it can show a countdown from which you can cancel. It also has an
instant-noodle kitchen timer and direct log-off, shut-down and restart
commands. Its user interface is in Japanese.")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.com/yudetama-timer/")
# The libraries from dpkg-shlibdeps; Qt's X11 plugin is loaded, not linked.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# Japanese glyphs; the desktop's bell where a sound file cannot be played.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic, sound-theme-freedesktop")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_SOURCE_DIR}/dist)
include(CPack)

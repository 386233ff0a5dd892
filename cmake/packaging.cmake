# Installs the clock as a desktop program (menu entry, icons, AppStream data) and packs it as a
# .deb with CPack. The program itself is installed by app/CMakeLists.txt.
include(GNUInstallDirs)

set(CLOCK_APP_ID io.github.clock_developers.clock)
set(CLOCK_PACKAGE_VERSION 1.00)

install(FILES ${PROJECT_SOURCE_DIR}/resources/linux/${CLOCK_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The release in it is the project's version.
configure_file(${PROJECT_SOURCE_DIR}/resources/linux/${CLOCK_APP_ID}.metainfo.xml
               ${CLOCK_GENERATED_DIR}/${CLOCK_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CLOCK_GENERATED_DIR}/${CLOCK_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/clockface-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME clock.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME clock)
set(CPACK_PACKAGE_VERSION ${CLOCK_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR "Clock developers")
set(CPACK_PACKAGE_CONTACT "Seed 7e864541 maintainers <maintainers@users.noreply.c-seed-7e864541.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small desktop clock showing the date and time")
set(CPACK_PACKAGE_DESCRIPTION
    "A window with today's date (dd.mm.yy) above the current time (hh:mm:ss), read from the
local system clock ten times a second. Its menu has Exit and About. It ends itself at the
next quarter-minute mark.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The stand-in fonts for the About window's typeface.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-urw-base35)
set(CPACK_STRIP_FILES ON)
include(CPack)

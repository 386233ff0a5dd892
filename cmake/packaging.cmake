# Installs the clock as a desktop program: menu entry, icons, AppStream data and manual page.
# The program itself is installed by platform/qt/CMakeLists.txt; debian/ packs all of it.
include(GNUInstallDirs)

set(CLOCK_APP_ID io.github.clock_developers.clock)
set(CLOCK_PACKAGE_VERSION 1.00)

install(FILES ${PROJECT_SOURCE_DIR}/resources/linux/${CLOCK_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/linux/${CLOCK_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Under the application's id, so that an icon theme's own "clock" cannot stand in for it.
foreach(size 16 32)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/clockface-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${CLOCK_APP_ID}.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/resources/linux/clock.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

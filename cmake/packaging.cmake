# Installs the clock as a desktop program: menu entry, icons, AppStream data and manual page.
# The program itself is installed by app/CMakeLists.txt; debian/ packs all of it.
include(GNUInstallDirs)

set(CLOCK_APP_ID io.github.clock_developers.clock)
set(CLOCK_PACKAGE_VERSION ${CLOCK_VERSION_TEXT})  # as debian/changelog has it

install(FILES ${PROJECT_SOURCE_DIR}/resources/linux/${CLOCK_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The release in it is the project's version.
configure_file(${PROJECT_SOURCE_DIR}/resources/linux/${CLOCK_APP_ID}.metainfo.xml
               ${CLOCK_GENERATED_DIR}/${CLOCK_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CLOCK_GENERATED_DIR}/${CLOCK_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Under the application's id, so that an icon theme's own "clock" cannot stand in for it.
foreach(size 16 32)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/clockface-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${CLOCK_APP_ID}.png)
endforeach()
install(FILES ${CLOCK_GENERATED_DIR}/clock.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

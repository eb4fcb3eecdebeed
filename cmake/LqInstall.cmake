# Installing the program as a Linux desktop program, and its Debian package.
#
#   cmake --install build [--prefix /usr]     the program, its browser module, calculator and
#                                             accessibility reader, menu entry, icons, AppStream
#                                             metainfo, manual page
#   cd build-deb && cpack -G DEB              the .deb (scripts/package.sh builds it)
#
# An installed copy keeps its files in the user's XDG folders; the build folder's copy is a
# portable one (the marker lqplan.portable beside it), which nothing here installs.

set(LQ_APP_ID io.github.lqplan.lqplan)
set(LQ_RESOURCES ${PROJECT_SOURCE_DIR}/resources)

install(TARGETS lqplan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS lqbrowser LIBRARY DESTINATION ${LQ_INSTALL_MODULE_DIR})
install(TARGETS lqplan-calculator lqplan-atspi-reader RUNTIME DESTINATION ${LQ_INSTALL_MODULE_DIR})
install(CODE "set(LQ_ENTRY_SOURCE \"${LQ_RESOURCES}/desktop/${LQ_APP_ID}.desktop\")
set(LQ_ENTRY_BUILT \"${PROJECT_BINARY_DIR}/installed_entry/${LQ_APP_ID}.desktop\")
set(LQ_ENTRY_BINDIR \"${CMAKE_INSTALL_BINDIR}\")")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/LqDesktopEntry.cmake)
install(FILES ${PROJECT_BINARY_DIR}/installed_entry/${LQ_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${LQ_RESOURCES}/desktop/${LQ_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${LQ_RESOURCES}/desktop/icons/${LQ_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${LQ_RESOURCES}/desktop/icons/${size}x${size}/${LQ_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

set(LQ_PACKAGE_MAINTAINER "lqplan developers <lqplan@users.noreply.github.com>"
    CACHE STRING "Maintainer of the Debian package (its control file and change log)")

# The manual page and the package's change log, compressed the same way on every build.
set(LQ_PACKAGE_DIR ${PROJECT_BINARY_DIR}/package)
configure_file(${LQ_RESOURCES}/package/changelog.in ${LQ_PACKAGE_DIR}/changelog @ONLY)
add_custom_command(OUTPUT ${LQ_PACKAGE_DIR}/lqplan.1.gz ${LQ_PACKAGE_DIR}/zh_CN/lqplan.1.gz
                          ${LQ_PACKAGE_DIR}/changelog.gz
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${LQ_PACKAGE_DIR}/zh_CN
                   COMMAND gzip -9nc ${LQ_RESOURCES}/package/lqplan.1 > ${LQ_PACKAGE_DIR}/lqplan.1.gz
                   COMMAND gzip -9nc ${LQ_RESOURCES}/package/lqplan.zh_CN.1 > ${LQ_PACKAGE_DIR}/zh_CN/lqplan.1.gz
                   COMMAND gzip -9nc ${LQ_PACKAGE_DIR}/changelog > ${LQ_PACKAGE_DIR}/changelog.gz
                   DEPENDS ${LQ_RESOURCES}/package/lqplan.1 ${LQ_RESOURCES}/package/lqplan.zh_CN.1
                           ${LQ_PACKAGE_DIR}/changelog VERBATIM)
add_custom_target(lqplan_docs ALL DEPENDS ${LQ_PACKAGE_DIR}/lqplan.1.gz ${LQ_PACKAGE_DIR}/zh_CN/lqplan.1.gz
                                          ${LQ_PACKAGE_DIR}/changelog.gz)
install(FILES ${LQ_PACKAGE_DIR}/lqplan.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The Chinese manual page, which man shows under a Chinese locale.
install(FILES ${LQ_PACKAGE_DIR}/zh_CN/lqplan.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/zh_CN/man1)
# The user guide, which F1 opens.
install(FILES ${LQ_RESOURCES}/package/copyright ${LQ_PACKAGE_DIR}/changelog.gz
              ${LQ_RESOURCES}/package/user-guide.html DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package. Its dependencies on libraries come from dpkg-shlibdeps; what the
# program needs besides them at run time is named here.
set(CPACK_PACKAGE_NAME lqplan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "lqplan developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "plans for the five-digit lottery game from formulas over past draws")
set(CPACK_PACKAGE_DESCRIPTION
    "lqplan keeps the list of past draws of the five-digit lottery game,
fetches new draws from two chart web sites, computes prediction plans
of 45 kinds from formulas over earlier draws, searches a formula
library for the best formulas, gathers plan texts for messenger chats,
and offers number-filtering tools and a bet calculator page.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LQ_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The X11 platform plugin shows the windows; the rest make them readable and audible, and
# wl-clipboard gives the Wayland clipboard back after a group send in KWin's session.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-noto-cjk | fonts-wqy-microhei, qt6-translations-l10n, gstreamer1.0-plugins-base, wl-clipboard")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnome-calculator | kcalc | galculator | x11-apps")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
if(LQ_UPDATE_CHECK)
  message(STATUS "lqplan: the update check is on; a package for a package manager is built with -DLQ_UPDATE_CHECK=OFF "
                 "(scripts/package.sh does)")
endif()
include(CPack)

# The program's face on a Linux desktop: the help page next to the executable and what
# `cmake --install` puts where a desktop looks for it. The icon renderings come from AppIcon.cmake.
include(GNUInstallDirs)

# help.html beside the executable of the build, where the help command looks first.
configure_file(${CMAKE_SOURCE_DIR}/data/help.html ${CMAKE_BINARY_DIR}/app/help.html COPYONLY)

install(TARGETS linetta linetta-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/help.html DESTINATION ${CMAKE_INSTALL_DATADIR}/linetta)
install(FILES data/linetta.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/linetta-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME linetta.xml)
# The thumbnailer names the tool by its installed path (the prefix given to `cmake --install`):
# a sandboxed file manager runs it without the user's PATH.
install(CODE "
  set(LINETTA_CLI \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/linetta-cli\")
  configure_file(\"${CMAKE_SOURCE_DIR}/data/linetta.thumbnailer.in\"
                 \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/thumbnailers/linetta.thumbnailer\" @ONLY)
")
configure_file(data/org.linetta.Linetta.metainfo.xml.in ${CMAKE_BINARY_DIR}/org.linetta.Linetta.metainfo.xml
               @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/org.linetta.Linetta.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(page linetta linetta-cli)
  configure_file(data/${page}.1.in ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/man/${page}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/linetta)
install(FILES ${LINETTA_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size IN LISTS LINETTA_ICON_SIZES)
  install(FILES ${CMAKE_BINARY_DIR}/icons/linetta-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME linetta.png)
endforeach()

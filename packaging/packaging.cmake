# Installation, desktop integration and the Debian package.
include(GNUInstallDirs)

set(NIMBRA_APP_ID io.github.nimbra.Nimbra)
set(NIMBRA_ICON_SVG ${CMAKE_SOURCE_DIR}/assets/icon_frame0.svg)

install(TARGETS nimbra RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(UNIX AND NOT APPLE)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/${NIMBRA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/${NIMBRA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${NIMBRA_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          RENAME ${NIMBRA_APP_ID}.svg)

  # PNG icons drawn from the same vectors at build time.
  add_executable(nimbra_rendericon ${CMAKE_SOURCE_DIR}/packaging/rendericon.cpp)
  target_link_libraries(nimbra_rendericon PRIVATE Qt6::Gui Qt6::Svg)
  set(icon_outputs)
  foreach(size 16 32 48 64 128 256)
    set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/${NIMBRA_APP_ID}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
      COMMAND nimbra_rendericon ${NIMBRA_ICON_SVG} ${png} ${size}
      DEPENDS nimbra_rendericon ${NIMBRA_ICON_SVG} VERBATIM)
    list(APPEND icon_outputs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(nimbra_icons ALL DEPENDS ${icon_outputs})
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME nimbra)
set(CPACK_PACKAGE_VENDOR "Nimbra")
set(CPACK_PACKAGE_VERSION "1.00")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "What climate is made of: activities for primary school (Italian)")
set(CPACK_PACKAGE_CONTACT "La squadra di Nimbra <nimbra@example.org>")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION "Nimbra teaches children what climate is made of, with three activities in
Italian: travelling, climate factors and the ingredients of climate.")
set(CPACK_GENERATOR DEB)
include(CPack)

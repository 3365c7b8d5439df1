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

  # Debian's documentation, from the source package's debian/: a machine-readable copyright
  # file (which also stands for the licence text: the GPL itself is in
  # /usr/share/common-licenses), the changelog under the name Debian gives a packaged
  # program's, and the manual pages, compressed as policy asks (gzip -9n: no name or time
  # stamp inside, so every build gives the same bytes). Section 6, with the other games and
  # educational toys.
  find_program(NIMBRA_GZIP gzip REQUIRED)
  set(doc_outputs)
  foreach(pair "debian/changelog:doc/changelog.Debian" "packaging/man/nimbra.6:man/man6/nimbra.6"
               "packaging/man/it/nimbra.6:man/it/man6/nimbra.6")
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 source)
    list(GET pair 1 target)
    set(copy ${CMAKE_BINARY_DIR}/packaging/${target})
    get_filename_component(dir ${copy} DIRECTORY)
    add_custom_command(OUTPUT ${copy}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/${source} ${copy}
      COMMAND ${NIMBRA_GZIP} -9nf ${copy}
      DEPENDS ${CMAKE_SOURCE_DIR}/${source} VERBATIM)
    list(APPEND doc_outputs ${copy}.gz)
  endforeach()
  add_custom_target(nimbra_docs ALL DEPENDS ${doc_outputs})
  install(FILES ${CMAKE_SOURCE_DIR}/debian/copyright ${CMAKE_BINARY_DIR}/packaging/doc/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # What lintian is told to accept in the package, and why (the file says).
  install(FILES ${CMAKE_SOURCE_DIR}/debian/nimbra.lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME nimbra)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/man/man6/nimbra.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/man/it/man6/nimbra.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/it/man6)
endif()

set(CPACK_PACKAGE_NAME nimbra)
set(CPACK_PACKAGE_VENDOR "Nimbra")
set(CPACK_PACKAGE_VERSION "1.00")
# The same revision as debian/changelog: the two ways give one package.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "What climate is made of: activities for primary school (Italian)")
set(CPACK_PACKAGE_CONTACT "La squadra di Nimbra <nimbra@example.org>")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# "Leggi ad alta voce" speaks through speech-dispatcher; espeak-ng brings an Italian voice, so a
# default install speaks. Without them the program runs as before and says there is no voice.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "speech-dispatcher, speech-dispatcher-espeak-ng | speech-dispatcher-pico")
set(CPACK_PACKAGE_DESCRIPTION "Three activities in Italian teach primary-school children what climate is
made of: travelling, climate factors and the ingredients of climate. The child
clicks, double-clicks and drags; each answer is judged at once. A board mode
enlarges every window for classroom whiteboards.")
# No symbols in the package; debugging builds keep theirs in the build tree.
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)

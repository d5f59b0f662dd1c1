# What `cmake --install` puts where, and the Debian package and tarball CPack makes of it.
include(GNUInstallDirs)
# The documents go under the package's own name, as Debian keeps them.
set(CMAKE_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/glyz-tools)

set(glyz_programs GLYZ GLYZOPT UNGLYZ romdump dulp mkfontrom)
foreach(program IN LISTS glyz_programs)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    if(EXISTS ${PROJECT_SOURCE_DIR}/man/${program}.1)
      install(FILES ${PROJECT_SOURCE_DIR}/man/${program}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endif()
  endif()
endforeach()
install(FILES README.md LICENSE mkfontrom-screen.png DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME glyz-tools)
set(CPACK_PACKAGE_VENDOR "The GLYZ tools developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Pack a screen font for a PC video BIOS, grab and checksum option ROMs")
set(CPACK_PACKAGE_DESCRIPTION
    "GLYZ and GLYZOPT pack a font into the stream a video BIOS unpacks, UNGLYZ checks it, mkfontrom makes an option ROM that loads a font at boot, romdump copies the video BIOS ROM out of memory, dulp fixes an option ROM image's checksum byte.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The GLYZ tools developers <glyz-tools@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

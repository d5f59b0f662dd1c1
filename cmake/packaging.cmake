# What `cmake --install` puts where, and the Debian package and tarball CPack makes of it.
include(GNUInstallDirs)
# The documents go under the package's own name, as Debian keeps them.
set(CMAKE_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/glyz-tools)

# Compressed as Debian wants them: best compression, and no name or time stamp in the header,
# so the same source gives the same bytes.
function(glyz_gzip source output)
  add_custom_command(OUTPUT ${output} COMMAND gzip -9n -c ${source} > ${output} DEPENDS ${source} VERBATIM)
endfunction()

# A program is installed with its manual page: every man/<name>.1 whose <name> is a program
# of this build. A new program needs nothing here, only its page.
file(GLOB glyz_man_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.1)
set(glyz_packaged_files)
foreach(page IN LISTS glyz_man_pages)
  get_filename_component(program ${page} NAME_WE)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    glyz_gzip(${page} ${PROJECT_BINARY_DIR}/man/${program}.1.gz)
    install(FILES ${PROJECT_BINARY_DIR}/man/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    list(APPEND glyz_packaged_files ${PROJECT_BINARY_DIR}/man/${program}.1.gz)
  endif()
endforeach()

# A page that serves more than one program (GLYZ.1 for GLYZ and GLYZOPT): the others' pages
# are links to it, as Debian links them.
set(glyz_man_links GLYZOPT:GLYZ)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/man)
foreach(pair IN LISTS glyz_man_links)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 program)
  list(GET pair 1 page)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    file(CREATE_LINK ${page}.1.gz ${PROJECT_BINARY_DIR}/man/${program}.1.gz SYMBOLIC)
    install(FILES ${PROJECT_BINARY_DIR}/man/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()

# The package's changelog (Debian's format; this is a native package) and its copyright file
# in Debian's machine-readable form.
glyz_gzip(${PROJECT_SOURCE_DIR}/cmake/debian/changelog ${PROJECT_BINARY_DIR}/changelog.gz)
list(APPEND glyz_packaged_files ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_target(packaged_files ALL DEPENDS ${glyz_packaged_files})
# The copyright file carries the licence, so LICENSE itself stays out.
install(FILES README.md mkfontrom-screen.png cmake/debian/copyright ${PROJECT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
file(GLOB glyz_docs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
install(FILES ${glyz_docs} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

set(CPACK_PACKAGE_NAME glyz-tools)
set(CPACK_PACKAGE_VENDOR "The GLYZ tools developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pack a screen font for a PC video BIOS, grab and checksum its ROM")
# Lines of at most 80 columns; CPack indents them for the control file.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
              "Tools for a video BIOS developer who puts a packed screen font into the\n"
              "video BIOS of an IBM PC compatible:\n"
              "  - GLYZ packs a font of up to 65520 bytes into the LZ77-type stream\n"
              "    that the video BIOS unpacks; GLYZOPT packs into the same stream as\n"
              "    short as the format allows;\n"
              "  - UNGLYZ unpacks such a stream and checks it on the way;\n"
              "  - romdump copies the video BIOS ROM out of memory into a file;\n"
              "  - dulp fixes the checksum byte of an option ROM image in place;\n"
              "  - mkfontrom makes an option ROM that loads a font at boot;\n"
              "  - vbiosfont finds, shows and replaces the fonts inside a video BIOS\n"
              "    image;\n"
              "  - romchip pads an image to an EPROM's size, splits it into even and\n"
              "    odd halves and reads chip dumps back.\n"
              "The packers speak Russian, in code page 866 or UTF-8.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_PROCESSOR})
# Debian's own name: glyz-tools_1.0.0_amd64.deb.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER
    "The GLYZ tools developers <maintainers@users.noreply.c-seed-7c3ed92c.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

# What `cmake --install` puts in place: the programs (VELMO_PROGRAMS) and the font tool in bin/, the font
# velmo3 ships with in share/velmo/, the manual pages (velmo1-3(6), velmo-font(1) and velmo(7) of
# the host settings) in share/man/, and the README with its pictures, the copyright file and the
# display fonts' licence in share/doc/velmo/.
# The window host's module goes to the library folder's velmo/; it is its own component (and
# package, velmo-window), the rest is velmo's.
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME velmo)

install(TARGETS ${VELMO_PROGRAMS} velmo-font RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Made at build time by velmo-font (tools/CMakeLists.txt).
install(FILES ${CMAKE_BINARY_DIR}/share/velmo.qbf DESTINATION ${CMAKE_INSTALL_DATADIR}/velmo)

# Manual pages are installed compressed, as Debian's policy wants; -n keeps the file the same
# from build to build. Each page's section is its name's last part: velmo1.6 goes to man6/. A
# program's page is in its folder, the others in docs/.
find_program(VELMO_GZIP gzip REQUIRED)
set(VELMO_MANUAL_PAGES docs/velmo.7 docs/velmo-font.1 docs/velmo.3)
foreach(program ${VELMO_PROGRAMS})
  list(APPEND VELMO_MANUAL_PAGES ${program}/${program}.6)
endforeach()
set(VELMO_COMPRESSED_PAGES)
foreach(source ${VELMO_MANUAL_PAGES})
  get_filename_component(page ${source} NAME)
  string(REGEX REPLACE ".*\\." "" section ${page})
  set(compressed ${CMAKE_BINARY_DIR}/share/man/${page}.gz)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${source} ${CMAKE_BINARY_DIR}/share/man/${page}
    COMMAND ${VELMO_GZIP} -9 -n -f ${CMAKE_BINARY_DIR}/share/man/${page}
    DEPENDS ${PROJECT_SOURCE_DIR}/${source}
    COMMENT "Compressing the manual page ${page}"
    VERBATIM)
  list(APPEND VELMO_COMPRESSED_PAGES ${compressed})
  # The operations' page (section 3) is the kit's.
  set(component velmo)
  if(section STREQUAL "3")
    set(component dev)
  endif()
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
endforeach()
add_custom_target(velmo_manual_pages ALL DEPENDS ${VELMO_COMPRESSED_PAGES})

# The README with the pictures and pages it shows (docs/, so that its links hold), the copyright file in
# Debian's format, and the display fonts' licence.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/copyright
              ${PROJECT_SOURCE_DIR}/services/display/LICENSE-Terminus.txt
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velmo)
install(FILES ${PROJECT_SOURCE_DIR}/docs/velmo1.gif ${PROJECT_SOURCE_DIR}/docs/velmo2.gif
              ${PROJECT_SOURCE_DIR}/docs/velmo3.gif ${PROJECT_SOURCE_DIR}/docs/velmo1.png
              ${PROJECT_SOURCE_DIR}/docs/velmo2.png ${PROJECT_SOURCE_DIR}/docs/velmo3.png
              ${PROJECT_SOURCE_DIR}/docs/ARCHITECTURE.md ${PROJECT_SOURCE_DIR}/docs/MEASUREMENTS.md
              ${PROJECT_SOURCE_DIR}/docs/RELIABILITY.md ${PROJECT_SOURCE_DIR}/docs/WRITING.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velmo/docs)

# The window host: the module, found from the programs' folder, and the copyright file its
# package needs of its own.
install(TARGETS velmo-window LIBRARY DESTINATION ${VELMO_WINDOW_MODULE_DIR} COMPONENT window)
install(FILES ${PROJECT_SOURCE_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velmo-window COMPONENT window)

include(${CMAKE_CURRENT_LIST_DIR}/Kit.cmake)

# What `cmake --install` puts in place: the three programs and the font tool in bin/, the font
# velmo3 ships with in share/velmo/, the manual page of the host settings in share/man/man7/, and
# the README and the display fonts' licence in share/doc/velmo/.
include(GNUInstallDirs)

install(TARGETS velmo1 velmo2 velmo3 velmo-font RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Made at build time by velmo-font (tools/CMakeLists.txt).
install(FILES ${CMAKE_BINARY_DIR}/share/velmo.qbf DESTINATION ${CMAKE_INSTALL_DATADIR}/velmo)

# Manual pages are installed compressed, as Debian's policy wants; -n keeps the file the same
# from build to build.
find_program(VELMO_GZIP gzip REQUIRED)
set(VELMO_MANUAL_PAGE ${CMAKE_BINARY_DIR}/share/man/velmo.7.gz)
add_custom_command(
  OUTPUT ${VELMO_MANUAL_PAGE}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/docs/velmo.7 ${CMAKE_BINARY_DIR}/share/man/velmo.7
  COMMAND ${VELMO_GZIP} -9 -n -f ${CMAKE_BINARY_DIR}/share/man/velmo.7
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/velmo.7
  COMMENT "Compressing the manual page velmo.7"
  VERBATIM)
add_custom_target(velmo_manual_page ALL DEPENDS ${VELMO_MANUAL_PAGE})
install(FILES ${VELMO_MANUAL_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man7)

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/services/display/LICENSE-Terminus.txt
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velmo)

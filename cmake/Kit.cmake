# The kit (component dev, package velmo-dev): what a program of your own is built against. The
# headers a program includes (<velmo/velmo.h> and the operations it gathers; nothing of the
# services' inside), the services as one library (libvelmo.a), a CMake package
# (find_package(Velmo), velmo_add_program()), a pkg-config file (velmo.pc), the manual page of the
# operations (velmo(3)) and the example program.
set(VELMO_PUBLIC_HEADERS basic_types.h delay_loop.h files.h graphics.h run_program.h screen.h velmo.h)
list(TRANSFORM VELMO_PUBLIC_HEADERS PREPEND ${PROJECT_SOURCE_DIR}/services/)
install(FILES ${VELMO_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/velmo COMPONENT dev)
install(TARGETS velmo ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)

# Both files find the prefix from where they are installed.
set(VELMO_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Velmo)
file(RELATIVE_PATH VELMO_PREFIX_FROM_CONFIG /prefix/${VELMO_CMAKE_PACKAGE_DIR} /prefix)
file(RELATIVE_PATH VELMO_PREFIX_FROM_PKGCONFIG /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/kit/VelmoConfig.cmake.in ${CMAKE_BINARY_DIR}/kit/VelmoConfig.cmake @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/kit/velmo.pc.in ${CMAKE_BINARY_DIR}/kit/velmo.pc @ONLY)
include(CMakePackageConfigHelpers)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/kit/VelmoConfigVersion.cmake COMPATIBILITY ExactVersion)
install(FILES ${CMAKE_BINARY_DIR}/kit/VelmoConfig.cmake ${CMAKE_BINARY_DIR}/kit/VelmoConfigVersion.cmake
        DESTINATION ${VELMO_CMAKE_PACKAGE_DIR} COMPONENT dev)
install(FILES ${CMAKE_BINARY_DIR}/kit/velmo.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velmo-dev/examples
        COMPONENT dev)
# The guide's links to the README go up from docs/ in the tree; in the kit's folder they go over
# to the programs' package (velmo-window, recommended, brings it).
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/WRITING.md)
file(READ ${PROJECT_SOURCE_DIR}/docs/WRITING.md VELMO_KIT_GUIDE)
string(REPLACE "](../README.md" "](../velmo/README.md" VELMO_KIT_GUIDE "${VELMO_KIT_GUIDE}")
file(WRITE ${CMAKE_BINARY_DIR}/kit/WRITING.md "${VELMO_KIT_GUIDE}")
install(FILES ${PROJECT_SOURCE_DIR}/copyright ${CMAKE_BINARY_DIR}/kit/WRITING.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velmo-dev COMPONENT dev)

# The Debian package, built by CPack (`cpack -G DEB` in the build folder, or tools/test-package):
# velmo_<version>_<arch>.deb with what cmake/Install.cmake installs, under /usr.
if(EMSCRIPTEN)
  return()  # the browser build has its site, not a package
endif()
include(${CMAKE_CURRENT_LIST_DIR}/Install.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Velmo screens maintainers <velmo-screens@example.org>" CACHE STRING
    "The package's maintainer, as Debian's Maintainer field")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "the three Velmo display programs for DOS, on modern machines
The title marquee (velmo1), the wave banner (velmo2) and the window demo (velmo3)
of the Velmo product for DOS, paced and drawn as on a VGA PC, in a window, in a
terminal or headless; with velmo-font, the tool for their bitmap font files,
and the manual page velmo(7) of their settings.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Run-time dependencies: dpkg-shlibdeps (dpkg-dev) works them out from the libraries the
# programs link, with the versions the build needs; without it, the packages are named here.
find_program(VELMO_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VELMO_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(VELMO_RUNTIME_PACKAGES libc6 libstdc++6 libgcc-s1 libpng16-16 libgif7 libsdl2-2.0-0 zlib1g)
  get_target_property(VELMO_WINDOW_LIBRARIES velmo_window LINK_LIBRARIES)
  if("X11::X11" IN_LIST VELMO_WINDOW_LIBRARIES)
    list(APPEND VELMO_RUNTIME_PACKAGES libx11-6)
  endif()
  string(REPLACE ";" ", " CPACK_DEBIAN_PACKAGE_DEPENDS "${VELMO_RUNTIME_PACKAGES}")
endif()

include(CPack)

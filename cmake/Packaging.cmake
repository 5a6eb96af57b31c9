# The Debian packages, built by CPack (`cpack -G DEB` in the build folder, or tools/test-package),
# with what cmake/Install.cmake installs, under /usr: velmo_<version>_<arch>.deb (the programs,
# for the terminal and headless; it recommends the window) and velmo-window_<version>_<arch>.deb
# (the window host's module, with SDL2 and the display libraries it needs), Debian's way with an
# optional part whose libraries a server has no use for.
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

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL velmo window dev)
set(CPACK_DEBIAN_VELMO_PACKAGE_NAME velmo)
set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME velmo-window)
# The module runs inside the programs: it must be of exactly their build.
set(CPACK_DEBIAN_VELMO_PACKAGE_RECOMMENDS "velmo-window (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "velmo (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_WINDOW_DESCRIPTION "the window host of the Velmo display programs
Shows velmo1, velmo2 and velmo3 in a window on the desktop (SDL2, X11 or
Wayland). Without it the programs run in the terminal and headless.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME velmo-dev)
# The kit is the services of exactly this build; its programs find the window module of the same.
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libpng-dev, libncurses-dev, pkg-config")
set(CPACK_DEBIAN_DEV_PACKAGE_RECOMMENDS "velmo-window (= ${PROJECT_VERSION}), cmake")
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_DESCRIPTION "the kit for writing a program on the Velmo screen services
The headers, the services as a static library, a CMake package
(find_package(Velmo), velmo_add_program) and a pkg-config file (velmo), with
the manual page velmo(3) of the operations and an example program. A program
built with it runs headless, in the terminal and, with velmo-window, in a
window, with the hosts' settings, snapshots and recordings.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Run-time dependencies: dpkg-shlibdeps (dpkg-dev) works them out from the libraries the
# programs link, with the versions the build needs; without it, the packages are named here.
find_program(VELMO_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VELMO_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(VELMO_RUNTIME_PACKAGES libc6 libstdc++6 libgcc-s1 libpng16-16 libtinfo6 zlib1g)
  string(REPLACE ";" ", " CPACK_DEBIAN_VELMO_PACKAGE_DEPENDS "${VELMO_RUNTIME_PACKAGES}")
  set(VELMO_WINDOW_PACKAGES libsdl2-2.0-0)
  get_target_property(VELMO_WINDOW_LIBRARIES velmo_window LINK_LIBRARIES)
  if("X11::X11" IN_LIST VELMO_WINDOW_LIBRARIES)
    list(APPEND VELMO_WINDOW_PACKAGES libx11-6)
  endif()
  string(REPLACE ";" ", " VELMO_WINDOW_PACKAGES "${VELMO_WINDOW_PACKAGES}")
  string(APPEND CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS ", ${VELMO_WINDOW_PACKAGES}")
endif()

include(CPack)

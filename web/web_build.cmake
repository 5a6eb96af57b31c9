# Compiler settings of the browser build, for every target: shared memory for the program's
# worker thread, and C++ exceptions, which carry every program ending. JavaScript-based
# exceptions: Debian's emscripten ships its libc++ prebuilt only for those, so a std::bad_alloc
# thrown inside libc++ is caught as the "Out of memory" ending (-fwasm-exceptions would link the
# same libc++ and lose that catch).
add_compile_options(-pthread -fexceptions)
add_link_options(-pthread -fexceptions)
# Debian's emscripten finds the node modules of its optimising link steps (acorn) only there.
if(EXISTS /usr/share/nodejs)
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
endif()

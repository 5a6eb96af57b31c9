# Compiler settings of the browser build, for every target. Two kinds: with threads (the program
# in a worker thread sharing memory with the page; needs a cross-origin isolated page) and
# without (VELMO_WEB_THREADS=OFF: the program on the page's thread, suspended by ASYNCIFY
# whenever it sleeps, for hosting that cannot send the isolation headers).
option(VELMO_WEB_THREADS "Run the program in a worker thread (else on the page's thread, ASYNCIFY)" ON)
# C++ exceptions carry every program ending. JavaScript-based ones: Debian's emscripten ships its
# libc++ prebuilt only for those, so a std::bad_alloc thrown inside libc++ is caught as the "Out
# of memory" ending (-fwasm-exceptions would link the same libc++ and lose that catch).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
if(VELMO_WEB_THREADS)
  add_compile_options(-pthread)
  add_link_options(-pthread)
endif()
# Debian's emscripten finds the node modules of its optimising link steps (acorn) only there.
if(EXISTS /usr/share/nodejs)
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
endif()

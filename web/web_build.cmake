# Compiler settings of the browser build, for every target. Two kinds: with threads (the program
# in a worker thread sharing memory with the page; needs a cross-origin isolated page) and
# without (VELMO_WEB_THREADS=OFF: the program on the page's thread, suspended by ASYNCIFY
# whenever it sleeps, for hosting that cannot send the isolation headers).
option(VELMO_WEB_THREADS "Run the program in a worker thread (else on the page's thread, ASYNCIFY)" ON)
# C++ exceptions carry every program ending. JavaScript-based ones: Debian's emscripten ships its
# libc++ prebuilt only for those, so a std::bad_alloc thrown inside libc++ is caught as the "Out
# of memory" ending (-fwasm-exceptions would link the same libc++ and lose that catch).
# (With threads, its libc++abi for -fwasm-exceptions also keeps the landing pads' context per
# thread where the compiler's code does not, so no throw is ever caught.)
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Optimised across files at the link: with these exceptions a call that may throw, made where
# something must be cleaned up, goes out through a JavaScript wrapper (`invoke_`), and inlining
# leaves that only where a real call remains. velmo1's delay loop made 40,000 such calls a
# second and velmo2's dots 13,000; now none.
add_compile_options(-flto)
add_link_options(-flto)
if(VELMO_WEB_THREADS)
  add_compile_options(-pthread)
  add_link_options(-pthread)
endif()
# Debian's emscripten finds the node modules of its optimising link steps (acorn) only there.
if(EXISTS /usr/share/nodejs)
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
endif()

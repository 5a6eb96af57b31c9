// The build without threads runs main() under ASYNCIFY: its first sleep returns control to the
// browser, and emscripten does not end the runtime when main later really returns. This wrapper
// (linked with --wrap=__main_argc_argv, the symbol of an `int main(int, char**)`) ends it with
// main's status, so that the page learns how the program ended.
#include <cstdlib>

extern "C" int __real___main_argc_argv(int argc, char** argv);

extern "C" int __wrap___main_argc_argv(int argc, char** argv) { std::exit(__real___main_argc_argv(argc, argv)); }

// The build without threads runs main() under ASYNCIFY: its first sleep returns control to the
// browser, and emscripten does not end the runtime when main later really returns. This wrapper
// (linked with --wrap=__original_main, the symbol of an `int main()`) ends it with main's status,
// so that the page learns how the program ended.
#include <cstdlib>

extern "C" int __real___original_main();

extern "C" int __wrap___original_main() { std::exit(__real___original_main()); }

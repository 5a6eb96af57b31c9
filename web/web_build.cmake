# Compiler settings of the browser build, for every target: shared memory for the program's
# worker thread, and C++ exceptions, which carry every program ending.
add_compile_options(-pthread -fexceptions)
add_link_options(-pthread -fexceptions)

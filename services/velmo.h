// Everything a program on the screen services includes: the operations (modes, text, keyboard,
// clock, drawing, pages, files, the delay loop) and the program's entry.
#pragma once

#include "basic_types.h"
#include "delay_loop.h"
#include "files.h"
#include "graphics.h"
#include "run_program.h"
#include "screen.h"

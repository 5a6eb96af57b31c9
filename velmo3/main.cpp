// velmo3: not built yet; ends at once, giving the display back.
#include "hosts/make_host.h"
#include "program.h"
#include "screen.h"

namespace {
void MainRoutine() { velmo::EndProgram(); }
}  // namespace

int main() { return velmo::RunProgram("velmo3", MainRoutine, velmo::MakeHost); }

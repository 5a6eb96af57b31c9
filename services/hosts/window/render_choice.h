// The choice between the two presentation paths. Without a GPU the surface path, and SDL's
// renderer is never made (it would rasterise OpenGL in software and lose several times over);
// with one, by measurement: each presents the frame a few times and the one that cost the
// process less CPU time (a GPU driver's threads included) stays.
#pragma once

#include <memory>

#include "hosts/window/presenter.h"
#include "hosts/window/sdl.h"

namespace velmo {

enum class RenderPath { kMeasure, kSurface, kRenderer };

// A presenter for `window`, showing `frame`; kMeasure measures both. Nullptr when neither path
// can draw into the window.
std::unique_ptr<WindowPresenter> ChoosePresenter(SDL_Window* window, const VisiblePicture& frame, RenderPath path);

}  // namespace velmo

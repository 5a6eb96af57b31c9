// The choice between the two presentation paths, by measurement: each presents the frame a few
// times and the one that cost the process less CPU time (a GPU driver's threads included) stays.
// Without a GPU, SDL's renderer rasterises OpenGL in software and loses several times over.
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

// The next frame is due a frame interval after this one was due, not after it came: pictures
// offered at each 70 Hz refresh (14.3 ms apart) still make a frame at 6 of 7 refreshes, 60 a
// second, where an interval counted from each frame's own time would skip every other refresh
// (35 a second). A frame that comes long after it was due counts from at most three quarters of
// an interval before it, so an idle spell earns no burst of frames.
#include "frame_cadence.h"

#include <algorithm>

namespace velmo {

void FrameCadence::Handed(Clock::time_point now) { next_ = std::max(next_, now - kFrameInterval * 3 / 4) + kFrameInterval; }

}  // namespace velmo

// The services' PNG seam in the browser build, which has no libpng. The page refuses every
// snapshot before the program starts (make_host.cpp), so this is never reached there.
#include "snapshot/png_encoder.h"

#include "errors.h"

namespace velmo {

bool EncodeIndexedPng(std::FILE*, const IndexedImage&, const std::array<Rgb, 16>&) {
  throw SettingError("VELMO_SNAP", "PNG snapshots are not available in the browser");
}

}  // namespace velmo

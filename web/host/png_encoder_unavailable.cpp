// The browser build has no PNG library: an indexed snapshot is refused as a setting error, so
// the run ends with exit status 2 and says why. Text snapshots still work.
#include "snapshot/png_encoder.h"

#include "errors.h"

namespace velmo {

bool EncodeIndexedPng(std::FILE*, const IndexedImage&, const std::array<Rgb, 16>&) {
  throw SettingError("VELMO_SNAP", "PNG snapshots are not available in the browser");
}

}  // namespace velmo

// Frame bookkeeping of a recording: stretching, differences, times on the screen, the file.
#include "recording/gif_recording_file.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "errors.h"
#include "quoting.h"

namespace velmo {
namespace {

constexpr const char* kRecordSetting = "VELMO_RECORD";
// Viewers play delays under two hundredths of a second far slower than asked.
constexpr long kShortestDelayHundredths = 2;
constexpr std::size_t kFramePixels = static_cast<std::size_t>(kFrameWidth) * kFrameHeight;

long Hundredths(GifRecordingFile::Timestamp time) {
  constexpr long long kNanosecondsPerHundredth = 10'000'000;
  return static_cast<long>((time.count() + kNanosecondsPerHundredth / 2) / kNanosecondsPerHundredth);
}

IndexedImage FrameSized() {
  return IndexedImage{kFrameWidth, kFrameHeight, std::vector<std::uint8_t>(kFramePixels, 0)};
}

long Area(const FrameRect& rect) { return static_cast<long>(rect.width) * rect.height; }

// Copies `rect` of `from` into `to`, both frames.
void CopyRect(const IndexedImage& from, const FrameRect& rect, IndexedImage& to) {
  for (int y = rect.top; y < rect.top + rect.height; ++y) {
    const std::ptrdiff_t start = static_cast<std::ptrdiff_t>(y) * kFrameWidth + rect.left;
    std::memcpy(to.pixels.data() + start, from.pixels.data() + start, static_cast<std::size_t>(rect.width));
  }
}

}  // namespace

GifRecordingFile::GifRecordingFile(std::string path) : path_(std::move(path)) {
  try {
    file_.emplace(path_);
    stream_.emplace(*file_);
    // Every picture a frame needs, had before the first is written.
    shown_ = FrameSized();
    beneath_ = FrameSized();
    fresh_ = FrameSized();
    page_.pixels.reserve(kFramePixels);  // more than any mode's page
    for (CompressedFrame* frame : {&held_.frame, &next_, &other_}) {
      frame->patch.pixels.reserve(kFramePixels);
      frame->codes.reserve(GifStream::CodesBound());
    }
  } catch (const FileWriteError& error) {
    Abandon();
    throw SettingError(kRecordSetting, "cannot write " + Quoted(path_) + ": " + error.what());
  } catch (...) {
    Abandon();
    throw;
  }
}

GifRecordingFile::~GifRecordingFile() { Abandon(); }

void GifRecordingFile::Abandon() {
  stream_.reset();
  file_.reset();  // removes the temporary file
}

void GifRecordingFile::Fail(const std::string& reason) {
  Abandon();
  throw SettingError(kRecordSetting, "cannot write " + Quoted(path_) + ": " + reason);
}

template <typename Write>
void GifRecordingFile::Written(Write write) {
  try {
    write();
  } catch (const GifWriteError& error) {
    Fail(error.what());
  } catch (const FileWriteError& error) {
    Fail(error.what());
  } catch (...) {
    Abandon();
    throw;
  }
}

GifRecordingFile::ChangedPageRows GifRecordingFile::ChangedRows(const IndexedImage& page) const {
  if (page.width != page_.width || page.height != page_.height) {
    return ChangedPageRows{0, page.height, FrameRows{0, kFrameHeight}};
  }
  const auto rowBytes = static_cast<std::size_t>(page.width);
  int first = -1;
  int last = -1;
  for (int y = 0; y < page.height; ++y) {
    const std::ptrdiff_t start = static_cast<std::ptrdiff_t>(y) * page.width;
    if (std::memcmp(page.pixels.data() + start, page_.pixels.data() + start, rowBytes) == 0) continue;
    if (first < 0) first = y;
    last = y;
  }
  if (first < 0) return ChangedPageRows{};
  return ChangedPageRows{first, last + 1, FrameRowsOf(page.height, first, last + 1)};
}

// The new frame is painted either over the held one (what changed since it) or, the held one
// taken away, over what that was painted on: a picture that comes and goes over a background
// that stays, like a banner moving across the screen, then paints only where it is now, not
// also where it was. Whichever compresses smaller is taken, the smaller rectangle where that
// clearly tells.
FrameDisposal GifRecordingFile::PlanNext(const FrameView& next, const FrameRect& changed, bool mayRestore) {
  const FrameView kept(shown_);
  if (mayRestore) {
    const FrameRect& held = held_.frame.patch.rect;
    const FrameRows rows{std::min(held.top, next.overRows.first), std::max(held.top + held.height, next.overRows.end)};
    const FrameView under(beneath_);
    // The same picture as beneath the held frame still needs a pixel to be a frame.
    const FrameRect restored = ChangedRect(under, next, rows).value_or(FrameRect{held.left, held.top, 1, 1});
    if (Area(restored) < Area(changed)) {
      MakePatch(under, next, restored, next_.patch);
      stream_->Compress(next_.patch, next_.codes);
      // Half the rectangle or less is taken as it is; closer, both are compressed to tell.
      if (2 * Area(restored) <= Area(changed)) return FrameDisposal::kRestorePrevious;
      MakePatch(kept, next, changed, other_.patch);
      stream_->Compress(other_.patch, other_.codes);
      if (next_.codes.size() < other_.codes.size()) return FrameDisposal::kRestorePrevious;
      std::swap(next_, other_);
      return FrameDisposal::kKeep;
    }
  }
  MakePatch(kept, next, changed, next_.patch);
  stream_->Compress(next_.patch, next_.codes);
  return FrameDisposal::kKeep;
}

bool GifRecordingFile::Record(const IndexedImage& page, const std::array<Rgb, 16>& palette, Timestamp at) {
  if (!stream_) return false;
  const ChangedPageRows rows = started_ ? ChangedRows(page) : ChangedPageRows{0, page.height, FrameRows{0, kFrameHeight}};
  if (rows.frame.Empty()) return false;
  StretchRows(page, rows.frame, fresh_);
  const FrameView next(shown_, fresh_, rows.frame);
  long start = Hundredths(at);
  FrameDisposal disposal = FrameDisposal::kKeep;
  if (started_) {
    const std::optional<FrameRect> changed = ChangedRect(FrameView(shown_), next, rows.frame);
    if (!changed) return false;
    start = HeldEnd(at);
    const bool mayRestore =
        held_.restorable && start - held_.startHundredths <= GifStream::kLongestDelayHundredths;
    disposal = PlanNext(next, *changed, mayRestore);
  } else {
    next_.patch = WholeFrame(fresh_);
    stream_->Compress(next_.patch, next_.codes);
  }
  Written([&] {
    if (started_) {
      WriteHeld(start, disposal);
    } else {
      stream_->Begin(kFrameWidth, kFrameHeight, palette);
    }
  });
  // What the viewer shows now, and what the new frame is painted on.
  if (started_ && disposal == FrameDisposal::kKeep) CopyRect(shown_, held_.frame.patch.rect, beneath_);
  for (int y = rows.frame.first; y < rows.frame.end; ++y) {
    const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(y) * kFrameWidth;
    std::memcpy(shown_.pixels.data() + row, fresh_.pixels.data() + row, kFrameWidth);
  }
  page_.width = page.width;
  page_.height = page.height;
  page_.pixels.resize(page.pixels.size());
  const std::ptrdiff_t from = static_cast<std::ptrdiff_t>(rows.first) * page.width;
  const std::ptrdiff_t to = static_cast<std::ptrdiff_t>(rows.end) * page.width;
  std::copy(page.pixels.begin() + from, page.pixels.begin() + to, page_.pixels.begin() + from);
  std::swap(held_.frame, next_);
  held_.startHundredths = start;
  held_.restorable = started_;
  started_ = true;
  return true;
}

long GifRecordingFile::HeldEnd(Timestamp until) const {
  return std::max(Hundredths(until), held_.startHundredths + kShortestDelayHundredths);
}

void GifRecordingFile::WriteHeld(long endHundredths, FrameDisposal disposal) {
  stream_->PutFrame(held_.frame.patch, held_.frame.codes, static_cast<int>(endHundredths - held_.startHundredths),
                    disposal);
}

void GifRecordingFile::Finish(Timestamp at) {
  if (!stream_) return;
  if (!started_) {
    // Nothing was ever shown; a GIF needs a frame, so it holds the blank screen.
    const IndexedImage blank{kFrameWidth, kFrameHeight, std::vector<std::uint8_t>(kFramePixels, 0)};
    Record(blank, kStandardPalette, at);
  }
  if (!stream_) return;
  Written([&] {
    WriteHeld(HeldEnd(at), FrameDisposal::kKeep);
    stream_->Close();
    stream_.reset();
    file_->Commit();
  });
  file_.reset();
}

}  // namespace velmo

// tools/make_pictures runs without a display and makes, for each program, a PNG snapshot and a
// GIF that reads back and ends on that snapshot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "recording/frame_canvas.h"
#include "recording_gif_reader.h"
#include "snapshot_in_frame.h"
#include "test_support.h"

namespace velmo {
namespace {

TEST(MakePictures, RunsWithoutADisplayAndEachGifEndsOnItsPng) {
  const std::string folder = testing::MakeTempDirectory("pictures");
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY VELMO_BIN_DIR='" + std::string(VELMO_BIN_DIR) +
                              "' '" + VELMO_SOURCE_DIR + "/tools/make_pictures' '" + folder + "' >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  for (const char* program : {"velmo1", "velmo2", "velmo3"}) {
    SCOPED_TRACE(program);
    const std::string base = folder + "/" + program;
    const IndexedImage screen = testing::ReadIndexedPng(base + ".png");
    const testing::GifRead gif = testing::ReadGif(base + ".gif");
    ASSERT_TRUE(gif.ok);
    ASSERT_GE(gif.frames.size(), 10U) << "an animation";
    EXPECT_TRUE(gif.loopsForever);
    EXPECT_EQ(testing::SnapshotMismatch(testing::ComposeFrames(gif, gif.frames.size() - 1), screen), "");
  }
}

}  // namespace
}  // namespace velmo

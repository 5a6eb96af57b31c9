// Whether the window may try a GPU: device nodes in a made-up /dev, the setting that asks for
// software OpenGL, and the names the software rasterisers give themselves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hosts/window/graphics_device.h"
#include "test_support.h"

namespace velmo {
namespace {

// Each case builds a small device tree in a fresh temporary folder, asks GraphicsDeviceFound about
// it together with a software setting, and compares the answer. The rasteriser names are checked
// apart from that, as plain strings with no files involved.
struct DeviceCase {
  const char* name;
  std::vector<std::string> nodes;  // files made under the folder
  // Null stands for a setting that is not there; "" and "0" are set but still leave the device
  // found.
  const char* alwaysSoftware;
  bool found;
};

void PrintTo(const DeviceCase& testCase, std::ostream* out) { *out << testCase.name; }

class GraphicsDevice : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(GraphicsDevice, IsFoundByItsNodeUnlessSoftwareIsAskedFor) {
  const DeviceCase& c = GetParam();
  const std::string folder = testing::MakeTempDirectory(std::string("dev-") + c.name);
  for (const std::string& node : c.nodes) {
    // A node such as dri/by-path/x needs its folders first; for a bare name like nvidiactl the
    // parent is the temporary folder itself, and the call changes nothing.
    std::filesystem::create_directories(std::filesystem::path(folder + "/" + node).parent_path());
    // The temporary stream closes at the end of the statement, so the file exists before the
    // search. It is an ordinary file, so the search must not insist on a real character device.
    std::ofstream(folder + "/" + node).put('\0');
  }
  EXPECT_EQ(GraphicsDeviceFound(folder, c.alwaysSoftware), c.found);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GraphicsDevice,
    ::testing::Values(DeviceCase{"NoNodes", {}, nullptr, false},
                      DeviceCase{"AnEmptyDriFolder", {"dri/by-path/x"}, nullptr, false},
                      DeviceCase{"ARenderNode", {"dri/renderD128"}, nullptr, true},
                      DeviceCase{"ACardNode", {"dri/card0"}, nullptr, true},
                      DeviceCase{"TheNvidiaControlNode", {"nvidiactl"}, nullptr, true},
                      DeviceCase{"OtherNodesOnly", {"null", "dri-not/card0", "nvidia-uvm"}, nullptr, false},
                      DeviceCase{"SoftwareAskedFor", {"dri/renderD128"}, "1", false},
                      DeviceCase{"SoftwareSetToZero", {"dri/renderD128"}, "0", true},
                      DeviceCase{"SoftwareSetEmpty", {"dri/renderD128"}, "", true}),
    testing::CaseName());

TEST(SoftwareRasteriser, IsToldByTheNameOpenGlGives) {
  for (const char* software : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Mesa X11 swrast", "Software Rasterizer",
                               "LLVMPIPE"}) {
    EXPECT_TRUE(NamesSoftwareRasteriser(software)) << software;
  }
  // LLVM also stands in the Radeon's name, so that word alone must not count as software; an empty
  // name counts as hardware.
  for (const char* hardware : {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", "NVIDIA GeForce GTX 1080/PCIe/SSE2",
                               "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", ""}) {
    EXPECT_FALSE(NamesSoftwareRasteriser(hardware)) << hardware;
  }
}

}  // namespace
}  // namespace velmo

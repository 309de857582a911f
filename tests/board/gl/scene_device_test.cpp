// The board's GL device on a real GL 3.3 core context (llvmpipe under Xvfb).
#include "board/gl/gl_fixture.h"

#include "ui/board/gl/scene_device.h"

#include <gtest/gtest.h>

namespace tavik {
namespace {

using SceneDeviceTest = test::GLTest;

TEST_F(SceneDeviceTest, EveryProgramOfThePipelineTableCompilesAndLinks) {
    std::string error;
    auto device = SceneDevice::create(&error);
    ASSERT_TRUE(device) << error;
    for (const PipelineSpec& spec : pipelineTable()) EXPECT_TRUE(device->program(spec.name)) << spec.name;
}

}  // namespace
}  // namespace tavik

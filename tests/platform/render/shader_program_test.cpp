#include <GLES3/gl3.h>

#include "platform/render/gl/gl_device/program.h"
#include "platform/render/window.h"
#include "testing.h"

namespace {

constexpr const char* kVertex = "void main() { gl_Position = vec4(0.0); }\n";
constexpr const char* kFragment = "precision mediump float; out vec4 colour; void main() { colour = vec4(1.0); }\n";
constexpr const char* kBroken = "void main() { nothing(); }\n";
// Reads what the vertex shader above never writes: each compiles, the two do not link.
constexpr const char* kUnfed =
    "precision mediump float; in vec4 tint; out vec4 colour; void main() { colour = tint; }\n";

// The shader and program objects that the driver holds, of the names up to a little past the next one it gives.
int LiveObjects() {
  const GLuint next = glCreateProgram();
  glDeleteProgram(next);
  int live = 0;
  for (GLuint name = 1; name < next + 64; ++name) live += glIsProgram(name) || glIsShader(name);
  return live;
}

}  // namespace

// A shader that does not compile, or two that do not link, throw and leave neither a shader nor the program behind,
// however far the program had come. Before, the program and a shader compiled ahead of the failure stayed for good.
TEST(ShaderProgramTest, AFailedCompileOrLinkLeavesNoObjectInTheDriver) {
  const std::unique_ptr<Window> window = Window::Open("shader program test", 64, 64);
  const struct {
    const char* failing;
    const char* vertex;
    const char* fragment;
    std::string message;
  } cases[] = {
      {"the vertex shader", kBroken, kFragment, "does not compile"},
      {"the fragment shader", kVertex, kBroken, "does not compile"},
      {"the link", kVertex, kUnfed, "does not link"},
  };
  const int before = LiveObjects();
  for (const auto& each : cases) {
    SCOPED_TRACE(each.failing);
    try {
      LinkShaderProgram(each.vertex, each.fragment, "");
      ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(each.message), std::string::npos) << error.what();
    }
    EXPECT_EQ(LiveObjects(), before);
  }

  // A program that links holds its shaders, and they go with it.
  const unsigned program = LinkShaderProgram(kVertex, kFragment, "#define UNUSED\n");
  EXPECT_TRUE(glIsProgram(program));
  EXPECT_EQ(LiveObjects(), before + 3);
  glDeleteProgram(program);
  EXPECT_EQ(LiveObjects(), before);
}

#include "platform/render/gl/gl_device/program.h"

#include <GLES3/gl3.h>

#include "platform/render/gl/shader_sources.h"

namespace {

using StatusOf = void (*)(GLuint, GLenum, GLint*);
using LogOf = void (*)(GLuint, GLsizei, GLsizei*, GLchar*);

// The driver's account of why a shader did not compile or a program did not link; none where it did.
std::optional<std::string> Failure(GLuint object, GLenum status, StatusOf statusOf, LogOf logOf) {
  GLint done = 0;
  statusOf(object, status, &done);
  if (done) return std::nullopt;
  char log[1024] = "";
  logOf(object, sizeof log, nullptr, log);
  return log;
}

// A shader or program object that is deleted when it goes out of scope unless kept, so that a shader that does not
// compile or a program that does not link leaves nothing behind in the driver.
class Held {
 public:
  Held(GLuint name, void (*remove)(GLuint)) : name_(name), remove_(remove) {}
  Held(Held&& other) noexcept : name_(std::exchange(other.name_, 0)), remove_(other.remove_) {}
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    if (name_) remove_(name_);
  }

  GLuint Get() const { return name_; }
  GLuint Keep() { return std::exchange(name_, 0); }

 private:
  GLuint name_;
  void (*remove_)(GLuint);
};

Held Compile(GLenum stage, const std::string& switches, const char* body) {
  Held shader(glCreateShader(stage), glDeleteShader);
  const char* parts[] = {"#version 300 es\n", switches.c_str(), body};
  glShaderSource(shader.Get(), 3, parts, nullptr);
  glCompileShader(shader.Get());
  if (const std::optional<std::string> failure =
          Failure(shader.Get(), GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog))
    throw std::runtime_error("A shader does not compile: " + *failure);
  return shader;
}

}  // namespace

unsigned LinkShaderProgram(const char* vertexSource, const char* fragmentSource, const std::string& switches) {
  Held program(glCreateProgram(), glDeleteProgram);
  {
    // Deleted once attached, the shaders go with the program.
    const Held vertex = Compile(GL_VERTEX_SHADER, switches, vertexSource);
    const Held fragment = Compile(GL_FRAGMENT_SHADER, switches, fragmentSource);
    glAttachShader(program.Get(), vertex.Get());
    glAttachShader(program.Get(), fragment.Get());
  }
  glLinkProgram(program.Get());
  if (const std::optional<std::string> failure =
          Failure(program.Get(), GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog))
    throw std::runtime_error("A shader does not link: " + *failure);
  return program.Keep();
}

GlDevice::Program::Program(const char* vertexSource, const char* fragmentSource, const std::string& switches)
    : name_(LinkShaderProgram(vertexSource, fragmentSource, switches)) {
  Use();
  glUniform1i(Uniform("picture"), kPictureUnit);
  glUniform1i(Uniform("glyphs"), kGlyphUnit);
  glUniform1i(Uniform("mask"), kMaskUnit);
  glUniform1i(Uniform("areas"), kAreaUnit);
  pictureScale_ = Uniform("pictureScale");
  glUniform2f(pictureScale_, 1, 1);
}

void GlDevice::Program::ScalePicture(const Surface& picture) {
  // A power of two for a grown surface, so that the scaled coordinates reach the very texels that they did before.
  const float rows = static_cast<float>(picture.UvRows()) / static_cast<float>(picture.Height());
  if (pictureScale_ < 0 || rows == rowScale_) return;
  rowScale_ = rows;
  glUniform2f(pictureScale_, 1, rows);
}

GlDevice::Program::~Program() { glDeleteProgram(name_); }

void GlDevice::Program::Use() const { glUseProgram(name_); }

int GlDevice::Program::Uniform(const char* name) const { return glGetUniformLocation(name_, name); }

GlDevice::Program& GlDevice::BatchProgram(const DrawList::Batch& batch) {
  const DrawState& state = batch.state;
  const bool clipped = state.clip >= 0;
  const bool cutout = state.depth == DepthUse::Write;
  const bool areas = state.areaMap != nullptr;
  const bool mipmaps = batch.texture && batch.texture->mipmaps;
  std::unique_ptr<Program>& program =
      batchPrograms_.at(clipped + 2 * cutout + 4 * areas + 8 * mipmaps + 16 * batch.kind);
  if (!program) {
    const std::string switches = std::string(clipped ? "#define CLIPPED\n" : "") + (cutout ? "#define CUTOUT\n" : "") +
                                 (areas ? "#define AREAS\n" : "") + (mipmaps ? "#define MIPMAPS\n" : "") +
                                 Format("#define KIND {0}\n", batch.kind);
    program = std::make_unique<Program>(kBatchVertexShader, kBatchFragmentShader, switches);
  }
  return *program;
}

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

GLuint Compile(GLenum stage, const std::string& switches, const char* body) {
  const GLuint shader = glCreateShader(stage);
  const char* parts[] = {"#version 300 es\n", switches.c_str(), body};
  glShaderSource(shader, 3, parts, nullptr);
  glCompileShader(shader);
  if (const std::optional<std::string> failure =
          Failure(shader, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog)) {
    glDeleteShader(shader);
    throw std::runtime_error("A shader does not compile: " + *failure);
  }
  return shader;
}

}  // namespace

GlDevice::Program::Program(const char* vertexSource, const char* fragmentSource, const std::string& switches)
    : name_(glCreateProgram()) {
  for (GLuint shader :
       {Compile(GL_VERTEX_SHADER, switches, vertexSource), Compile(GL_FRAGMENT_SHADER, switches, fragmentSource)}) {
    glAttachShader(name_, shader);
    glDeleteShader(shader);
  }
  glLinkProgram(name_);
  if (const std::optional<std::string> failure = Failure(name_, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog))
    throw std::runtime_error("A shader does not link: " + *failure);
  Use();
  glUniform1i(Uniform("picture"), kPictureUnit);
  glUniform1i(Uniform("glyphs"), kGlyphUnit);
  glUniform1i(Uniform("mask"), kMaskUnit);
  glUniform1i(Uniform("areas"), kAreaUnit);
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

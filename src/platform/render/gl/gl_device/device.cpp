#include <GLES3/gl3.h>

#include "platform/render/gl/gl_device/program.h"
#include "platform/render/gl/shader_sources.h"

namespace {

int lastSerial = 0;
int currentSerial = 0;  // 0 without a device.

void Attribute(GLuint location, GLint size, GLenum type, bool normalized, size_t offset) {
  glEnableVertexAttribArray(location);
  glVertexAttribPointer(location, size, type, normalized, sizeof(Vertex), reinterpret_cast<const void*>(offset));
}

}  // namespace

GlDevice::GlDevice() : serial_(++lastSerial) {
  blur_ = std::make_unique<Program>(kPassVertexShader, kBlurFragmentShader);
  grade_ = std::make_unique<Program>(kPassVertexShader, kGradeFragmentShader);
  currentSerial = serial_;

  glGenVertexArrays(1, &emptyLayout_);
  glGenVertexArrays(1, &batchLayout_);
  glGenBuffers(1, &vertexBuffer_);
  glGenBuffers(1, &indexBuffer_);
  glBindVertexArray(batchLayout_);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  Attribute(0, 3, GL_FLOAT, false, offsetof(Vertex, position));
  Attribute(1, 2, GL_FLOAT, false, offsetof(Vertex, uv));
  Attribute(2, 4, GL_UNSIGNED_BYTE, true, offsetof(Vertex, color));
  Attribute(3, 4, GL_FLOAT, false, offsetof(Vertex, shape));
  Attribute(4, 4, GL_UNSIGNED_BYTE, true, offsetof(Vertex, look.tone));
  Attribute(5, 3, GL_UNSIGNED_BYTE, false, offsetof(Vertex, look.lift));

  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthFunc(GL_LEQUAL);
  glFrontFace(GL_CCW);  // Faces are clockwise on screen, and targets are drawn upside down.

  const uint8_t white[] = {255, 255, 255, 255};
  white_ = std::make_unique<Surface>(1, 1);
  white_->Write(0, 0, 1, 1, white);
}

// Textures and buffers go with the context. The pictures that a keeper can make again go with them; the pixels of
// other art that is kept nowhere else come back first.
GlDevice::~GlDevice() {
  PictureKeeper::DeviceClosing(serial_);
  for (Surface* surface : Surface::HeldOnlyBy(serial_)) GiveBack(*surface);
  currentSerial = 0;
}

void GlDevice::Release(Surface& surface) {
  if (currentSerial == 0 || surface.device_ != currentSerial) return;
  glDeleteFramebuffers(1, &surface.framebuffer_);
  glDeleteRenderbuffers(1, &surface.depthBuffer_);
  glDeleteTextures(1, &surface.texture_);
}

void GlDevice::Flush() {
  const DriverCall call(*this);
  glFlush();
}

void GlDevice::Finish() {
  const DriverCall call(*this);
  glFinish();
}

std::string GlDevice::Renderer() const {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return name ? name : "";
}

#pragma once

#include "platform/render/gl/gl_device.h"

// The texture units that the device binds pictures to, which every program's samplers read.
enum TextureUnit { kPictureUnit, kGlyphUnit, kMaskUnit, kAreaUnit };  // [no-reflect]

// Compiles the two shaders, each with `switches` (lines of #define) ahead of its body, and links them into a new
// program object, whose name it gives. A failure throws, and leaves no shader or program object behind.
unsigned LinkShaderProgram(const char* vertexSource, const char* fragmentSource, const std::string& switches);

// A vertex and a fragment shader linked into one program, as above, whose samplers read the device's texture units.
class GlDevice::Program {
 public:
  Program(const char* vertexSource, const char* fragmentSource, const std::string& switches = "");
  ~Program();

  void Use() const;
  int Uniform(const char* name) const;
  // Of the bound picture, on a program in use: the rows that its texture coordinates stand for over those it has.
  void ScalePicture(const Surface& picture);

 private:
  unsigned name_;
  int pictureScale_ = -1;
  float rowScale_ = 1;
};

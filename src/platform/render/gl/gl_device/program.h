#pragma once

#include "platform/render/gl/gl_device.h"

// The texture units that the device binds pictures to, which every program's samplers read.
enum TextureUnit { kPictureUnit, kGlyphUnit, kMaskUnit, kAreaUnit };  // [no-reflect]

// A vertex and a fragment shader linked into one program, each compiled with `switches` (lines of #define) ahead of
// its body.
class GlDevice::Program {
 public:
  Program(const char* vertexSource, const char* fragmentSource, const std::string& switches = "");
  ~Program();

  void Use() const;
  int Uniform(const char* name) const;

 private:
  unsigned name_;
};

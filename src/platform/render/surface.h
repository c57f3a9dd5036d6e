#pragma once

#include "base/base.h"

struct Image;

// The pixels behind a GL texture: premultiplied RGBA or one channel, top row first. They live in main memory and the
// device uploads what changed when a batch uses them, so everything up to the draw call works without GL.
class Surface {
 public:
  // Starts transparent.
  Surface(int width, int height, int channels = 4);
  explicit Surface(const Image& image);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Copies a block that has this surface's own pixel format.
  void Write(int x, int y, int width, int height, const uint8_t* block);
  // Copies a picture, and repeats its edge pixels `margin` times all round so that filtering picks up no neighbour.
  void Write(int x, int y, const Image& image, int margin = 0);

  bool repeat = false;
  bool smooth = true;
  bool mipmaps = false;

 private:
  friend class GlDevice;

  uint8_t* Touch(int x, int y, int width, int height);

  int width_;
  int height_;
  int channels_;
  std::vector<uint8_t> pixels_;  // Empty until first written.
  int dirtyBegin_ = 0;           // Rows not uploaded yet.
  int dirtyEnd_ = 0;

  // GL names, valid while `device_` is the serial number of the current device.
  int device_ = 0;
  unsigned texture_ = 0;
  unsigned framebuffer_ = 0;
  unsigned depthBuffer_ = 0;
};

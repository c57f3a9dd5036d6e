/*
 * Moves pixels between surfaces in main memory and their GL textures. Bind is the centre of it: it
 * creates, enlarges or refreshes a texture at the moment of binding, from the dirty rows and
 * waiting blocks that the surface has gathered. BindTarget builds on Bind to make a surface
 * drawable, and Read builds on BindTarget; GiveBack goes the other way and hands a texture's
 * pixels to its surface. GL's current bindings are shared state, so the helpers act on whatever
 * texture is bound to the active unit.
 */
#include <GLES3/gl3.h>

#include "platform/render/gl/gl_device/program.h"

namespace {

// Sampling belongs to the texture object, so each new texture needs this once while it is bound. A
// minifying filter that names mipmaps would leave a texture without them incomplete.
void SetSampling(const Surface& surface) {
  const GLint filter = surface.smooth ? GL_LINEAR : GL_NEAREST;
  const GLint wrap = surface.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, surface.mipmaps ? GL_LINEAR_MIPMAP_LINEAR : filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

// Makes rows of the bound texture transparent a strip at a time, so that no picture's worth of zeros is allocated.
void ClearRows(int width, int first, int rows, bool gray) {
  constexpr size_t kStripBytes = size_t{256} << 10;
  if (rows <= 0) return;
  const size_t rowBytes = static_cast<size_t>(width) * (gray ? 1 : 4);
  // At least one row, even if that is more than the strip's budget, and at most the rows asked
  // for. At a width of 1024 in four channels a row takes 4096 bytes, so a strip has 64 rows, and
  // 150 rows go as 64, 64 and 22.
  const int strip = static_cast<int>(std::clamp<size_t>(kStripBytes / rowBytes, 1, static_cast<size_t>(rows)));
  const std::vector<uint8_t> blank(rowBytes * static_cast<size_t>(strip));
  for (int row = first; row < first + rows; row += strip) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, row, width, std::min(strip, first + rows - row), gray ? GL_RED : GL_RGBA,
                    GL_UNSIGNED_BYTE, blank.data());
  }
}

}  // namespace

void GlDevice::Bind(Surface& surface, int unit) {
  const bool gray = surface.channels_ == 1;
  const GLenum format = gray ? GL_RED : GL_RGBA;
  const GLenum internalFormat = gray ? GL_R8 : GL_RGBA8;
  // The names in a surface hold only for the device whose serial it carries. With another serial
  // they are overwritten undeleted, as the same numbers may name other objects here.
  const bool fresh = surface.device_ != serial_;
  glActiveTexture(GL_TEXTURE0 + unit);
  if (fresh) {
    surface.device_ = serial_;
    surface.framebuffer_ = surface.depthBuffer_ = 0;
    glGenTextures(1, &surface.texture_);
  }
  glBindTexture(GL_TEXTURE_2D, surface.texture_);
  ++counts.textureChanges;
  const bool grown = !fresh && surface.textureRows_ < surface.height_;
  // Nothing to send: the texture exists, has every row, and no change is pending. It is bound by
  // now, which is all the caller needs.
  if (!fresh && !grown && surface.dirtyEnd_ <= surface.dirtyBegin_ && surface.waiting_.empty()) return;
  const size_t rowBytes = static_cast<size_t>(surface.width_) * surface.channels_;

  // Regrow leaves the new texture bound, so the dirty rows and blocks below land in it, over the
  // copied ones.
  if (grown) Regrow(surface);
  if (fresh) {
    counts.uploadedBytes += static_cast<int64_t>(rowBytes * surface.height_);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, surface.width_, surface.height_, 0, format, GL_UNSIGNED_BYTE,
                 surface.pixels_.empty() ? nullptr : surface.pixels_.data());
    // Storage allocated from a null pointer has undefined contents, so it must be cleared before
    // anything samples it.
    if (surface.pixels_.empty()) ClearRows(surface.width_, 0, surface.height_, gray);
    surface.textureRows_ = surface.height_;
    SetSampling(surface);
  } else if (surface.dirtyEnd_ > surface.dirtyBegin_) {
    // The dirty rows run from dirtyBegin_ up to but not including dirtyEnd_: 10 to 14 in one
    // channel at a width of 512 is 4 rows, or 2048 bytes.
    counts.uploadedBytes += static_cast<int64_t>(rowBytes * (surface.dirtyEnd_ - surface.dirtyBegin_));
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, surface.dirtyBegin_, surface.width_, surface.dirtyEnd_ - surface.dirtyBegin_,
                    format, GL_UNSIGNED_BYTE, surface.pixels_.data() + surface.dirtyBegin_ * rowBytes);
  }
  // Blocks go after the rows, so they win where both cover a pixel, and a later block wins over an
  // earlier one.
  for (const Surface::Block& block : surface.waiting_) {
    counts.uploadedBytes += static_cast<int64_t>(block.bytes.size());
    glTexSubImage2D(GL_TEXTURE_2D, 0, block.x, block.y, block.width, block.height, format, GL_UNSIGNED_BYTE,
                    block.bytes.data());
  }
  // The smaller levels are derived from level 0, so this has to follow the last upload.
  if (surface.mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
  surface.Uploaded();
}

// Respecifying a texture's storage discards its contents, so a taller texture is made and the old
// rows are copied on the GPU, without needing them in main memory.
void GlDevice::Regrow(Surface& surface) {
  const bool gray = surface.channels_ == 1;
  const int width = surface.width_;
  const int rows = surface.textureRows_;
  GLint drawing = 0;
  // Put back at the end, so that growing a texture does not redirect drawing that is under way.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &drawing);
  // The rows that the texture has go over from a framebuffer that reads it into the new one, and the rest start
  // transparent, as a new surface's do.
  const GLuint old = surface.texture_;
  GLuint reader = 0;
  glGenFramebuffers(1, &reader);
  glBindFramebuffer(GL_FRAMEBUFFER, reader);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, old, 0);
  glGenTextures(1, &surface.texture_);
  glBindTexture(GL_TEXTURE_2D, surface.texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, gray ? GL_R8 : GL_RGBA8, width, surface.height_, 0, gray ? GL_RED : GL_RGBA,
               GL_UNSIGNED_BYTE, nullptr);
  SetSampling(surface);
  // Reads from the bound framebuffer, which shows the old texture, into the bound texture, which
  // is the new one. Growing from 256 to 512 rows copies 0 to 255, and ClearRows blanks 256 to 511.
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, rows);
  ClearRows(width, rows, surface.height_ - rows, gray);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(drawing));
  glDeleteFramebuffers(1, &reader);
  glDeleteTextures(1, &old);
  // The framebuffer still refers to the old texture and the depth buffer has the old height. Zero
  // makes BindTarget build them anew.
  if (surface.framebuffer_) glDeleteFramebuffers(1, &surface.framebuffer_);
  if (surface.depthBuffer_) glDeleteRenderbuffers(1, &surface.depthBuffer_);
  surface.framebuffer_ = surface.depthBuffer_ = 0;
  surface.textureRows_ = surface.height_;
  counts.uploadedBytes += static_cast<int64_t>(width) * surface.height_ * surface.channels_;
}

void GlDevice::GiveBack(Surface& surface) {
  constexpr int kRowsARead = 64;  // so that a page of one channel is not read whole in four
  const size_t channels = static_cast<size_t>(surface.channels_);
  const size_t width = static_cast<size_t>(surface.width_);
  std::vector<uint8_t> pixels(width * surface.height_ * channels);
  // RGBA bytes are the one format that GLES always lets a normalised framebuffer be read in, so
  // even one channel arrives as four.
  std::vector<uint8_t> read(width * kRowsARead * 4);
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface.texture_, 0);
  // A surface grown since its last upload has only the texture's rows there; the rest are still transparent.
  for (int row = 0; row < surface.textureRows_; row += kRowsARead) {
    const int rows = std::min(kRowsARead, surface.textureRows_ - row);
    glReadPixels(0, row, surface.width_, rows, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    uint8_t* out = &pixels[row * width * channels];
    if (channels == 4) {
      std::copy_n(read.data(), width * rows * 4, out);
    } else {
      // The single channel comes back as red, the first of each four bytes.
      for (size_t i = 0; i < width * rows; ++i) out[i] = read[i * 4];
    }
  }
  // The default framebuffer stays bound, not the one from before the call, so a target has to be
  // bound again before more drawing.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &framebuffer);
  surface.GivenBack(std::move(pixels));
}

void GlDevice::BindTarget(Surface& target, bool withDepth) {
  target.version_ = Surface::NextVersion();  // whatever is drawn next changes it
  // Comes before the framebuffer is looked at, because Bind may create or regrow the texture and
  // reset framebuffer_ to 0. It also uploads pending pixels first, so drawing lands on top of
  // them.
  Bind(target, kPictureUnit);
  Bind(*white_, kPictureUnit);  // A texture may not be read while it is drawn to.
  if (!target.framebuffer_) {
    glGenFramebuffers(1, &target.framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture_, 0);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer_);
  // Made on first request and kept attached from then on. Its size must match the colour
  // texture's.
  if (withDepth && !target.depthBuffer_) {
    glGenRenderbuffers(1, &target.depthBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, target.depthBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, target.width_, target.height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target.depthBuffer_);
  }
  glViewport(0, 0, target.width_, target.height_);
}

Image GlDevice::Read(Surface& target) {
  const DriverCall call(*this);
  BindTarget(target);
  Image image(target.Width(), target.Height());
  glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
  for (size_t i = 0; i < image.pixels.size(); i += 4) {
    uint8_t* pixel = &image.pixels[i];
    // Targets hold premultiplied colour, while an Image holds straight alpha. Alpha 0 cannot be
    // divided by, and 255 would change nothing.
    if (pixel[3] == 0 || pixel[3] == 255) continue;
    for (int channel = 0; channel < 3; ++channel) {
      // A channel of 64 at alpha 128 becomes 127. Additive drawing can leave a channel above its
      // alpha: 200 at alpha 100 gives 510, which is held to 255.
      pixel[channel] = static_cast<uint8_t>(std::min(255, pixel[channel] * 255 / pixel[3]));
    }
  }
  return image;
}

Image GlDevice::ReadWindow(int width, int height) {
  const DriverCall call(*this);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  Image image(width, height);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
  return image;
}

/*
 * Copies, grades and blurs whole pictures or boxes of them, and puts the result in the window.
 * Grade sets its uniforms and lets RunPass draw; Copy and Apply are built on it, and Apply goes by
 * way of scratch surfaces that stay with the device between calls. The window is reached by
 * framebuffer blits instead, without a shader.
 */
#include <GLES3/gl3.h>

#include "platform/render/gl/gl_device/program.h"

// A slot keeps its surface, old pixels included, until another size is asked of it, which ends
// earlier references to it. Sizes below 1 compare as 1, since a quarter of a width of 3 is 0.
Surface& GlDevice::Scratch(size_t slot, int width, int height) {
  std::unique_ptr<Surface>& surface = scratch_[slot];
  if (!surface || surface->Width() != std::max(width, 1) || surface->Height() != std::max(height, 1)) {
    surface = std::make_unique<Surface>(width, height);
  }
  return *surface;
}

void GlDevice::Grade(Surface& from, Surface& to, float brightness, float grayscale, std::span<const PixelBox> boxes) {
  // Uniforms go to the program in use, so this must come before the next line.
  grade_->Use();
  glUniform2f(grade_->Uniform("grade"), brightness, grayscale);
  RunPass(*grade_, from, to, boxes);
}

void GlDevice::Copy(Surface& from, Surface& to, std::span<const PixelBox> boxes) {
  const DriverCall call(*this);
  Grade(from, to, 1, 0, boxes);
}

void GlDevice::Apply(Surface& target, const PictureEffects& effects, std::span<const PixelBox> boxes) {
  const DriverCall call(*this);
  // Past this check a blur has no boxes, so its passes cover whole surfaces; boxes count the
  // target's pixels and would not fit the smaller ones.
  if (effects.blur > 0 && !boxes.empty())
    throw ArgumentError("A blur reaches past any box: it takes the whole picture");
  const auto blur = [this](Surface& from, Surface& to, float strideU, float strideV) {
    blur_->Use();
    glUniform2f(blur_->Uniform("stride"), strideU, strideV);
    RunPass(*blur_, from, to);
  };

  const int width = target.Width();
  const int height = target.Height();
  if (effects.blur > 0) {
    // Blurring at a quarter of the size is sixteen times cheaper and looks the same.
    Surface& half = Scratch(1, width / 2, height / 2);
    Surface& quarter = Scratch(2, width / 4, height / 4);
    Surface& other = Scratch(3, width / 4, height / 4);
    Grade(target, half, 1, 0, boxes);
    Grade(half, quarter, 1, 0, boxes);
    // Strides are fractions of the full size: a blur of 8 on a width of 800 gives 2 / 800, then 1
    // / 800. Each round ends in `quarter`, which the last pass reads.
    for (float stride : {effects.blur / 4, effects.blur / 8}) {
      blur(quarter, other, stride / static_cast<float>(width), 0);
      blur(other, quarter, 0, stride / static_cast<float>(height));
    }
    Grade(quarter, target, effects.brightness, effects.grayscale, boxes);
  } else if (effects.brightness != 1 || effects.grayscale > 0) {
    // A pass cannot read the surface it draws to, so the pixels are copied out first.
    Surface& copy = Scratch(0, width, height);
    Grade(target, copy, 1, 0, boxes);
    Grade(copy, target, effects.brightness, effects.grayscale, boxes);
  }
}

void GlDevice::CopyToWindow(Surface& picture, const Rect& area, int windowWidth, int windowHeight) {
  const DriverCall call(*this);
  BindTarget(picture);
  // Only the drawing side moves to the window; the picture stays bound for reading.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  const auto left = static_cast<GLint>(area.Left());
  const auto right = static_cast<GLint>(area.Right());
  const auto top = static_cast<GLint>(area.Top());  // the picture's first row, which is its top, goes there
  const auto bottom = static_cast<GLint>(area.Bottom());
  const GLint lower = std::min(top, bottom);
  const GLint upper = std::max(top, bottom);
  // Only the bars beside the picture are blacked out: a software rasteriser takes as long to clear the window as to
  // copy the picture into it.
  glClearColor(0, 0, 0, 1);
  glEnable(GL_SCISSOR_TEST);
  for (const auto& [from, to] : {std::pair{0, left}, {right, windowWidth}}) {
    // An empty bar is skipped, as a negative scissor width is a GL error.
    if (to <= from) continue;
    glScissor(from, 0, to - from, windowHeight);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  if (lower > 0 || upper < windowHeight) {
    glScissor(0, 0, windowWidth, windowHeight);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // The scissor would cut the blit too, so it goes off first.
  glDisable(GL_SCISSOR_TEST);
  // A picture of the area's own size goes over pixel for pixel.
  const bool stretched = right - left != picture.Width() || upper - lower != picture.Height();
  glBlitFramebuffer(0, 0, picture.Width(), picture.Height(), left, top, right, bottom, GL_COLOR_BUFFER_BIT,
                    stretched ? GL_LINEAR : GL_NEAREST);
  ++counts.passes;
  counts.passPixels += static_cast<double>(area.width) * area.height;
}

// Unlike elsewhere, no boxes here means that nothing is copied. Window pixels outside the boxes
// are left alone, bars included.
void GlDevice::CopyToWindow(Surface& picture, const Rect& area, std::span<const PixelBox> boxes) {
  const DriverCall call(*this);
  const auto left = static_cast<GLint>(area.Left());
  const auto top = static_cast<GLint>(area.Top());
  if (area.width != static_cast<float>(picture.Width()) || area.height != static_cast<float>(picture.Height()))
    throw ArgumentError("Only a picture of the area's own size goes over in boxes");
  BindTarget(picture);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // With the area's top at 600, a box from row 0 to 50 lands between 600 and 550.
  for (const PixelBox& box : boxes) {
    // Upside down, as the whole picture goes.
    glBlitFramebuffer(box.left, box.bottom, box.right, box.top, left + box.left, top - box.bottom, left + box.right,
                      top - box.top, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    ++counts.passes;
    counts.passPixels += static_cast<double>(box.Area());
  }
}

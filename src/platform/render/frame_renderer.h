#pragma once

#include "platform/render/damage.h"
#include "platform/render/image.h"
#include "platform/render/painter.h"
#include "platform/render/window.h"
#include "platform/scene/engine.h"

// Draws the cameras in turn and puts the picture in the window. A frame draws again only the pixels that may have
// changed since the last one, and a frame in which none did leaves the window as it is.
class FrameRenderer : public EngineSystem {
 public:
  // Without a window it draws nothing, and leaves OpenGL alone, until a picture is asked for.
  explicit FrameRenderer(std::unique_ptr<Window> window = nullptr);
  ~FrameRenderer() override;

  Window* GetWindow() { return window_.get(); }
  bool IsDrawing() const { return window_ || offscreen_; }

  // These throw where OpenGL cannot be had. A screenshot draws the whole picture anew; Redraw draws the frame as the
  // window gets it, again only where it changed.
  Image Screenshot();
  Image Redraw();
  void Render(const Camera& camera);  // into its target
  Image Read(const Texture& texture);

  void Draw() override;

  // The window's, or else an off-screen one that it opens.
  GlDevice& Device();

 private:
  // One camera that draws to the screen, by its place among them.
  struct Layer {
    Painter painter;
    DrawRecord record;
    CameraView recorded;  // the view of the list that `record` holds
  };

  struct Frame;

  // Draws the screen's cameras into `frame_` where they changed, or everywhere when `exact`. Gives whether any pixel
  // may have changed.
  bool DrawFrame(bool exact);
  // Sizes the picture, begins the frame of the pictures' and glyphs' pages and draws the cameras with targets.
  Frame StartFrame(bool exact);
  // Each screen camera's list and what else decides its pixels.
  void PaintCameras(Frame& frame);
  void Paint(Frame& frame, size_t i);
  // The last camera whose list covers the whole picture; those below it are not drawn.
  void FindCover(Frame& frame);
  // Whether a blur keeps a backdrop or the cameras below the top one are kept.
  void ChooseWhatIsKept(Frame& frame);
  // Where the picture changed since the last frame.
  void FindChanges(Frame& frame);
  // Adds a lower camera's changes, but for what the top camera paints over whole, which the kept picture then lacks.
  void AddBelow(Frame& frame, const Damage& own);
  // Where the picture is drawn again over a part of the kept picture that it lacks, and the top camera no longer
  // hides it, the cameras below are drawn there too.
  void ReviveStale(Frame& frame);
  void Record(const Frame& frame, size_t i, Damage& into);
  // Draws again where the picture changed, over the backdrop or the kept picture where they still hold.
  bool DrawChanges(Frame& frame);
  bool DrawOverKept(Frame& frame, GlDevice& device);
  // The cameras from `first` to the top; keeps the picture that the last blurring one leaves.
  void DrawFrom(const Frame& frame, size_t first, std::span<const PixelBox> boxes);
  void DrawLayer(const Frame& frame, size_t i, std::span<const PixelBox> boxes, Surface& target);
  void DrawCamera(const Camera& camera, Surface& target, float pixels_per_design_unit);
  // With a list painted before, from one of its triangles, within the boxes, or everywhere given none. A camera whose
  // list paints over the whole picture leaves its background uncleared.
  void DrawCamera(const Camera& camera, const DrawList& list, Surface& target, float pixels_per_design_unit,
                  std::span<const PixelBox> boxes, size_t first_triangle, bool covered);

  std::unique_ptr<Window> window_;
  std::unique_ptr<Window> offscreen_;
  std::unique_ptr<Surface> frame_;
  DrawQueue queue_;
  Painter painter_;  // for cameras that draw to textures
  std::vector<std::unique_ptr<Layer>> layers_;
  size_t bottom_ = 0;  // the first camera whose drawing shows
  // The picture as the last blurring camera left it, kept while the cameras up to that one draw the same.
  std::unique_ptr<Surface> backdrop_;
  bool backdropValid_ = false;
  // The picture as the cameras below the top one left it, where no camera blurs: a frame in which they stand still
  // copies it back and draws the top camera alone.
  std::unique_ptr<Surface> under_;
  bool underValid_ = false;
  // Where `under_` is older than the cameras below, because the top camera hid their changes.
  Damage stale_{0, 0};
  // Where `frame_` differs from what the window was last shown.
  Damage unshown_{0, 0};
};

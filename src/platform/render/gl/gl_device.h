#pragma once

#include <span>

#include "base/base.h"
#include "platform/render/draw_list.h"
#include "platform/render/image.h"
#include "platform/render/surface.h"

// What a camera does to the whole picture after drawing.
struct PictureEffects {
  float blur = 0;  // Radius in pixels.
  float brightness = 1;
  float grayscale = 0;

  bool operator==(const PictureEffects&) const = default;
};

// What the device did since the counts were last reset: a benchmark's view of a frame's cost.
struct DeviceCounts {
  int64_t drawCalls = 0;
  int64_t drawnCorners = 0;  // the triangles' corners that those calls sent, which the driver each works on
  int64_t passes = 0;        // whole-picture passes: clearing, blur, grading, copying
  double passPixels = 0;     // pixels that those passes wrote
  double coveredPixels = 0;  // pixels that triangles cover, once for each time; counted only while asked
  std::array<double, 4> coveredByBrush{};  // the same by the kind of brush
  double unblendedPixels = 0;              // of those, the pixels of opaque batches, drawn without blending
  int64_t uploadedBytes = 0;               // of texture pixels sent to OpenGL
  int64_t programChanges = 0;
  int64_t textureChanges = 0;
  // The calling thread's processor time inside the device, the driver's own work on that thread included; counted only
  // while asked. What the driver's other threads do is not in it.
  double driverSeconds = 0;
  double countingSeconds = 0;  // of that, the counting of covered pixels, which no player's frame does
};

// Where the vertex shader puts a world point on a target of that size: in pixels from its lower left corner, as
// OpenGL counts them. None for a point behind the eye.
std::optional<Vec2> PixelOnTarget(const Mat4& viewProjection, Vec3 point, int width, int height);

// Indices of a draw list, from the first to one past the last.
struct IndexRange {
  size_t begin = 0;
  size_t end = 0;
};

// Adds to `counts` the pixels that the list's triangles from `firstIndex` cover, in all and by brush, inside each of
// the boxes of a target of that size, or over all of it where there are none; and those of them that the ranges, in
// their order in the list, draw without blending.
void CountCovered(const DrawList& list, const Mat4& viewProjection, int width, int height,
                  std::span<const PixelBox> boxes, size_t firstIndex, DeviceCounts& counts,
                  std::span<const IndexRange> unblended = {});

// Into `cuts`, the boxes that a batch within `bounds` (anywhere, where none) is drawn in: the parts of `boxes`, which
// never overlap, that it may touch, or none where it misses them all. Parts that fill the box around them are that one
// box, since each box is another draw call, and so another pass over the batch's corners on the main thread.
void CutsOf(std::span<const PixelBox> boxes, const std::optional<PixelBox>& bounds, std::vector<PixelBox>& cuts);

// The only code that talks to OpenGL. It lives exactly as long as the window's context.
class GlDevice {
 public:
  // Needs a current OpenGL ES 3 context.
  GlDevice();
  ~GlDevice();
  GlDevice(const GlDevice&) = delete;
  GlDevice& operator=(const GlDevice&) = delete;

  // Frees what the current device holds for a surface, if anything.
  static void Release(Surface& surface);

  // These change only the pixels inside `boxes`, which never overlap, or all where there are none.
  void Clear(Surface& target, const Color& color, std::span<const PixelBox> boxes = {});
  // Starts with an empty depth buffer, and leaves out the triangles before `firstTriangle`.
  void Draw(Surface& target, const DrawList& list, const Mat4& viewProjection, Surface& glyphs, float glyphFieldPerUv,
            std::span<const PixelBox> boxes = {}, size_t firstTriangle = 0);
  // The same picture as `Draw` over the whole target, in fewer calls, for one that is drawn once and kept: a batch
  // joins the earliest earlier one drawn alike when no batch between them may touch its pixels. The work that it saves
  // is the driver's, which sets up and keeps the state of each call.
  void DrawKept(Surface& target, const DrawList& list, const Mat4& viewProjection, Surface& glyphs,
                float glyphFieldPerUv);
  // A blur takes the whole picture, and throws given boxes.
  void Apply(Surface& target, const PictureEffects& effects, std::span<const PixelBox> boxes = {});
  // Of two surfaces of one size.
  void Copy(Surface& from, Surface& to, std::span<const PixelBox> boxes = {});
  // With straight alpha.
  Image Read(Surface& target);
  // Stretches `picture` over `area` of the window of that many pixels (from the lower left) and blacks out the rest.
  void CopyToWindow(Surface& picture, const Rect& area, int windowWidth, int windowHeight);
  // Only the boxes of the picture, into the same place as the whole one goes, where it goes pixel for pixel. The bars
  // are left as they are.
  void CopyToWindow(Surface& picture, const Rect& area, std::span<const PixelBox> boxes);
  // What the window shows, from its lower left corner.
  Image ReadWindow(int width, int height);
  // Sends what OpenGL was asked to its workers without waiting: until then a software rasteriser keeps every call's
  // state and binned triangles, which for a picture drawn once and kept may be many frames.
  void Flush();
  // Waits until OpenGL has done all that it was asked.
  void Finish();
  std::string Renderer() const;

  // Counts what it takes in into `counts.driverSeconds` while `countTime` is set; one inside another counts once.
  class DriverCall {
   public:
    explicit DriverCall(GlDevice& device);
    ~DriverCall();
    DriverCall(const DriverCall&) = delete;
    DriverCall& operator=(const DriverCall&) = delete;

   private:
    GlDevice& device_;
    double start_ = -1;
  };

  DeviceCounts counts;
  bool countPixels = false;  // costs a pass over every triangle
  bool countTime = false;
  // Blends every batch, where opaque ones are otherwise drawn without: the picture must be the same either way.
  bool blendEverything = false;

 private:
  class Program;

  // What the list being drawn has set so far, so that a batch changes only what differs from the one before it.
  struct Drawing {
    Surface* target = nullptr;
    const Mat4* viewProjection = nullptr;
    float glyphFieldPerUv = 0;
    float glyphRowScale = 1;  // a power of two while the glyph page is still growing, so the same texels are read
    bool cutting = false;
    const Program* program = nullptr;
    std::optional<bool> blending;
  };
  // One draw call of a batch: the box that it is cut to, while cutting, and the indices that it draws, of the list's
  // or of those after them in the index buffer.
  struct Cut {
    PixelBox box;
    IndexRange indices;
  };
  // A batch of the list being drawn, with its calls among the cuts, or batches joined into one call.
  struct Planned {
    const DrawList::Batch* batch = nullptr;
    IndexRange indices;  // of the list's, for the first of joined batches
    size_t firstCut = 0;
    size_t cuts = 0;
    bool blend = true;
  };

  Program& BatchProgram(const DrawList::Batch& batch);
  // Works out the draw calls of the list's batches from `firstIndex`, in `boxes` or over the whole target where there
  // are none, before any of it is sent.
  void Plan(const DrawList& list, const Mat4& viewProjection, const Surface& target, std::span<const PixelBox> boxes,
            size_t firstIndex);
  void Send(Surface& target, const DrawList& list, const Mat4& viewProjection, Surface& glyphs, float glyphFieldPerUv,
            std::span<const PixelBox> boxes, size_t firstIndex);
  // Of a plan over the whole target: each batch joins the earliest earlier one that draws with the same program, state,
  // picture and blending, where none of the batches between them may touch its pixels.
  void JoinApart(const DrawList& list, const Mat4& viewProjection, const Surface& target);
  // Gives the batch's triangles a draw call in each of the parts of the boxes that they may touch, with only those of
  // them that may touch it.
  void CutBatch(const DrawList& list, IndexRange indices, const Mat4& viewProjection, const Surface& target);
  void DrawBatch(const DrawList& list, const Planned& planned);
  void UseState(const DrawList& list, const DrawState& state, Program& program);
  // Brings the texture up to date and binds it.
  void Bind(Surface& surface, int unit);
  // Gives a grown surface's texture its new rows, keeping the old ones' pixels, and leaves it bound.
  void Regrow(Surface& surface);
  // Reads back the pixels of a surface that only this device holds, before it closes.
  void GiveBack(Surface& surface);
  void BindTarget(Surface& target, bool withDepth = false);
  void RunPass(Program& program, Surface& source, Surface& target, std::span<const PixelBox> boxes = {});
  // Of two surfaces of one size: a plain copy at a brightness of 1 and a grayscale of 0.
  void Grade(Surface& from, Surface& to, float brightness, float grayscale, std::span<const PixelBox> boxes = {});
  Surface& Scratch(size_t slot, int width, int height);
  // Adds what the list drew from `firstIndex` to the counts of covered pixels, and the time that took.
  void CountDrawn(const DrawList& list, const Mat4& viewProjection, const Surface& target,
                  std::span<const PixelBox> boxes, size_t firstIndex);

  int serial_;
  int callDepth_ = 0;
  unsigned batchLayout_ = 0;
  unsigned emptyLayout_ = 0;
  unsigned vertexBuffer_ = 0;
  unsigned indexBuffer_ = 0;
  std::array<std::unique_ptr<Program>, 64> batchPrograms_;  // By switches and brush, compiled on first use.
  std::unique_ptr<Program> blur_;
  std::unique_ptr<Program> grade_;
  std::unique_ptr<Surface> white_;
  std::array<std::unique_ptr<Surface>, 4> scratch_;
  // Of the list being drawn:
  Drawing drawing_;
  std::vector<Planned> plan_;
  std::vector<Cut> cuts_;
  std::vector<uint32_t> cutIndices_;  // the triangles of the cuts that draw only some of a batch's, after the list's
  std::vector<PixelBox> parts_;       // of the boxes, for the batch being cut
  std::vector<std::optional<PixelBox>> triangleBounds_;  // of the batch being cut
  std::vector<IndexRange> unblended_;                    // of the list drawn last, while pixels are counted
  std::vector<std::optional<PixelBox>> batchBounds_;     // of the plan being joined, by batch
};

#pragma once

#include "platform/scene/engine.h"

// A widget as the player sees it.
struct SeenWidget {
  Handle<Node> node;
  std::string text;  // without markup; empty for a picture
  Rect place;        // the part that is not clipped away
};

// The window, the pointer and the keys, as a tool that plays the game needs them. Places are window pixels from the
// lower left corner. Injected events take the road of real ones, in the next frame.
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;

  virtual Vec2 Size() const = 0;
  virtual List<SeenWidget> VisibleWidgets() = 0;  // back to front
  // Where a camera that sees the node shows its origin.
  virtual std::optional<Vec2> PointOf(const Node& node) = 0;
  // The node that a press there would go to; empty when it would fall through to the world.
  virtual Handle<Node> HitTest(Vec2 point) = 0;

  virtual void InjectPointer(Vec2 point, bool down) = 0;
  virtual void InjectText(const std::string& text) = 0;
  virtual void InjectBackKey() = 0;
  virtual void InjectEnterKey() = 0;  // the keyboard's enter: a text field takes what was typed
  // Draws the present frame into a PNG file.
  virtual void SaveScreenshot(const std::string& path) = 0;
};

struct FrontEndOptions {
  std::string title;
  int width = 540;
  int height = 960;
  // Opens no window, and starts drawing only when a screenshot is wanted.
  bool headless = false;
};

// Gives the engine its input, layout and drawing. Throws, with a line fit for the player, without a display or OpenGL.
std::unique_ptr<FrontEnd> OpenFrontEnd(Engine& engine, const FrontEndOptions& options);

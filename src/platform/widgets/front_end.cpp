/*
 * Opens a window, or a renderer without one, and connects it with input and engine. Each frame the
 * pump polls the window and turns its events into queued input or direct notices to the engine.
 * The front end that is handed out works on the same renderer and input queue: it lists what can
 * be seen, finds where a node stands on the screen and injects events as the window would.
 */
#include "platform/scene/front_end.h"

#include "platform/render/camera.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/screen.h"
#include "platform/widgets/input.h"
#include "platform/widgets/widget.h"

namespace {

// Passes on what happens to the window.
class WindowPump : public EngineSystem {
 public:
  explicit WindowPump(Window& window) : window_(window) {}

  void BeginFrame() override {
    for (const WindowEvent& event : window_.Poll()) Deliver(event);
  }

 private:
  static void Deliver(const WindowEvent& event) {
    using Kind = WindowEvent::Kind;
    switch (event.kind) {
      // Finger 0 is the pointer; any other counts as the second finger.
      case Kind::Pointer:
        (event.finger == 0 ? Input::InjectPointer : Input::InjectSecondFinger)(event.point, event.down);
        break;
      case Kind::Wheel: Input::InjectWheel(event.amount); break;
      case Kind::Text: Input::InjectText(event.text); break;
      case Kind::Backspace: Input::InjectKey(Key::Backspace); break;
      case Kind::Enter: Input::InjectKey(Key::Enter); break;
      case Kind::Back: Input::InjectKey(Key::Back); break;
      case Kind::Focus: Engine::Current().NotifyFocus(event.down); break;
      case Kind::Pause: Engine::Current().NotifyPause(event.down); break;
      case Kind::LowMemory: Engine::Current().NotifyLowMemory(); break;
      case Kind::Quit: Engine::Current().Quit(); break;
    }
  }

  Window& window_;
};

Rect OnScreen(const Camera& camera, const Node& node, const Rect& rect) {
  // Starts inside out, so that the first corner sets both ends.
  Vec2 least{1e9f, 1e9f};
  Vec2 most = -least;
  // A turned node can have any of its corners outermost, so four are projected, and the result is
  // the upright box around them.
  for (float x : {rect.Left(), rect.Right()}) {
    for (float y : {rect.Bottom(), rect.Top()}) {
      const Vec3 point = camera.WorldToScreen(node.ToWorld({x, y, 0}));
      // One corner level with or behind a perspective camera makes the whole rectangle count as
      // empty.
      if (!camera.orthographic && point.z <= 0) return {};
      least = {std::min(least.x, point.x), std::min(least.y, point.y)};
      most = {std::max(most.x, point.x), std::max(most.y, point.y)};
    }
  }
  return Rect::FromEdges(least.x, least.y, most.x, most.y);
}

class WidgetFrontEnd : public FrontEnd {
 public:
  explicit WidgetFrontEnd(FrameRenderer& renderer) : renderer_(renderer) {}
  ~WidgetFrontEnd() override {
    // Screen is global and outlives this object, so size and scale go back to their defaults.
    Screen::SetSize(ToInt32(Screen::kDesignWidth), ToInt32(Screen::kDesignHeight));
    Screen::SetRenderScale(1);
  }

  Vec2 Size() const override { return Screen::Size(); }

  List<SeenWidget> VisibleWidgets() override {
    DrawQueue queue;
    queue.Collect();
    List<SeenWidget> seen;
    // A widget that two cameras see is listed once for each.
    for (Handle<Camera> camera : Camera::All()) {
      for (const DrawQueue::Item& item : queue.Items()) {
        const Widget* widget = item.drawable->AsWidget();
        if (!widget || widget->color.a <= 0 || !camera->Sees(item.node->Layer())) continue;
        Rect place = OnScreen(*camera, *item.node, widget->LocalRect());
        // Clips nest: each names its outer one, and an index below 0 ends the chain. A turned clip
        // counts with its upright box, so it may leave more than is drawn.
        for (int index = item.scope.clip; index >= 0; index = queue.Clip(index).outer) {
          place = place.Intersection(OnScreen(*camera, *queue.Clip(index).node, queue.Clip(index).rect));
        }
        if (!place.IsEmpty()) seen.Add({widget->GetNode(), widget->ShownText(), place});
      }
    }
    return seen;
  }

  std::optional<Vec2> PointOf(const Node& node) override {
    const Handle<Camera> camera = Camera::ForLayer(node.Layer());
    if (!camera) return std::nullopt;
    const Vec3 point = camera->WorldToScreen(node.WorldPosition());
    // A point behind a perspective camera would still project to somewhere on the screen, so it
    // gives no result.
    return camera->orthographic || point.z > 0 ? std::optional(point.XY()) : std::nullopt;
  }

  Handle<Node> HitTest(Vec2 point) override { return Input::HitTest(point); }
  void InjectPointer(Vec2 point, bool down) override { Input::InjectPointer(point, down); }
  void InjectText(const std::string& text) override { Input::InjectText(text); }
  void InjectBackKey() override { Input::InjectKey(Key::Back); }
  void InjectEnterKey() override { Input::InjectKey(Key::Enter); }
  void SaveScreenshot(const std::string& path) override { WritePng(renderer_.Screenshot(), path); }

 private:
  FrameRenderer& renderer_;
};

}  // namespace

std::unique_ptr<FrontEnd> OpenFrontEnd(Engine& engine, const FrontEndOptions& options) {
  Screen::SetSize(options.width, options.height);
  // Headless, the renderer gets no window, and no pump is installed below.
  FrameRenderer& renderer = engine.Install<FrameRenderer>(
      options.headless ? nullptr : Window::Open(options.title, options.width, options.height));
  // Before the input system is first used, so that an event is handled in the frame that reads it.
  if (renderer.GetWindow()) engine.Install<WindowPump>(*renderer.GetWindow());
  // This counts as a first use of the input system, so it has to stay below the pump.
  Input::SetEnabled(true);
  return std::make_unique<WidgetFrontEnd>(renderer);
}

/*
 * Turns queued pointer, wheel, text and key events into presses, clicks, drags, hovers and
 * selection, and tells the listeners on the nodes concerned. The Inject functions only add to the
 * queue; BeginFrame clears the values of the last frame, runs the queue in order and then looks
 * for a long press. Listeners may end the press, destroy nodes or change the selection while they
 * are being told, so the code looks at these again after such calls. The state lives in the
 * InputSystem of the current engine.
 */
#include "platform/widgets/input.h"

#include "platform/render/screen.h"
#include "platform/scene/engine.h"
#include "platform/scene/rest.h"
#include "platform/widgets/pointer_hit.h"

namespace {

using Components = List<Handle<Component>>;

// Gives handles, so that Tell can notice a component that an earlier listener destroyed.
template <class Listener>
Components ListenersOn(const Handle<Node>& node) {
  if (!node) return {};
  return node->GetAll<Component>().Where(
      [](const Handle<Component>& each) { return dynamic_cast<Listener*>(each.Get()); });
}

// Calls each listener that still runs when its turn comes; true when any of them answers true.
template <class Listener, class Answer, class... Parameters, class... Arguments>
bool Tell(const Components& listeners, Answer (Listener::*event)(Parameters...), const Arguments&... arguments) {
  bool answered = false;
  for (Handle<Component> component : listeners) {
    if (!component || !component->IsRunning()) continue;
    // Holds the component while its own handler runs, which may remove it.
    const Ref<Component> alive(component.Get());
    // A listener that throws is logged and counts as not having answered; the others still get
    // their turn.
    try {
      if constexpr (std::is_void_v<Answer>) {
        (dynamic_cast<Listener&>(*alive).*event)(arguments...);
      } else {
        // Not a short-circuit: later listeners are told even after one has answered true.
        answered |= (dynamic_cast<Listener&>(*alive).*event)(arguments...);
      }
    } catch (const std::exception& error) {
      Log::Exception(error);
    }
  }
  return answered;
}

// Offers an event to the node and then to those above it, and gives the one that took it.
template <class Argument>
Handle<Node> OfferUpwards(Handle<Node> node, bool (PointerListener::*event)(Argument), Argument argument) {
  // The node is tested again because a listener may have destroyed it; the walk then ends with
  // nobody having taken the event.
  for (; node; node = node ? node->Parent() : nullptr) {
    if (Tell(ListenersOn<PointerListener>(node), event, argument)) return node;
  }
  return {};
}

// Turns raw pointer and key events into presses, clicks and drags.
struct InputSystem : EngineSystem {
  // What holds for one frame only.
  struct Frame {
    Vec2 delta;
    float spread = 0;  // screen pixels
    bool went_down = false, went_up = false, back = false;
  };
  struct Press {
    Handle<Node> node;
    // Empty when no node took the drag; the pressed node still hears of it.
    Handle<Node> drag_taker;
    double since = 0;
    bool dragging = false;
    // The long press was offered already, or a second finger has ruled it out.
    bool held_long = false;
    bool used_up = false;  // no click will follow
  };

  std::vector<std::function<void()>> pending;
  Frame frame;
  std::optional<Press> press;
  Vec2 position, press_position;
  std::optional<Vec2> second_finger;
  bool down = false;
  bool enabled = true;
  Handle<Node> pressed;  // it lasts through the frame of the release
  Handle<Node> selected, hovered, fall_through;
  Handle<Camera> press_camera;
  double last_event = 0;  // unscaled game time

  ~InputSystem() override { ScreenRest::SetAtRest(false); }  // the next engine starts awake

  void BeginFrame() override {
    frame = {};
    // Done ahead of the events, so that a release handled below leaves the node readable until the
    // next frame.
    if (!press) pressed = nullptr;
    // A pointer held down counts as activity, so the screen does not go to rest under a finger.
    if (!pending.empty() || down) last_event = FrameClock::UnscaledNow();
    ScreenRest::SetAtRest(FrameClock::UnscaledNow() - last_event >= ScreenRest::kSeconds);
    // The queue is emptied before it runs: an event that a listener injects now waits for the next
    // frame, and the list being walked does not change.
    for (const auto& event : std::exchange(pending, {})) event();
    if (frame.delta != Vec2{} && !down) Hover(FindPointerHit(position).node);
    if (press && !press->dragging && !press->held_long &&
        FrameClock::UnscaledNow() - press->since >= Input::kLongPressSeconds) {
      // Set before the call, so that a press offers this only once. The listener may end the
      // press, hence the second look at it.
      press->held_long = true;
      if (Tell(Audience(*press, false), &PointerListener::OnLongPress) && press) press->used_up = true;
    }
  }

  // Those on the pressed node, and those on the node that took its drag.
  Components Audience(const Press& of, bool of_drag) {
    Components all = ListenersOn<PointerListener>(of.node);
    if (of_drag) all.AddRange(ListenersOn<PointerListener>(of.drag_taker));
    // The pressed node may have taken the drag itself and would otherwise hear everything twice.
    return all.Distinct();
  }

  void Hover(const Handle<Node>& node) {
    if (node == hovered) return;
    Tell(ListenersOn<PointerListener>(std::exchange(hovered, node)), &PointerListener::OnHover, false);
    Tell(ListenersOn<PointerListener>(node), &PointerListener::OnHover, true);
  }

  void Pointer(Vec2 point, bool is_down) {
    // Needs the old position, so it comes before the exchange. With the second finger at x 300, a
    // pointer that goes from 200 to 180 widens the gap from 100 to 120, a spread of 20.
    if (second_finger && down) Spread(Distance(position, *second_finger), Distance(point, *second_finger));
    const Vec2 step = point - std::exchange(position, point);
    if (down || !is_down) frame.delta += step;  // a finger that lands has not moved
    // Listeners get design units while frame.delta stays in pixels: 30 pixels at a scale of 1.5
    // are 20 units.
    if (press && step != Vec2{} && !second_finger) Drag(step / Screen::Scale());
    // The button state is kept up to date even while input is switched off. A finger that landed
    // then begins no press when input comes back; it has to lift and land again.
    if (std::exchange(down, is_down) == is_down || !enabled) return;
    (is_down ? frame.went_down : frame.went_up) = true;
    is_down ? BeginPress() : EndPress(true);
  }

  void SecondFinger(Vec2 point, bool is_down) {
    if (second_finger && down) Spread(Distance(position, *second_finger), Distance(position, point));
    second_finger = is_down ? std::optional(point) : std::nullopt;
    // From here on the press can only become or remain a drag; click and long press are ruled out,
    // even after the finger lifts.
    if (press) press->used_up = press->held_long = true;
  }

  void Spread(float before, float after) {
    if (enabled) frame.spread += after - before;
  }

  void BeginPress() {
    const PointerHit hit = FindPointerHit(position);
    pressed = hit.node ? hit.node : Input::FallThrough();
    // No camera hit the fall-through node, so the first camera serves for it.
    press_camera = hit.node ? hit.camera : Camera::All().GetOr(0);
    press_position = position;
    // Set before any listener is told, since selecting can already lead to a cancelled press;
    // hence the check below.
    press = {.node = pressed, .since = FrameClock::UnscaledNow()};
    Input::Select(pressed);
    if (press) Tell(Audience(*press, false), &PointerListener::OnPress, true);
  }

  void Drag(Vec2 step) {
    if (!press->dragging) {
      // The first step covers the whole way since the press, so what is dragged does not lag
      // behind by the threshold. Three moves of 4 units each give 4, 8 and then 12, which starts
      // the drag with a step of 12.
      step = (position - press_position) / Screen::Scale();
      if (step.Length() < Input::kDragThreshold) return;
      const Handle<Node> taker = OfferUpwards(press->node, &PointerListener::TakesDrag, step.Normalized());
      if (!press) return;
      press->drag_taker = taker;
      press->dragging = press->used_up = true;
      Tell(Audience(*press, true), &PointerListener::OnDragStart);
    }
    if (press) Tell(Audience(*press, true), &PointerListener::OnDrag, step);
  }

  void EndPress(bool released) {
    if (!press) return;
    // Emptied before the calls, so that a listener that cancels the press ends nothing twice. The
    // order is drag end, drop, release, click.
    const Press ended = *std::exchange(press, {});
    if (ended.dragging) {
      Tell(Audience(ended, true), &PointerListener::OnDragEnd);
      // A cancelled drag drops on nothing.
      const Handle<Node> below = released ? FindPointerHit(position, ended.node).node : nullptr;
      Tell(ListenersOn<PointerListener>(below), &PointerListener::OnDrop, ended.node);
    }
    Tell(Audience(ended, false), &PointerListener::OnPress, false);
    if (released && !ended.used_up) Tell(Audience(ended, false), &PointerListener::OnClick);
  }

  void Wheel(float notches) {
    if (!enabled) return;
    const Handle<Node> node = FindPointerHit(position).node;
    // Reads the member and not FallThrough(), so that a turn of the wheel creates no node.
    OfferUpwards(node ? node : fall_through, &PointerListener::OnWheel, notches);
  }

  void KeyDown(Key key) {
    if (!enabled) return;
    // The selected node comes first; a back key that it leaves unused is kept for BackPressed.
    if (!Tell(ListenersOn<KeyListener>(selected), &KeyListener::OnKey, key) && key == Key::Back) frame.back = true;
  }
};

InputSystem& State() { return Engine::Current().Use<InputSystem>(); }

void Queue(std::function<void()> event) { State().pending.push_back(std::move(event)); }

}  // namespace

namespace Input {

Vec2 Position() { return State().position; }
Vec2 PressPosition() { return State().press_position; }
bool IsDown() { return State().down && State().enabled; }
bool WentDown() { return State().frame.went_down; }
bool WentUp() { return State().frame.went_up; }
int TouchCount() { return IsDown() ? 1 + State().second_finger.has_value() : 0; }
float Spread() { return State().frame.spread; }
bool BackPressed() { return State().frame.back; }

Handle<Node> Pressed() { return State().pressed; }
Handle<Node> Selected() { return State().selected; }
Handle<Camera> PressCamera() { return State().press_camera; }

void Select(const NodeLike& node) {
  const Handle<Node> chosen = node ? node->GetNode() : nullptr;
  if (chosen == State().selected) return;
  // The selection changes before either node hears of it. If the old node's listener selects
  // something else, the check below keeps the chosen one from being told that it is selected.
  Tell(ListenersOn<PointerListener>(std::exchange(State().selected, chosen)), &PointerListener::OnSelect, false);
  if (chosen == State().selected) Tell(ListenersOn<PointerListener>(chosen), &PointerListener::OnSelect, true);
}

Handle<Node> FallThrough() {
  Handle<Node>& node = State().fall_through;
  // Created at first use, and again should it have been destroyed.
  if (!node) {
    node = Node::Create("FallThrough");
    node->KeepAcrossScenes();
  }
  return node;
}

Handle<Node> HitTest(Vec2 point) { return FindPointerHit(point).node; }
void CancelPress() { State().EndPress(false); }

void SetEnabled(bool enabled) {
  State().enabled = enabled;
  if (!enabled) CancelPress();
}
bool IsEnabled() { return State().enabled; }

void InjectPointer(Vec2 point, bool down) {
  Queue([=] { State().Pointer(point, down); });
}
void InjectSecondFinger(Vec2 point, bool down) {
  Queue([=] { State().SecondFinger(point, down); });
}
void InjectWheel(float notches) {
  Queue([=] { State().Wheel(notches); });
}
void InjectText(std::string text) {
  // The selected node is looked up when the event runs, so a press queued earlier decides who gets
  // the text.
  Queue([text = std::move(text)] { Tell(ListenersOn<KeyListener>(State().selected), &KeyListener::OnText, text); });
}
void InjectKey(Key key) {
  Queue([=] { State().KeyDown(key); });
}

}  // namespace Input

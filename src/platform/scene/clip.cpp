/*
 * Plays keyframed clips on the properties of nodes and picks clips by rules. Clip::Read turns XML
 * into tracks and sorted events. ClipPlayer::Begin binds the tracks to accessors, pairs of a
 * getter and a setter, and keeps them as channels. Each frame Advance moves the time, Sample
 * writes the curve values through the channels and FireEvents calls the methods of the events
 * passed. Setters and handlers may start or stop clips on the same player, so `run_` counts these
 * changes and running loops give up when it moves. StateController plays the clip named after its
 * state.
 */
#include "platform/scene/clip.h"

#include "platform/scene/attribute.h"
#include "platform/scene/life_cycle.h"
#include "platform/scene/rest.h"
#include "platform/scene/scene_library.h"
#include "platform/scene/tween.h"
#include "platform/scene/words.h"

namespace {

// A number that a track can drive.
struct Accessor {
  std::function<float()> get;
  std::function<void(float)> set;
  bool multiplies = false;  // how a relative track combines with the resting value
};

// A part of a node's local pose.
struct PoseProperty {
  std::string_view name;
  Vec3 (Node::*get)() const;
  void (Node::*set)(Vec3);
  float Vec3::* axis;
};
constexpr PoseProperty kPoseProperties[] = {
    {"x", &Node::LocalPosition, &Node::SetLocalPosition, &Vec3::x},
    {"y", &Node::LocalPosition, &Node::SetLocalPosition, &Vec3::y},
    {"z", &Node::LocalPosition, &Node::SetLocalPosition, &Vec3::z},
    {"rotationX", &Node::LocalEuler, &Node::SetLocalEuler, &Vec3::x},
    {"rotationY", &Node::LocalEuler, &Node::SetLocalEuler, &Vec3::y},
    {"rotation", &Node::LocalEuler, &Node::SetLocalEuler, &Vec3::z},
    {"scaleX", &Node::LocalScale, &Node::SetLocalScale, &Vec3::x},
    {"scaleY", &Node::LocalScale, &Node::SetLocalScale, &Vec3::y},
};

const PoseProperty* FindPoseProperty(std::string_view name) {
  const auto found = std::ranges::find(kPoseProperties, name, &PoseProperty::name);
  return found == std::end(kPoseProperties) ? nullptr : found;
}

// "Class.field", or "Class.field.x" for a part of a vector or colour.
struct FieldPath {
  const ClassInfo* owner = nullptr;
  TypeKind kind = TypeKind::Float;
  const FieldInfo* field = nullptr;
  size_t part = 0;

  static std::optional<FieldPath> Parse(std::string_view text) {
    const std::vector<std::string_view> names = SplitPieces(text, '.');
    if (names.size() != 2 && names.size() != 3) return std::nullopt;
    FieldPath path{FindClass(names[0])};
    path.field = path.owner ? path.owner->FindField(names[1]) : nullptr;
    if (!path.field || !path.owner->IsA(ClassOf<Component>())) return std::nullopt;
    const TypeKind kind = path.field->type->kind;
    if (names.size() == 2) {
      path.kind = kind;
      // Relies on the order of TypeKind: the kinds up to Double are those that can be driven as
      // one number. Vectors and colours need a third name for the part.
      return kind <= TypeKind::Double ? std::optional(path) : std::nullopt;
    }
    const std::string_view parts = kind == TypeKind::Color  ? "rgba"
                                   : kind == TypeKind::Vec3 ? "xyz"
                                   : kind == TypeKind::Vec2 ? "xy"
                                                            : "";
    // The index in the letters is the offset in floats: "Class.field.a" on a colour gives part 3.
    // The length check stops "gb" from matching as a substring of "rgba". `kind` stays Float, as
    // each part is one.
    path.part = names[2].size() == 1 ? parts.find(names[2]) : parts.npos;
    return path.part != parts.npos ? std::optional(path) : std::nullopt;
  }
};

std::optional<Accessor> AccessField(const Node& node, const FieldPath& path, Handle<SceneObject>& subject) {
  for (const Ref<Component>& component : node.ComponentView()) {
    void* instance = path.owner->fromObject(component.Get());
    if (!instance) continue;
    // The accessors below point straight into this component, so the component, not the node,
    // decides how long they may be used.
    subject = component;
    void* storage = path.field->In(instance);
    if (path.kind == TypeKind::Float) {
      float* number = static_cast<float*>(storage) + path.part;
      return Accessor{[number] { return *number; }, [number](float value) { *number = value; }};
    }
    if (path.kind == TypeKind::Bool) {
      bool* flag = static_cast<bool*>(storage);
      // Curves give fractions, so a flag switches at one half: 0.4 writes false and 0.5 writes
      // true.
      return Accessor{[flag] { return *flag ? 1.0f : 0.0f; }, [flag](float value) { *flag = value >= 0.5f; }};
    }
    const TypeInfo* type = path.field->type;
    return Accessor{[=] { return ReadValue(*type, storage).As<float>(); },
                    [=](float value) { WriteValue(*type, storage, value); }};
  }
  return std::nullopt;
}

// The accessor may be used for as long as `subject` exists.
std::optional<Accessor> Access(Node& node, std::string_view property, Handle<SceneObject>& subject) {
  subject = &node;
  if (const PoseProperty* pose = FindPoseProperty(property)) {
    auto set = [&node, pose](float value) {
      // The node only takes whole vectors, so the other two axes are read and written back
      // unchanged.
      Vec3 whole = (node.*pose->get)();
      whole.*pose->axis = value;
      (node.*pose->set)(whole);
    };
    return Accessor{[&node, pose] { return (node.*pose->get)().*pose->axis; }, set, property.starts_with("scale")};
  }
  if (property == "active") {
    return Accessor{[&node] { return node.IsActive() ? 1.0f : 0.0f; },
                    [&node](float value) { node.SetActive(value >= 0.5f); }};
  }
  if (property == "alpha") {
    // The targets are collected once, when the clip begins. The subject stays the node, so each
    // handle is checked on use in case its component is gone. Reading takes the first target to
    // stand for all.
    const auto targets = Fadable::Of(&node).Select([](const Handle<Component>& each) { return each.As<Fadable>(); });
    if (targets.Empty()) return std::nullopt;
    auto set = [targets](float value) {
      for (const Handle<Fadable>& each : targets) {
        if (each) each->SetAlpha(value);
      }
    };
    return Accessor{[first = targets.First()] { return first ? first->GetAlpha() : 1; }, set, true};
  }
  const std::optional<FieldPath> path = FieldPath::Parse(property);
  return path ? AccessField(node, *path, subject) : std::nullopt;
}

// Number of the step that the shared clock is in; with a step of 0.5, a time of 1.25 gives 2.
// `step` must be above zero.
int64_t ClockStep(float step) { return static_cast<int64_t>(std::floor(FrameClock::Now() / step)); }

void RequireOnly(const XmlElement& element, std::initializer_list<std::string_view> known) {
  for (const XmlAttribute& attribute : element.attributes) {
    if (std::ranges::find(known, attribute.name) != known.end()) continue;
    throw FormatError(Format("<{0}> has no attribute '{1}'", element.tag, attribute.name));
  }
}

void ReadClipEntry(const XmlElement& element, Clip& clip) {
  if (element.tag == "Track") {
    RequireOnly(element, {"node", "property", "relative", "keys"});
    clip.AddTrack({std::string(element.ValueOf("node")), std::string(element.ValueOf("property")),
                   element.ValueOf("relative") == "true", Curve::Parse(element.ValueOf("keys"))});
  } else if (element.tag == "Event" && element.Find("call")) {
    RequireOnly(element, {"time", "call", "with"});
    clip.AddEvent({ReadNumber(element.ValueOf("time")), std::string(element.ValueOf("call")),
                   ReadArguments(element.ValueOf("with"))});
  } else {
    throw FormatError("a clip holds <Track> and <Event call=...> elements");
  }
}

}  // namespace

void Clip::AddTrack(Track track) {
  if (track.property == "scale") {
    // The two axes become tracks of their own, so each has its own channel and resting value.
    for (const char* axis : {"scaleX", "scaleY"}) AddTrack({track.path, axis, track.relative, track.curve});
    return;
  }
  // Only the name is checked here. Whether a node has such a component is known when a player
  // begins the clip.
  if (!FindPoseProperty(track.property) && track.property != "active" && track.property != "alpha" &&
      !FieldPath::Parse(track.property)) {
    throw FormatError(Format("a clip cannot drive '{0}'", track.property));
  }
  length = std::max(length, track.curve.Length());
  tracks_.push_back(std::move(track));
}

void Clip::AddEvent(Event event) {
  length = std::max(length, event.time);
  // upper_bound places an event after others of the same time, so these fire in the order in which
  // they were added.
  const auto place = std::ranges::upper_bound(events_, event.time, {}, &Event::time);
  events_.insert(place, std::move(event));
}

Ref<Clip> Clip::Read(const XmlElement& element) {
  const Ref<Clip> clip = New<Clip>();
  // Follows the element being read, so that the error below names the place of the faulty entry
  // and not of the whole clip.
  const XmlElement* reading = &element;
  try {
    if (element.tag != "Clip" || !element.Find("name")) throw FormatError("expected <Clip name=...>");
    RequireOnly(element, {"name", "length", "wrap", "restStep"});
    clip->name = element.ValueOf("name");
    // Must come before the children, which can only raise the length: with length="1", an event at
    // 1.5 makes it 1.5, while length="2" stays 2.
    if (element.Find("length")) clip->length = ReadNumber(element.ValueOf("length"));
    if (element.Find("restStep")) clip->restStep = ReadNumber(element.ValueOf("restStep"));
    if (element.Find("wrap")) clip->wrap = ParseEnum<ClipWrap>(element.ValueOf("wrap"), true);
    for (const XmlElement& child : element.children) ReadClipEntry(*(reading = &child), *clip);
  } catch (const FormatError& error) {
    throw FormatError(reading->place.Say(error.what()));
  }
  return clip;
}

List<Ref<Clip>> Clip::LoadSet(const std::string& set) {
  auto& known = SceneLibrary::Get().clipSets;
  if (const auto found = known.find(set); found != known.end()) return found->second;
  const std::string path = "clips/" + set + ".xml";
  const std::optional<std::string> text = Resources::ReadFile(path);
  if (!text) throw KeyError(Format("there is no clip set '{0}'", set));
  const XmlElement document = XmlElement::Parse(*text, "assets/" + path);
  List<Ref<Clip>> clips;
  for (const XmlElement& element : document.children) clips.Add(Read(element));
  // Stored only after every clip was read, so a set that failed is not remembered and the next
  // call reads it again.
  return known[set] = clips;
}

struct ClipPlayer::Channel {
  // The channel holds its own reference, so its track index stays valid when AddClip puts another
  // clip in the entry.
  Ref<Clip> clip;
  size_t track;
  Handle<SceneObject> subject;
  Accessor accessor;
  float rest;   // what the property was before the clip
  float shown;  // what the clip made it last
};

// Defined here because Channel is a complete type only in this file.
ClipPlayer::ClipPlayer() = default;
ClipPlayer::~ClipPlayer() = default;

int ClipPlayer::IndexOf(std::string_view name) const {
  const auto found = std::ranges::find_if(entries_, [name](const Entry& entry) { return entry.clip->name == name; });
  return found == entries_.end() ? -1 : static_cast<int>(found - entries_.begin());
}

void ClipPlayer::AddClip(const Ref<Clip>& clip) {
  const int index = IndexOf(clip->name);
  if (index < 0) return entries_.push_back({clip});
  // Replaced in place: `current_` and `queue_` hold indices into the entries, and the entry keeps
  // its speed. If the clip is playing, it starts again, since its channels were bound to the old
  // tracks.
  entries_[index].clip = clip;
  if (index == current_ && playing_) Begin(index);
}

void ClipPlayer::AddClips(const std::string& set) {
  for (const Ref<Clip>& clip : Clip::LoadSet(set)) AddClip(clip);
}

bool ClipPlayer::HasClip(std::string_view name) const { return IndexOf(name) >= 0; }

List<std::string> ClipPlayer::ClipNames() const {
  List<std::string> names;
  for (const Entry& entry : entries_) names.Add(entry.clip->name);
  return names;
}

float ClipPlayer::Length(std::string_view name) const {
  return HasClip(name) ? entries_[IndexOf(name)].clip->length : 0;
}

float ClipPlayer::Speed(std::string_view name) const { return HasClip(name) ? entries_[IndexOf(name)].speed : 1; }

void ClipPlayer::SetSpeed(std::string_view name, float speed) {
  // Negative speeds, and NaN too, become 0, which holds the clip at its time. Advance relies on a
  // speed that never runs backwards.
  if (HasClip(name)) entries_[IndexOf(name)].speed = speed > 0 ? speed : 0;
}

std::string ClipPlayer::CurrentClip() const { return current_ < 0 ? "" : entries_[current_].clip->name; }

bool ClipPlayer::Play(const std::string& name) {
  const int index = IndexOf(name);
  if (index < 0) return false;
  queue_.clear();
  // A clip that is already playing goes on without a restart and only loses its queue. One that
  // has ended or was stopped begins again.
  if (!playing_ || index != current_) Begin(index);
  return true;
}

bool ClipPlayer::Queue(const std::string& name) {
  // With nothing playing there is no end to wait for, so the clip starts at once. An unknown name
  // also goes to Play, which returns false and leaves the queue alone.
  if (!playing_ || !HasClip(name)) return Play(name);
  queue_.push_back(IndexOf(name));
  return true;
}

void ClipPlayer::Stop() {
  // Properties stay as the clip last set them. The channels are kept, so the next Begin can still
  // put the resting values back.
  playing_ = false;
  queue_.clear();
  ++run_;
}

void ClipPlayer::SetTime(float seconds) {
  time_ = seconds > 0 ? seconds : 0;
  // Lets an event at exactly this time fire on the next Advance, which otherwise leaves out the
  // start of its interval.
  at_start_ = true;
  // No clock step has this number, so the next Advance samples even while the screen is at rest.
  shown_step_ = -1;
  ++run_;
}

void ClipPlayer::Begin(int index) {
  // The old clip lets go of its properties. One that something else has changed since then stays as it is.
  for (const Channel& channel : std::exchange(channels_, {})) {
    // `shown` was read back through the same getter, so the exact comparison holds unless
    // something else wrote to the property.
    if (channel.subject && channel.accessor.get() == channel.shown) channel.accessor.set(channel.rest);
  }
  current_ = index;
  playing_ = true;
  SetTime(0);
  const Ref<Clip> clip = entries_[index].clip;
  for (size_t i = 0; i < clip->Tracks().size(); ++i) {
    const Clip::Track& track = clip->Tracks()[i];
    Handle<Node> node = track.path.empty() ? GetNode() : GetNode()->Find(track.path);
    // A path that does not lead straight to a node is searched for deeper down. A track that finds
    // no node or property gets no channel and is skipped.
    if (!node) node = GetNode()->FindDeep(track.path);
    Handle<SceneObject> subject;
    const std::optional<Accessor> accessor = node ? Access(*node, track.property, subject) : std::nullopt;
    // The resting value is read only now, after the old clip has let go; earlier it would be the
    // old clip's value.
    if (accessor) channels_.push_back({clip, i, subject, *accessor, accessor->get(), accessor->get()});
  }
}

void ClipPlayer::Sample() {
  if (current_ < 0) return;
  const Clip& clip = *entries_[current_].clip;
  // The way back mirrors the time: with a length of 2, a time of 3 samples the curve at 1.
  const float time = clip.wrap == ClipWrap::PingPong && time_ > clip.length ? 2 * clip.length - time_ : time_;
  shown_step_ = clip.restStep > 0 ? ClockStep(clip.restStep) : -1;
  const uint32_t run = run_;
  for (size_t i = 0; i < channels_.size(); ++i) {
    const Channel& channel = channels_[i];
    if (!channel.subject) continue;
    const Clip::Track& track = channel.clip->Tracks()[channel.track];
    float value = track.curve.Evaluate(time);
    // With a resting value of 2 and a curve value of 0.5, a scale becomes 1 and a position 2.5.
    if (track.relative) value = channel.accessor.multiplies ? channel.rest * value : channel.rest + value;
    channel.accessor.set(value);
    if (run != run_) return;  // activating a node ran a hook that plays something else
    // Read back because the property may store something else than was written: a flag given 0.7
    // reads as 1. The setter may also have destroyed the subject.
    if (channel.subject) channels_[i].shown = channel.accessor.get();
  }
}

bool ClipPlayer::FireEvents(float from, float to, bool include_from) {
  // Its own reference keeps the clip and its events alive if a handler replaces the entry.
  const Ref<Clip> clip = entries_[current_].clip;
  const uint32_t run = run_;
  for (const Clip::Event& event : clip->Events()) {
    // The interval leaves out its start and includes its end, so frames from 0 to 0.5 and from 0.5
    // to 1 fire an event at 0.5 once.
    if (event.time > to || event.time < from || (event.time == from && !include_from)) continue;
    RunGuarded([&] {
      // A method that does not take the arguments gets a second chance without them; the error is
      // logged only when both calls fail.
      if (GetNode()->CallByName(event.method, event.arguments) || GetNode()->CallByName(event.method)) return;
      Log::Error("Nothing on {0} takes the event '{1}' of the clip '{2}'", GetNode()->Path(), event.method, clip->name);
    });
    if (run != run_ || IsDestroyed()) return false;
  }
  return true;
}

// One round at a time, so that a long frame skips no event. Those of a ping-pong clip fire on the way out.
void ClipPlayer::Advance(float seconds) {
  while (playing_) {
    // A copy, since setters and handlers may change the entries while this round is still being
    // worked on.
    const Entry entry = entries_[current_];
    const float round = entry.clip->length * (entry.clip->wrap == ClipWrap::PingPong ? 2 : 1);
    const float from = time_;
    const float wanted = from + seconds * entry.speed;
    // The tolerance ends a round that rounding errors left just short, instead of leaving a sliver
    // for the next frame.
    const bool reaches_end = wanted + FrameClock::kTolerance >= round;
    // Stops exactly at the end, so the last pose is shown and events there fire before anything
    // new begins.
    time_ = reaches_end ? round : wanted;
    const bool include_from = std::exchange(at_start_, false);
    const uint32_t run = run_;
    const float step = entry.clip->restStep;
    // On a resting screen, a clip with a rest step is sampled only when the clock enters a new
    // step. Time and events go on, and the end of a round is always sampled.
    const bool held = step > 0 && !reaches_end && shown_step_ == ClockStep(step) && ScreenRest::AtRest();
    if (!held) Sample();
    if (run != run_ || IsDestroyed() || !FireEvents(from, time_, include_from) || !reaches_end) return;

    // The time left over goes to the next round: a round of 1 at speed 2, from 0.75 with 0.5
    // seconds, wants 1.75 and leaves 0.375. The clamp covers an end reached early by the
    // tolerance, and zero speed must not divide.
    seconds = entry.speed > 0 ? std::clamp((wanted - round) / entry.speed, 0.0f, seconds) : 0;
    // A queued clip takes over at the end of a round, even from a clip that would loop.
    if (!queue_.empty()) {
      const int next = queue_.front();
      queue_.erase(queue_.begin());
      Begin(next);
    } else if (entry.clip->wrap == ClipWrap::Once) {
      playing_ = false;
    } else if (round > FrameClock::kTolerance * 10) {
      SetTime(0);
    } else {
      return;
    }
    if (!IsRunning()) return;
  }
}

void ClipPlayer::OnFrame() { Advance(FrameClock::Delta()); }

void ClipPlayer::OnEnable() {
  // Samples at once, so the node does not show its resting pose until the next frame. A clip that
  // was playing when the component was disabled goes on where it was.
  if (!playing_ && Play(autoPlay)) Sample();
}

bool ClipPlayer::SetAttribute(const SceneAttribute& attribute) {
  if (!attribute.Is("clips")) return false;
  for (std::string_view set : attribute.AsWords()) AddClips(std::string(set));
  return true;
}

void ClipPlayer::CopyFrom(const Component& original, const CopyMap& map) {
  // Copies the clips and their speeds but not the playback: the channels are bound to the
  // original's nodes.
  entries_ = static_cast<const ClipPlayer&>(original).entries_;
}

void StateController::SetRules(std::string_view text) {
  rules_.clear();
  for (std::string_view rule : SplitPieces(text, ';')) {
    const std::vector<std::string_view> words = SplitWords(rule);
    // A rule has exactly five words: from, ">", to, then "if" and a flag, or "at end".
    if (words.size() != 5 || words[1] != ">" || (words[3] != "if" && (words[3] != "at" || words[4] != "end"))) {
      throw FormatError(Format("'{0}' is not a rule like 'a > b if flag' or 'a > b at end'", rule));
    }
    const bool negated = words[4].starts_with('!');
    const std::string_view parameter = words[3] == "if" ? words[4].substr(negated ? 1 : 0) : "";
    // "a > b if !flag" is stored as a, b, "flag" and false. For "at end" the parameter is empty,
    // which OnFrame takes as the sign to wait for the clip.
    rules_.push_back({std::string(words[0]), std::string(words[2]), std::string(parameter), !negated});
  }
}

void StateController::SetBool(const std::string& parameter, bool value) {
  // Erasing first keeps a name in the list at most once. Only true flags are listed, so a flag
  // that was never set reads as false.
  std::erase(raised_, parameter);
  if (value) raised_.push_back(parameter);
}

bool StateController::GetBool(const std::string& parameter) const { return std::ranges::count(raised_, parameter) > 0; }

bool StateController::SetAttribute(const SceneAttribute& attribute) {
  if (attribute.Is("rules")) SetRules(attribute.Text());
  return attribute.Is("rules");
}

void StateController::CopyFrom(const Component& original, const CopyMap& map) {
  rules_ = static_cast<const StateController&>(original).rules_;
}

void StateController::OnEnable() {
  if (state_.empty()) Enter(start);
}

void StateController::Enter(const std::string& state) {
  // The state changes even without a player or a clip of that name, so rules work without
  // animation.
  state_ = state;
  if (const Handle<ClipPlayer> player = Get<ClipPlayer>()) player->Play(state);
}

void StateController::OnFrame() {
  if (state_.empty()) Enter(start);
  const Handle<ClipPlayer> player = Get<ClipPlayer>();
  for (const Rule& rule : rules_) {
    // "*" matches every state but the rule's own target; otherwise its flag would enter that state
    // again on each frame.
    if (rule.from != state_ && (rule.from != "*" || rule.to == state_)) continue;
    // A rule "at end" applies once the state's clip no longer plays, and at once when there is no
    // player.
    const bool applies =
        rule.parameter.empty() ? !player || !player->IsPlayingClip(state_) : GetBool(rule.parameter) == rule.wanted;
    // The first rule that applies wins, so their order is their priority, and there is at most one
    // change by rule in a frame.
    if (applies) return Enter(rule.to);
  }
}

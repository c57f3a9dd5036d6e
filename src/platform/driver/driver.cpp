#include "platform/driver/driver.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/physics/physics.h"
#include "platform/scene/scene.h"
#include "platform/scene/words.h"

namespace {

constexpr int kDragFrames = 15;
constexpr int kRestFrames = 6;  // at the end of a drag, so that it is not a fling

bool IsQuoted(std::string_view text) { return text.size() >= 2 && text.front() == '"' && text.back() == '"'; }
std::string Unquote(std::string_view text) {
  return std::string(IsQuoted(text) ? text.substr(1, text.size() - 2) : text);
}

// The last name is the node's own; those before it belong to ancestors, in order but not necessarily adjacent.
bool HasPath(const Node& node, std::span<const std::string_view> names) {
  if (names.empty() || node.Name() != names.back()) return false;
  size_t missing = names.size() - 1;
  for (const Node* above = node.ParentPointer(); above && missing > 0; above = above->ParentPointer()) {
    if (above->Name() == names[missing - 1]) --missing;
  }
  return missing == 0 || (missing == 1 && node.GetScene()->Name() == names[0]);
}

void CollectNamed(const Node& node, std::span<const std::string_view> names, List<Handle<Node>>& found) {
  if (!node.IsActiveInScene()) return;
  if (HasPath(node, names)) found.Add(node.GetNode());
  for (const Ref<Node>& child : node.ChildView()) CollectNamed(*child, names, found);
}

// Takes the first word, or quoted text, off the line.
std::string TakeWord(std::string_view& line) {
  if (line.empty()) throw DriveError("the command needs more arguments");
  const size_t end = std::min(line.find(' ', line.front() == '"' ? line.find('"', 1) : 0), line.size());
  const std::string word(line.substr(0, end));
  line = TrimSpaces(line.substr(end));
  return word;
}

void DescribeTree(const Node& node, const List<SeenWidget>& widgets, int depth, std::string& out) {
  const size_t start = out.size();
  out += std::string(depth * 2, ' ') + node.Name();
  bool shows = false;
  for (const SeenWidget& widget : widgets.Items()) {
    if (widget.node != &node) continue;
    shows = true;
    if (!widget.text.empty()) out += " \"" + Text::Replace(widget.text, "\n", "\\n") + "\"";
    out +=
        Format(" ({0:0},{1:0} {2:0}x{3:0})", widget.place.x, widget.place.y, widget.place.width, widget.place.height);
  }
  out += "\n";
  const size_t own_end = out.size();
  for (const Ref<Node>& child : node.ChildView()) {
    if (child->IsActive()) DescribeTree(*child, widgets, depth + 1, out);
  }
  if (!shows && out.size() == own_end) out.resize(start);
}

}  // namespace

// Exceptions may be logged on any thread.
struct Driver::ExceptionLog {
  std::mutex mutex;
  List<std::string> messages;
  Log::Listener listener{[this](const LogEntry& entry) {
    const std::lock_guard lock(mutex);
    // Where it was thrown goes with it: a failure seen once in many runs must tell which handle or call it was.
    if (entry.level == LogLevel::Exception)
      messages.Add(entry.stackTrace.empty() ? entry.message : entry.message + "\n" + entry.stackTrace);
  }};
};

Driver::Driver(Engine& engine, FrontEnd& front_end)
    : engine_(engine), front_end_(front_end), exceptions_(std::make_unique<ExceptionLog>()) {}

Driver::~Driver() = default;

void Driver::FailOnLoggedException() {
  const std::lock_guard lock(exceptions_->mutex);
  const List<std::string> messages = std::exchange(exceptions_->messages, {});
  if (!messages.Empty()) throw DriveError("an exception was logged: " + Text::Join(messages, "; "));
}

void Driver::Step() {
  // While an answer is on its way the game's clock keeps the pace of the wall, as on a device: a count the player
  // sees runs out when the server's own time for it does, however long a busy machine takes over each frame, and a
  // time-out does not win the race by stepping ahead of the answer. A stall counts as one long frame of 100 ms at
  // most, as a hitch would. Otherwise the frames are the engine's own length, as fast as the machine steps them.
  using Clock = std::chrono::steady_clock;
  if (engine_.IsAwaitingOutside()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const Clock::time_point start = Clock::now();
    const float since = std::chrono::duration<float>(start - lastStep_).count();
    lastStep_ = start;
    engine_.Step(std::clamp(since, 0.002f, 0.1f));
  } else {
    lastStep_ = Clock::now();
    engine_.Step();
  }
  FailOnLoggedException();
}

// A widget's node may have been destroyed since: its handle is empty then, and a search passes over it.
const List<SeenWidget>& Driver::Seen() {
  const int64_t frame = FrameClock::Frame();
  const Vec2 size = front_end_.Size();
  if (waiting_ == 0 || !seen_ || seen_->frame != frame || seen_->size != size) {
    seen_ = SeenScreen{.frame = frame, .size = size, .widgets = front_end_.VisibleWidgets()};
  }
  return seen_->widgets;
}

List<Driver::Match> Driver::FindAll(const std::string& target) {
  std::string_view wanted = target;
  const size_t hash = wanted.rfind('#');
  const std::optional<int> number = hash == wanted.npos ? std::nullopt : Text::TryParseInt(wanted.substr(hash + 1));
  if (number) wanted = wanted.substr(0, hash);

  const List<SeenWidget>& widgets = Seen();
  List<Handle<Node>> nodes;
  if (IsQuoted(wanted)) {
    nodes = widgets.Where([text = Unquote(wanted)](const SeenWidget& each) { return each.node && each.text == text; })
                .Select(&SeenWidget::node);
  } else {
    for (const Handle<Node>& root : Scenes::Roots()) CollectNamed(*root, SplitPieces(wanted, '/'), nodes);
  }

  const Rect screen{0, 0, front_end_.Size().x, front_end_.Size().y};
  List<Match> matches;
  for (const Handle<Node>& node : nodes) {
    Match match{node};
    std::optional<Rect> own, all;
    for (const SeenWidget& widget : widgets.Items()) {
      if (!widget.node || !widget.node->IsInside(node) || !widget.place.Overlaps(screen)) continue;
      const Rect place = widget.place.Intersection(screen);
      all = all ? all->Union(place) : place;
      if (widget.node == node) own = place;
      if (!widget.text.empty()) match.texts.Add(widget.text);
    }
    // Without widgets, only what the world's ray casts can hit counts as being there.
    std::optional<Vec2> point;
    if (all) {
      point = own.value_or(*all).Center();
    } else if (node->GetInChildren<BoxCollider>()) {
      point = front_end_.PointOf(*node);
    }
    if (!point || !screen.Contains(*point)) continue;
    match.point = *point;
    matches.Add(match);
  }
  if (!number) return matches;
  return matches.HasIndex(*number - 1) ? List<Match>{matches[*number - 1]} : List<Match>();
}

List<Driver::Match> Driver::Require(const std::string& target) {
  List<Match> matches = FindAll(target);
  if (matches.Empty()) throw DriveError(Format("{0} is not on the screen", target));
  return matches;
}

std::optional<Vec2> Driver::FreePoint(const List<Match>& matches, Handle<Node>& cover) {
  for (const Match& match : matches) {
    cover = front_end_.HitTest(match.point);
    if (!cover || cover->IsInside(match.node) || match.node->IsInside(cover)) return match.point;
  }
  return std::nullopt;
}

Vec2 Driver::PointToPress(const std::string& target) {
  Handle<Node> cover;
  if (const std::optional<Vec2> point = FreePoint(Require(target), cover)) return *point;
  throw DriveError(Format("{0} is covered by {1}", target, cover->Path()));
}

void Driver::Pointer(Vec2 point, bool down) {
  front_end_.InjectPointer(point, down);
  Step();
}

void Driver::Tap(const std::string& target) { Hold(target, 0.05f); }

// As a player does, the press waits for what passes over the target (a toast, a battle's loading cover) to go. The
// look that finds the target free is the one whose point is pressed: a check apart from the press could see the
// screen as it stood before something came up over the target.
void Driver::TapWhenFree(const std::string& target) {
  const double give_up = FrameClock::RealNow() + kPatience;
  const auto started = std::chrono::steady_clock::now();
  Handle<Node> cover;
  for (;;) {
    if (const std::optional<Vec2> point = FreePoint(Require(target), cover)) return Press(*point, 0.05f);
    if (FrameClock::RealNow() > give_up) break;
    Step();
  }
  KeepTheScreen();
  throw DriveError(Format("{0} is still covered by {1} after {2}", target, cover->Path(), Patience(started)));
}

void Driver::Hold(const std::string& target, float seconds) { Press(PointToPress(target), seconds); }

void Driver::Press(Vec2 point, float seconds) {
  Pointer(point, true);
  Wait(seconds);
  Pointer(point, false);
  Step();  // for a scene that the tap has asked for
}

void Driver::Drag(const std::string& from, const std::string& to) {
  const Vec2 start = PointToPress(from);
  const Vec2 end = Require(to).First().point;
  for (int frame = 0; frame <= kDragFrames + kRestFrames; ++frame) {
    Pointer(Lerp(start, end, std::min(static_cast<float>(frame) / kDragFrames, 1.0f)), true);
  }
  Pointer(end, false);
  Step();
}

void Driver::Grab(const std::string& target) {
  held_ = PointToPress(target);
  Pointer(held_, true);
}

void Driver::MoveTo(const std::string& target, float staySeconds) {
  MoveFinger(Require(target).First().point, staySeconds);
}

void Driver::Carry(const Node& carried, const std::string& target, float staySeconds) {
  const std::optional<Vec2> at = front_end_.PointOf(carried);
  if (!at) throw DriveError(Format("what the finger carries is not on the screen, to bring onto {0}", target));
  MoveFinger(Require(target).First().point - (*at - held_), staySeconds);
}

void Driver::MoveFinger(Vec2 to, float staySeconds) {
  const Vec2 start = held_;
  held_ = to;
  for (int frame = 1; frame <= kDragFrames; ++frame) {
    Pointer(Lerp(start, held_, static_cast<float>(frame) / kDragFrames), true);
  }
  const double end = FrameClock::RealNow() + staySeconds - FrameClock::kTolerance;
  do {
    Pointer(held_, true);
  } while (FrameClock::RealNow() < end);
}

void Driver::LetGo() {
  Pointer(held_, false);
  Step();
}

void Driver::Type(const std::string& text) {
  front_end_.InjectText(text);
  Step();
}

void Driver::Enter() {
  front_end_.InjectEnterKey();
  Step();
}

void Driver::Back() {
  front_end_.InjectBackKey();
  Step();
  Step();
}

void Driver::Open(const std::string& scene) {
  if (!Scenes::Exists(scene)) throw DriveError(Format("there is no scene '{0}'", scene));
  Scenes::Load(scene, LoadSceneMode::Additive);
  Step();
  Step();
}

void Driver::Wait(float seconds) {
  const double end = FrameClock::RealNow() + seconds - FrameClock::kTolerance;
  while (FrameClock::RealNow() < end) Step();
}

void Driver::WaitUntil(const std::function<bool()>& condition, const std::string& what) {
  const double give_up = FrameClock::RealNow() + kPatience;
  const auto started = std::chrono::steady_clock::now();
  // What was gathered before may be older than the frame: the code that waits may have changed the screen since.
  if (waiting_++ == 0) seen_.reset();
  const ScopeExit waited([this] { --waiting_; });
  while (!condition()) {
    if (FrameClock::RealNow() > give_up) {
      KeepTheScreen();
      throw DriveError(Format("waited {0} in vain for {1}", Patience(started), what));
    }
    Step();
  }
}

// The patience is counted on the stepped clock, whose frames pass as fast or as slowly as the machine steps them: the
// wall's seconds go beside it, for a wait given up on a busy machine reads otherwise when they were a tenth of it.
std::string Driver::Patience(std::chrono::steady_clock::time_point started) {
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return Format("{0} seconds of the stepped clock ({1:0.0} s of the wall's)", kPatience, wall);
}

void Driver::WaitFor(const std::string& target) {
  WaitUntil([&] { return IsVisible(target); }, target);
  Settle(target);
}

void Driver::WaitForOutside(const std::string& target, float seconds) {
  // In the clock's own ticks: a float's moment since the machine started is a hundred milliseconds coarse after some
  // weeks up, and the wait would give up early.
  const auto give_up =
      std::chrono::steady_clock::now() +
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
  if (waiting_++ == 0) seen_.reset();
  const ScopeExit waited([this] { --waiting_; });
  while (!IsVisible(target)) {
    if (std::chrono::steady_clock::now() > give_up) {
      KeepTheScreen();
      throw DriveError(Format("waited {0} seconds of the wall's clock in vain for {1}", seconds, target));
    }
    Step();
  }
  Settle(target);
}

// Up to a second more, until the target stands still.
void Driver::Settle(const std::string& target) {
  auto points = [&] { return FindAll(target).Select(&Match::point); };
  const double give_up = FrameClock::RealNow() + 1;
  for (List<Vec2> last = points(); FrameClock::RealNow() < give_up;) {
    Step();
    const List<Vec2> now = points();
    if (std::exchange(last, now) == now) break;
  }
}

bool Driver::IsVisible(const std::string& target) { return !FindAll(target).Empty(); }

bool Driver::IsFree(const std::string& target) {
  Handle<Node> cover;
  return FreePoint(FindAll(target), cover).has_value();
}

void Driver::Expect(const std::string& target, const std::string& text) {
  List<std::string> texts;
  for (const Match& match : Require(target)) texts.AddRange(match.texts);
  if (texts.Any([&](const std::string& each) { return Text::Contains(each, text); })) return;
  throw DriveError(Format("{0} shows \"{1}\", not \"{2}\"", target, Text::Join(texts, "\", \""), text));
}

std::string Driver::Tree() {
  const List<SeenWidget> widgets = front_end_.VisibleWidgets();
  std::string tree;
  for (const Handle<Node>& root : Scenes::Roots(Search::ActiveOnly)) DescribeTree(*root, widgets, 0, tree);
  return tree;
}

// A wait given up is hard to read from its message alone: with VORENDAL_SHOTS=DIR the screen as it stood and its
// tree are kept as DIR/gave-up.png and DIR/gave-up.txt.
void Driver::KeepTheScreen() {
  const char* folder = std::getenv("VORENDAL_SHOTS");
  if (!folder || !*folder) return;
  front_end_.SaveScreenshot(Format("{0}/gave-up.png", folder));
  std::ofstream(Format("{0}/gave-up.txt", folder)) << Tree();
}

void Driver::Shot(const std::string& path) {
  front_end_.SaveScreenshot(path);
  FailOnLoggedException();
}

void Driver::AddCommand(const std::string& name, int words, std::function<void(const List<std::string>&)> run) {
  added_.Set(name, AddedCommand{words, std::move(run)});
}

void Driver::RunScript(std::string_view script, std::string_view file,
                       const std::function<void(const std::string&)>& print) {
  // A command takes so many words; the last of `type` and `expect` is the rest of the line.
  using Words = List<std::string>;
  struct Command {
    int words;
    bool ends_in_text;
    std::function<void(const Words&)> run;
  };
  Map<std::string, Command> commands = {
      {"tap", {1, false, [&](const Words& words) { Tap(words[0]); }}},
      {"drag", {2, false, [&](const Words& words) { Drag(words[0], words[1]); }}},
      {"hold", {2, false, [&](const Words& words) { Hold(words[0], ReadNumber(words[1])); }}},
      {"grab", {1, false, [&](const Words& words) { Grab(words[0]); }}},
      {"move-to", {2, false, [&](const Words& words) { MoveTo(words[0], ReadNumber(words[1])); }}},
      {"let-go", {0, false, [&](const Words&) { LetGo(); }}},
      {"type", {0, true, [&](const Words& words) { Type(words[0]); }}},
      {"enter", {0, false, [&](const Words&) { Enter(); }}},
      {"back", {0, false, [&](const Words&) { Back(); }}},
      {"open", {1, false, [&](const Words& words) { Open(words[0]); }}},
      {"wait", {1, false, [&](const Words& words) { Wait(ReadNumber(words[0])); }}},
      {"wait-for", {1, false, [&](const Words& words) { WaitFor(words[0]); }}},
      {"wait-for-outside", {2, false, [&](const Words& words) { WaitForOutside(words[1], ReadNumber(words[0])); }}},
      {"expect", {1, true, [&](const Words& words) { Expect(words[0], words[1]); }}},
      {"tree", {0, false, [&](const Words&) { print(Tree()); }}},
      {"shot", {0, true, [&](const Words& words) { Shot(words[0]); }}},
  };
  for (const auto& [name, added] : added_) commands.Set(name, Command{added.words, false, added.run});

  int line_number = 0;
  for (const std::string& whole_line : Text::Split(script, '\n')) {
    ++line_number;
    std::string_view line = TrimSpaces(whole_line);
    if (line.empty() || line.starts_with('#')) continue;
    try {
      const std::string name = TakeWord(line);
      if (!commands.Contains(name)) throw DriveError(Format("there is no command '{0}'", name));
      const Command& command = commands[name];
      Words words;
      while (words.Count() < command.words) words.Add(TakeWord(line));
      if (line.empty() == command.ends_in_text)
        throw DriveError(Format("'{0}' has the wrong number of arguments", name));
      words.Add(Unquote(line));
      command.run(words);
    } catch (const Error& error) {
      throw DriveError(Format("{0}:{1}: {2}", file, line_number, error.what()));
    }
  }
  FailOnLoggedException();
}

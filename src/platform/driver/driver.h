#pragma once

#include <chrono>

#include "platform/scene/front_end.h"

// A step of a script or test that could not be done, or whose expectation failed.
struct DriveError : Error {
  using Error::Error;
};

// Plays the running game as a player would, by pointer and key events only, on the stepped clock and without drawing.
// Every call throws DriveError when it cannot be done or when an exception was logged meanwhile.
//
// A target is a node's name, optionally after names of its ancestors ("YesNoPopupBox/yes") and with a number among
// the visible matches ("row#2", from 1); or a visible text in double quotes. While a wait's condition runs, the
// screen's widgets are gathered once a frame: there, a change that the condition makes itself shows once a frame has
// passed.
class Driver {
 public:
  // Seconds of the stepped clock that WaitFor waits: frames of the engine's own length, as fast as the machine steps
  // them, and at the wall's pace only while an answer from outside is awaited.
  static constexpr float kPatience = 30;

  Driver(Engine& engine, FrontEnd& front_end);
  ~Driver();

  // These fail for a target that is hidden, off screen or covered. The end of a drag may be covered.
  void Tap(const std::string& target);
  void Hold(const std::string& target, float seconds);
  // A tap that waits, up to the patience of WaitFor, for whatever stands over the target to go.
  void TapWhenFree(const std::string& target);
  void Drag(const std::string& from, const std::string& to);
  // A drag in steps, to see what happens on the way: the finger goes down on one target, moves onto others and stays
  // there for a while, and is lifted where it is.
  void Grab(const std::string& target);
  void MoveTo(const std::string& target, float staySeconds = 0);
  // Moves the finger so that what it carries (a picture that follows it) comes to stand over the target, wherever on
  // it the finger took hold.
  void Carry(const Node& carried, const std::string& target, float staySeconds = 0);
  void LetGo();
  void Type(const std::string& text);
  void Enter();  // the keyboard's enter key
  void Back();
  // Loads a scene over those shown, as a developer opens a screen that no other screen of the game opens.
  void Open(const std::string& scene);

  void Wait(float seconds);
  // Until the target shows, and then up to a second more for it to come to rest.
  void WaitFor(const std::string& target);
  // The same for what another game or a server does in its own time, for up to that many seconds of the wall's
  // clock: a stepped clock would spend the patience of WaitFor long before they are done.
  void WaitForOutside(const std::string& target, float seconds);
  void WaitUntil(const std::function<bool()>& condition, const std::string& what);
  bool IsVisible(const std::string& target);
  // Visible, and a press on it would reach it: nothing else stands over the point a tap would press.
  bool IsFree(const std::string& target);
  // Fails unless one of the texts on or below the target contains `text`.
  void Expect(const std::string& target, const std::string& text);
  std::string Tree();
  void Shot(const std::string& path);

  // One command a line; '#' starts a comment line. `print` gets what `tree` shows. An error names `file` and the line.
  void RunScript(std::string_view script, std::string_view file, const std::function<void(const std::string&)>& print);
  // A script command beyond the driver's own, such as one that plays a part of the game by its rules; it takes
  // `words` words. A command of the same name is replaced.
  void AddCommand(const std::string& name, int words, std::function<void(const List<std::string>&)> run);

 private:
  struct Match {
    Handle<Node> node;
    Vec2 point;
    List<std::string> texts;
  };
  struct ExceptionLog;

  // What the front end sees; in a wait, looked at once a frame, since a wait that asks after several targets would
  // otherwise gather the whole screen for each of them, every frame.
  const List<SeenWidget>& Seen();
  List<Match> FindAll(const std::string& target);
  List<Match> Require(const std::string& target);
  // The first match's point that a press would reach; `cover` is what stood over the last one looked at.
  std::optional<Vec2> FreePoint(const List<Match>& matches, Handle<Node>& cover);
  Vec2 PointToPress(const std::string& target);
  void MoveFinger(Vec2 to, float staySeconds);
  void Press(Vec2 point, float seconds);
  void Pointer(Vec2 point, bool down);
  void Step();
  void KeepTheScreen();
  void Settle(const std::string& target);
  void FailOnLoggedException();
  static std::string Patience(std::chrono::steady_clock::time_point started);

  Engine& engine_;
  FrontEnd& front_end_;
  std::unique_ptr<ExceptionLog> exceptions_;
  Vec2 held_;  // where the finger of Grab is
  struct SeenScreen {
    int64_t frame;
    Vec2 size;
    List<SeenWidget> widgets;
  };
  std::optional<SeenScreen> seen_;
  int waiting_ = 0;                                 // waits under way, one inside another when a condition taps
  std::chrono::steady_clock::time_point lastStep_;  // when the last frame began, on the wall's clock
  struct AddedCommand {
    int words;
    std::function<void(const List<std::string>&)> run;
  };
  Map<std::string, AddedCommand> added_;
};

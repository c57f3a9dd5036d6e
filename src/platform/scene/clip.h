#pragma once

#include "platform/scene/easing.h"
#include "platform/scene/node.h"

struct XmlElement;

enum class ClipWrap { Once, Loop, PingPong };

// A keyframe animation: curves on properties of nodes below its player, and methods to call at given times.
struct Clip : Object {
  struct Track {
    std::string path;       // a name or path below the player's node; empty for that node
    std::string property;   // x y z, rotation rotationX rotationY, scale scaleX scaleY, alpha, active, or Class.field
    bool relative = false;  // adds to the resting position or angle, multiplies the resting scale
    Curve curve;
  };
  struct Event {
    float time = 0;
    std::string method;  // of any component on the player's node
    List<Value> arguments;
  };

  // All clips of assets/clips/<set>.xml, read once. Throws when the file is missing or broken.
  static List<Ref<Clip>> LoadSet(const std::string& set);
  static Ref<Clip> Read(const XmlElement& element);

  std::string name;
  float length = 0;
  ClipWrap wrap = ClipWrap::Once;
  // Above 0, while the screen is at rest (ScreenRest) the pose is shown anew only in the frames where the game's clock
  // passes a whole step of this many seconds, the same frames for every such clip: the figures' slow breath then
  // changes the picture a few times a second, each time by less than a pixel, instead of every frame by a sliver of
  // one. Time, the queue and events go on as ever.
  float restStep = 0;

  void AddTrack(Track track);  // both extend the length to fit
  void AddEvent(Event event);
  const std::vector<Track>& Tracks() const { return tracks_; }
  const std::vector<Event>& Events() const { return events_; }

 private:
  std::vector<Track> tracks_;
  std::vector<Event> events_;  // by time
};

// Plays one clip at a time on its node's tree. Disabling it holds the pose. Tracks whose node is missing are skipped,
// so different rigs can share clips.
class ClipPlayer : public Component {
 public:
  std::string autoPlay;  // played whenever the component is enabled with nothing playing

  ClipPlayer();
  ~ClipPlayer() override;

  void AddClip(const Ref<Clip>& clip);  // replaces one of the same name
  void AddClips(const std::string& set);
  bool HasClip(std::string_view name) const;
  List<std::string> ClipNames() const;
  float Length(std::string_view name) const;  // at speed 1; 0 when there is no such clip
  float Speed(std::string_view name) const;
  void SetSpeed(std::string_view name, float speed);

  // From the start, unless it is playing already. Drops the queue. False, and no change, when there is no such clip.
  bool Play(const std::string& name);
  // Plays it when the clips before it have ended; a looping clip gives way at the end of its round.
  bool Queue(const std::string& name);
  void Stop();  // the pose stays
  void Rewind() { SetTime(0); }
  // Applies the pose of the present time now instead of with the next frame.
  void Sample();

  bool IsPlaying() const { return playing_; }
  bool IsPlayingClip(std::string_view name) const { return playing_ && CurrentClip() == name; }
  std::string CurrentClip() const;  // the last one played
  float Time() const { return time_; }
  void SetTime(float seconds);

  bool SetAttribute(const SceneAttribute& attribute) override;  // clips="set set ..."
  void CopyFrom(const Component& original, const CopyMap& map) override;

 protected:
  void OnEnable() override;

 private:
  struct Entry {
    Ref<Clip> clip;
    float speed = 1;
  };
  struct Channel;

  void OnFrame() override;
  int IndexOf(std::string_view name) const;
  void Begin(int index);
  void Advance(float seconds);
  // False when a handler changed what plays.
  bool FireEvents(float from, float to, bool include_from);

  std::vector<Entry> entries_;
  std::vector<Channel> channels_;  // the current clip's tracks that found their property
  std::vector<int> queue_;
  int current_ = -1;
  float time_ = 0;
  bool playing_ = false;
  bool at_start_ = false;    // events at the present time are still to fire
  int64_t shown_step_ = -1;  // the step of the clock whose pose was shown last, -1 for none since the time was set
  uint32_t run_ = 0;         // counts changes of what plays
};

// Chooses the clip of its node's ClipPlayer from boolean parameters. In a scene file:
//   <With class="StateController" start="idle" rules="idle > drop if isDrop; drop > rest at end; * > idle if !isDrop"/>
// A state plays the clip of its name; the first rule that applies is followed, one a frame.
class StateController : public Component {
 public:
  std::string start;

  void SetRules(std::string_view text);  // throws for a rule it cannot read
  void SetBool(const std::string& parameter, bool value);
  bool GetBool(const std::string& parameter) const;
  const std::string& State() const { return state_; }

  bool SetAttribute(const SceneAttribute& attribute) override;
  void CopyFrom(const Component& original, const CopyMap& map) override;

 protected:
  void OnEnable() override;

 private:
  struct Rule {
    std::string from, to;
    std::string parameter;  // empty: when the clip has ended
    bool wanted = true;
  };

  void OnFrame() override;
  void Enter(const std::string& state);

  std::vector<Rule> rules_;
  std::vector<std::string> raised_;  // the parameters that are true
  std::string state_;
};

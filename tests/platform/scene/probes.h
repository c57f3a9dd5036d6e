#pragma once

#include "platform/physics/physics.h"
#include "platform/scene/attribute.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/tween.h"

// Writes its hooks into a shared journal as "node.hook", and runs what a test hangs on them.
class HookProbe : public Component {
 public:
  static inline List<std::string> journal;
  static std::string TakeJournal() { return Text::Join(std::exchange(journal, {}), " "); }

  Map<std::string, std::function<void()>> on;
  bool logFrames = false;

  void Note(const std::string& what) {
    journal.Add(GetNode()->Name() + "." + what);
    if (on.Contains(what)) on[what]();
  }

 protected:
  void OnCreate() override { Note("create"); }
  void OnEnable() override { Note("enable"); }
  void OnFirstFrame() override { Note("first"); }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }
  void OnAppQuit() override { Note("quit"); }
  void OnFixedStep() override { NoteFrame("fixed"); }
  void OnFrame() override { NoteFrame("frame"); }
  void OnLateFrame() override { NoteFrame("late"); }
  void OnEndOfFrame() override { NoteFrame("end"); }

 private:
  void NoteFrame(const std::string& what) {
    if (logFrames) Note(what);
  }
};

// Stands in for a widget: a colour, a text kept privately, and a click.
class FaceProbe : public Component, public Tintable {
 public:
  Color color;
  Signal<> onClick;

  const std::string& Caption() const { return caption_; }
  void Fire() { onClick(); }  // as a button's own click handler does
  float GetAlpha() const override { return color.a; }
  void SetAlpha(float alpha) override { color.a = alpha; }
  Color GetColor() const override { return color; }
  void SetColor(Color value) override { color = value; }

  bool SetAttribute(const SceneAttribute& attribute) override {
    if (attribute.Is("caption")) caption_ = attribute.Text();
    return attribute.Is("caption");
  }
  void CopyFrom(const Component& original, const CopyMap&) override {
    caption_ = static_cast<const FaceProbe&>(original).caption_;
  }

 private:
  std::string caption_;
};

struct ProbeTab : Object {
  std::string key;
  Handle<Node> page;
};

// Stands in for a screen.
class ScreenProbe : public Component {
 public:
  Handle<FaceProbe> title;
  Handle<Node> body;          // [optional]
  Handle<ScreenProbe> row;    // [optional]
  Handle<FaceProbe> outside;  // [optional]
  List<Handle<FaceProbe>> stars;
  List<Ref<ProbeTab>> tabs;
  List<int> prices;
  Ease ease = Ease::Linear;
  float progress = 0;
  bool closed = false;
  List<std::string> calls;

  void OnOk() { calls.Add("ok"); }
  void Fire() { calls.Add("fire"); }
  void OnTab(int index) { calls.Add(Format("tab {0}", index)); }
  void OnHit(float strength) { calls.Add(Format("hit {0} at {1:0.0}", strength, progress)); }
  void OnReply(const std::string& tag, int amount) { calls.Add(Format("{0} {1} closed={2}", tag, amount, closed)); }
  void Close() {
    SetActive(false);
    Scenes::Unload(GetNode()->GetScene());
    closed = true;
  }
  Routine OnSlow() {
    calls.Add("slow");
    co_await Seconds(1);
    calls.Add("done");
  }
};

// Counts contacts.
class ContactProbe : public Component, public ContactListener {
 public:
  List<std::string> heard;
  Vec3 normal;
  bool destroyOnContact = false;

  void OnContactBegin(const Collision& collision) override {
    heard.Add("hit " + collision.other->GetNode()->Name());
    normal = collision.normal;
    if (destroyOnContact) DestroyNow(GetNode());
  }
  void OnTriggerBegin(const Handle<Collider>& other) override { heard.Add("in " + other->GetNode()->Name()); }
  void OnTriggerEnd(const Handle<Collider>& other) override { heard.Add("out " + other->GetNode()->Name()); }
};

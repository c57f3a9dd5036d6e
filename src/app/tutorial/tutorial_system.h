#pragma once

#include "ui/framework/popup.h"

class AudioClip;
class Label;
class MainMenu;
class Panel;
class Typewriter;
class Widget;
struct GameMessage;
struct TutorialStep;
struct TutorialStepGuide;
struct UserInfo;

// Plays tutorials, which are groups of rows of the table TutorialStep, over whatever screen is open. It keeps no record
// of what was played: the rows do that, and whoever starts a tutorial looks.
class TutorialSystem : public Component, public IEventListener {
 public:
  static inline Handle<TutorialSystem> Instance;

  Handle<Node> root;       // active exactly while a tutorial shows
  Handle<Node> blocker;    // takes every touch
  Handle<Widget> black;    // dims the screen
  Handle<Node> guideRoot;  // its children are the guides, found by name
  Handle<Label> text;
  Handle<Typewriter> typeEff;
  Handle<Node> next;  // shown while the text waits for a touch
  Ref<AudioClip> typeSound;
  List<Handle<Panel>> ownPanels;       // steps may reorder them, and a stop puts them back
  List<Handle<Node>> mainMenuButtons;  // [optional] steps may hide them, and a stop shows them

  bool showEvolveCardTutorial = false;  // each of these two starts once in a run
  bool showEnchantSkillTutorial = false;
  bool waitMailFetch = false;      // holds back the hub's fetch of the mail
  bool stopWhenBattleEnd = false;  // it was started in a battle
  Handle<Component> gameView;      // [optional] that battle
  List<std::string> waitEvents;    // of the battle, which steps wait for
  List<std::string> waitMessages;

  void Init(const Ref<UserInfo>& player, const Handle<MainMenu>& hub);
  void StartTutorial(const std::string& tag, const Handle<Component>& battleView = {});
  void StartTutorialGroup(int groupID, const Handle<Component>& battleView = {});
  void StopTutorial();
  bool IsShowing() const { return root->IsActive(); }
  bool IsShowing(const std::string& tag) const;
  static bool IsAnyShowing() { return Instance && Instance->IsShowing(); }

  void ListenMessage(const Ref<GameMessage>& message);
  void OnEvent(const std::string& evt, int64_t customValue, int64_t addCount, const std::string& condition) override;

  void OnLoaded() override;

 protected:
  void OnCreate() override;

 private:
  // Where one of its own panels stood at first.
  struct TutorialPanel {
    Handle<Panel> panel;
    std::string sortingLayer;
    int sortingOrder;
    int depth;
    int layer;

    void Rollback() const;
  };

  Routine StartTutorialStep(int groupID);
  Routine PlayStep(Ref<TutorialStep> step);
  Routine ShowText(Ref<TutorialStep> step, bool needTouch);
  Routine WaitTypeEff(bool needTouch);
  Handle<Node> ShowGuide(const TutorialStepGuide& guide);
  void TweenBlackAlpha(float alpha, float time, float delay);
  bool IsDiaryOpen() const;
  void RestoreHub();

  Ref<UserInfo> user;
  Handle<MainMenu> mainMenu;
  int curGroupID = -1;
  float oriTypeEffSpeed = 0;
  std::vector<TutorialPanel> firstPanels;
};

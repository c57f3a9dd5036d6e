#pragma once

#include "platform/scene/node.h"

class Button;
class DragTarget;
class DraggableTarget;
class Label;
class Sprite;
class TalkBalloon;
class Tweener;
class WorldMapNPC;
struct MasterDungeonEvent;
struct MasterNpcToken;
struct UserInfo;

// The box over an NPC, with its title and timer. A tap on it does what the NPC offers.
class WorldMapNpcUI : public Component {
 public:
  Handle<Button> col;  // the area that takes the tap
  Handle<TalkBalloon> talk;
  Handle<TalkBalloon> talkMini;
  Handle<Sprite> funcBox;
  Handle<Sprite> funcBoxArrow;
  Handle<Sprite> funcBoxIcon;
  Handle<Tweener> tweenIcon;
  Handle<Label> timer;
  Handle<DragTarget> dragTarget;  // the map can be dragged over an NPC
  Handle<Node> uiHeight;
  Handle<Node> eventUIRoot;
  Handle<Label> title;
  Handle<Node> notiRoot;
  Handle<Node> titleNotiRoot;
  Handle<Label> notiNum;
  Handle<Node> Locked;

  void Init(const Handle<WorldMapNPC>& npc, const Ref<MasterNpcToken>& record, const Ref<UserInfo>& player,
            const Handle<DraggableTarget>& camera, const std::string& touchSound);
  void UpdateFuncBox();
  void ApplyUIInfo();
  void Select();
  void Talk(const std::string& words, float seconds, bool small);
  void FetchEventCombo();

 protected:
  void OnEnable() override { RestartTimer(); }

 private:
  bool Offers(std::string_view func) const;
  bool GiftWaits() const;
  bool IsLit() const;
  void PaintBox();
  void ShowDungeonEvent(const MasterDungeonEvent& event);
  std::optional<DateTime> TimerEnd() const;
  void RestartTimer();
  Routine RunTimer();

  static constexpr float kMarkUnderTimer = 24;  // design units from the timer's line down to the event mark's

  Handle<WorldMapNPC> owner;
  Ref<MasterNpcToken> npcToken;
  Ref<UserInfo> user;
  // The tap area as the template gives it, before the timer reaches it down.
  Vec2 tapSize_{0, 0};
  float tapTop_ = 0;
  float tapY_ = 0;
};

// Whether the trade shop still has something to give away.
bool HasFreeTrade(const UserInfo& user);

#pragma once

#include "battle/model/card_info.h"
#include "platform/scene/component.h"
#include "ui/framework/scene_popup_controller.h"

class CardViewerSimple;
class JoinedRoom;
class Label;
class PvPRankItem;
class Sprite;
class Tweener;
class UIList;
class UserStatViewer;
class Widget;
struct BattleSeed;
struct MonsterInfo;
struct UserInfo;

// The banner that says whose turn begins.
class PvPTurnPassUI : public Component {
 public:
  // How long the banner stands, its showing's length; a turn that begins meanwhile shows it again from the start.
  static constexpr float kShownSeconds = 1.4f;

  Handle<Label> nickname;

  void Show(const std::string& displayName);
};

// The monsters that wait to enter one side: what the other side sent over, oldest first.
class PvpMonListView : public Component {
 public:
  Handle<Widget> grid;
  Handle<Node> monTemplate;  // a picture of the monster, kept hidden

  // The monster's icon, at the end of the queue.
  Handle<Node> AddMon(const Ref<MonsterInfo>& monster);
  // The first monster leaves the queue, and the others glide up.
  void RemoveOne();
  void Clear();
  int Count() const;
  Handle<Node> FirstEntry() const;

 protected:
  void OnCreate() override;

 private:
  void Relayout();
};

// One player's card on the versus screen.
class PvPUserViewer : public Component {
 public:
  Handle<Label> level;
  Handle<Label> userTitle;
  Handle<Label> nickname;
  Handle<Label> wins;
  Handle<Widget> nickNameGrid;  // [optional]
  Handle<CardViewerSimple> cardViewer;
  Handle<UserStatViewer> userStat;  // [optional]
  Handle<Node> readyObj;            // [optional]
  Handle<PvPRankItem> rankInfo;
  Handle<Sprite> levelBG;  // [optional]
  Color oriLevelBGColor;
  std::string oriSpriteName;

  void Apply(const Ref<BattleSeed>& seed);
  void SetReady(bool ready);

 protected:
  void OnCreate() override;

 private:
  // Until its player is known the panel stands empty: no blank card, stars or stat marks in place of a player.
  void ShowContent(bool shown);
};

// "PvPLoading": the versus screen, while the battle room fills in. It waits for the room and its seeds, shows both
// players, then the banned cards, and tells the match that it is done.
class PvPLoading : public ScenePopupController {
 public:
  static constexpr double kJoinWaitMs = 10'000;

  List<Handle<PvPUserViewer>> userViewers;
  Handle<Node> anim;
  Handle<Tweener> backgroundAnim;  // [optional] the opening, which the versus waits for
  std::string battleEntranceClip = "Sound/battle_start";
  Handle<Node> VSEff;
  Handle<UIList> bannedCardList;
  Handle<Node> timerRoot;
  Handle<Sprite> timer;
  Ref<UserInfo> user;
  Ref<JoinedRoom> room;   // [no-reflect]
  double serverTime = 0;  // ms; 0 until a heartbeat gave it
  CardInfo::StatReviseType reviseType = CardInfo::StatReviseType::Normal;
  bool finished = false;

  void Init(const Ref<UserInfo>& player, CardInfo::StatReviseType revise);
  void OnConnected(const Ref<JoinedRoom>& joined) { room = joined; }
  void SetServerTime(double ms) { serverTime = ms; }
  bool CanClose() override { return false; }

 protected:
  void OnCreate() override;

 private:
  void OnFrame() override;
  Routine Versus();
};

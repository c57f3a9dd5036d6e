#pragma once

#include "ui/framework/boxes/npc_func.h"

class BattleSettingSelector;
class DungeonPreviewPanel;
class Label;
class TooltipBtn;
struct MasterCard;
struct MasterDungeonEvent;
struct MasterDungeonEventDungeon;
struct UserInfo;

// The entry panel of the snowman event: the day's free, advert and diamond entries with their counts and price, and
// the checks before an entry. It counts while it is shown; an entry that passes its checks is started by the
// snowman event's screen around it.
class EnterSnowmanPopup : public Component {
 public:
  Handle<Label> infoSub;            // [optional]
  Handle<Label> resetTime;          // [optional]
  Handle<Label> infoTitle;          // [optional]
  Handle<Label> buttonTimeLabel;    // [optional]
  Handle<Label> weightLabel;        // [optional]
  Handle<Label> weightDescLabel;    // [optional]
  Handle<Label> needCardLabel;      // [optional]
  Handle<Label> freeEnterCount;     // [optional]
  Handle<Label> adEnterCount;       // [optional]
  Handle<Label> cashEnterPrice;     // [optional]
  Handle<Label> initTimer;          // [optional]
  Handle<Node> blocker;             // [optional]
  Handle<Node> freeEnter;           // [optional]
  Handle<Node> cashEnter;           // [optional]
  Handle<Node> adEnter;             // [optional]
  Handle<Node> adImg;               // [optional]
  Handle<Node> membershipImg;       // [optional]
  Handle<TooltipBtn> titleTooltip;  // [optional]

  void OnChocoEnter();
  void OnChocoEnterAd();
  void StartSnowManEventDungeon();
  void StartSnowManEventDungeonWithAd();
  void ShowMonsterCards();
  // After the advert: the entry that the advert paid for.
  void OnNormalChocoStart();
  // The diamonds of the next entry after `used` entries today.
  static int GetEnterPrice(int used);
  static List<Ref<MasterCard>> GetNeedSnowmanCard(const UserInfo& user);
  // The snowman heroes of the deck chosen on the screen around the panel.
  List<Ref<MasterCard>> GetUsingSnowmanCard() const;
  // Shows the counts and the price once a second.
  Routine UpdateByTimer();
  void Refresh();

 protected:
  void OnEnable() override;

 private:
  Ref<UserInfo> Player() const;
  Handle<ScenePopupController> Screen() const;
  bool PassesRequirement();
};

// "SnowmanDungeonEvent": the snowman event's one dungeon, opened from its character on the map: what it holds, the
// deck to take, and the entry panel.
class SnowmanDungeonEventMenu : public NpcFuncPopup {
 public:
  Handle<DungeonPreviewPanel> dungeonPreviewPanel;
  Handle<BattleSettingSelector> battleSettingSelector;
  Handle<Label> dungeonDescLabel;
  Handle<EnterSnowmanPopup> entryPanel;
  Ref<MasterDungeonEvent> masterEvent;
  Ref<MasterDungeonEventDungeon> masterDungeon;

  using NpcFuncPopup::Init;
  void Init(int eventID);
  // The index of the deck chosen.
  int DeckIndex() const;
  // Starts the dungeon for an entry of `kind`: "Free", "Ad" or "Cash", as the panel offered it.
  void SendBattleStartPacket(const std::string& kind);
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  void Close() override;

 protected:
  bool CoveredBy(const std::string& sceneName) override;
};

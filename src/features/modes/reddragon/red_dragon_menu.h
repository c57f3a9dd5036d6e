#pragma once

#include "app/world_map/game_mod_menu.h"
#include "app/world_map/tokens/game_content_token.h"
#include "features/modes/monsterdungeon/monster_dungeon_menu.h"

class BattleSettingSelector;
class EventGrid;
class Gauge;
class Label;
class TooltipBtn;
struct MasterCard;
struct MasterMonster;

// "RedDragon": the dragon whose wounds last from battle to battle, the deck's demands and bonus, the gold that the
// week still holds, and the way into the next battle.
class RedDragonMenu : public ScenePopupController {
 public:
  Handle<BattleSettingSelector> battleSettingSelector;
  Handle<Label> level;
  Handle<Gauge> hp;
  Handle<Node> needMonsterCheck;
  Handle<Node> needDevilCheck;
  Handle<Label> needMonster;
  Handle<Label> needDevil;
  Handle<Label> buffInfo;
  Handle<Label> summonInfo;
  Handle<Label> rewardCard;
  Handle<TooltipBtn> buffTooltip;
  Handle<TooltipBtn> basicRewardTooltip;
  Handle<Label> staminaLabel;
  Handle<EventGrid> eventGrid;  // [optional]
  Handle<Label> weekRemainGold;
  Handle<Label> weekRemainGoldTimer;
  Handle<Node> weekRemainGoldTimerRoot;
  Handle<Node> baseRewardRoot;
  Handle<Node> cardPopPos;  // [optional] where the boss's card opens from
  Ref<UserInfo> user;

  static Ref<MasterMonster> GetBossInfo();
  void Init(const Ref<UserInfo>& player);
  void UpdateUI();
  void UpdateNeedCardInfo(int deckIndex);
  void UpdateLimitWeekGold();
  Routine UpdateWeekRemainGoldTimer();
  void StartBattle();
  void SendBattleStartPacket();
  void ShowMonsterCards();
  void ShowDevilCards();
  void ShowBossCard();  // the hero whose pieces the boss drops
  int editBattleSettingIndex = 0;
  std::shared_ptr<List<int>> editCardList;  // the preset's cards as the card list edits them

  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 protected:
  bool CoveredBy(const std::string& sceneName) override { return sceneName == "Battle2"; }
  void OnUncovered() override { UpdateUI(); }

 private:
  void ShowCardList(List<Ref<MasterCard>> cards, const std::string& title);
  void SaveEditedCards();
};

// The map's token of the monster dungeons, the dragon's lair among them: it marks a monster dungeon that has opened
// since the player last looked at their list, and a running event dungeon.
class RedDragonToken : public GameContentToken {
 public:
  Handle<Node> notiIcon;        // [optional]
  Handle<Label> notiCount;      // [optional]
  Handle<Node> newMonsterNoti;  // [optional]

  void UpdateUserData(const Ref<UserInfo>& user) override;

  // The open monster dungeons, as the list remembers them: their ids joined by ",".
  static std::string OpenDungeonList(const Ref<UserInfo>& user);
};

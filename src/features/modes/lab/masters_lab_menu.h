#pragma once

#include "app/world_map/game_mod_menu.h"
#include "app/world_map/tokens/game_content_token.h"
#include "platform/scene/easing.h"
#include "ui/framework/lists/ui_list.h"

class BattleSettingSelector;
class ItemBox;
class Label;
class LayoutContainer;
class Sprite;
struct MasterMastersLab;

// The masters lab's menu: the current level with its price and rewards, and the remodelling after a clear, which
// Cash or a lab coffee cuts short.
class MastersLabMenu : public GameModMenu {
 public:
  Handle<Node> enterBtn;
  Handle<Node> initCooltimeBtn;
  Handle<Node> useLabCoffe;
  Handle<Label> enterPrice;
  Handle<Label> titleName;
  Handle<Node> desc1;
  Handle<Node> desc2;
  Handle<Label> initCooltimePrice;
  Handle<BattleSettingSelector> battleSettingSelector;
  Handle<Node> labCoffeeRoot;
  Handle<Label> labCoffee;
  Handle<LayoutContainer> rewardGrid;
  Handle<ItemBox> firstClearRewardTemplate;
  Handle<ItemBox> clearRewardTemplate;
  Handle<ItemBox> cardExpReward;
  Handle<ItemBox> runeReward;  // [optional] a rune reward's icon; the menu leaves it as it stands
  Ref<MasterMastersLab> info;
  List<Handle<Node>> removeOnUpdateObj;  // [optional]
  Handle<UIList> devLabList;             // [optional] the levels for development; the menu never fills it

  void Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) override;
  void UpdateUI();
  void OnEnter();
  void StartMastersLab();
  void OnInitCooltime();
  void UseLabCoffee();
  void ShowGameRule();
  void OpenArtifactList();
  Routine UpdateCooltime();
  // What cutting the remodelling short costs now, in Cash.
  static int ResetPrice(const UserInfo& user, const MasterMastersLab& level, DateTime now);

  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 protected:
  void OnEnable() override;

 private:
  void ResetCoolDown(const std::string& question, const std::string& currency, int price);

 protected:
  bool CoveredBy(const std::string& sceneName) override;
};

// A level in the development list: its number and name, yellow for the player's current level. Its actions are
// placeholders that change nothing, so the row has no effect on play.
class UIListItemMastersLabCheat : public UIListItem<Ref<MasterMastersLab>> {
 public:
  Handle<Label> title;

  void Apply(const Ref<MasterMastersLab>& level) override;
  void Select();
  void PlusRamainTime10();
  void PlusRamainTime300();
  void PlusRamainTime3600();
  void MinusRamainTime10();
  void MinusRamainTime300();
  void MinusRamainTime3600();
  void AddRamainTime(int seconds);
  void InitRamainTime();
  // Yellow while `level` is the current level of the app's player, white otherwise.
  static Color TitleColor(const MasterMastersLab& level);

 protected:
  void OnEnable() override;

 private:
  void Colour();
};

// The lab on the map: the current level's picture, and the remodelling with its time left.
class MastersLabToken : public GameContentToken {
 public:
  List<Handle<Sprite>> remodeling;
  List<Handle<Node>> remodelingEff;  // [optional]
  List<Handle<Label>> timer;
  // The overlay's sideways shake as it leaves, over 0..1 of the way; 4 units for each 1.
  Curve shake = Curve::Parse("0: 0; 0.15: 1; 0.35: -1; 0.55: 0.6; 0.75: -0.3; 1: 0");
  Ref<UserInfo> user;
  bool isRemodeling = false;

  void UpdateUserData(const Ref<UserInfo>& player) override;
  void OnClick() override;
  Routine UpdateRemodelingObj();

 protected:
  void OnEnable() override;
};

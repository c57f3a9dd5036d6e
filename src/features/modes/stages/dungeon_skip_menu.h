#pragma once

#include "platform/scene/node.h"

class BattleSettingSelector;
class Label;
class Panel;
class Slider;
class Sprite;
class TooltipBtn;
class ScenePopupController;
struct MasterMonster;
struct UserInfo;

// The clear of a stage without playing it, a chosen number of times: on the entry screens of the outpost, the monster
// dungeon, the event dungeons and the mine. The first press of its button opens it, the second skips.
class DungeonSkipMenu : public Component {
 public:
  static constexpr float SLIDER_POS_X = 300;

  Handle<Label> skipCount;
  Handle<Label> stamina;
  Handle<Label> freeCount;
  Handle<Label> ticketCount;
  Handle<Label> notiNum;
  Handle<Node> sliderRoot;
  Handle<Node> btnOn;
  Handle<Node> btnOff;
  Handle<Node> noti;
  Handle<Node> adButton;
  Handle<Sprite> background;
  Handle<Slider> countSlider;
  Handle<Panel> panel;
  Handle<TooltipBtn> freeCountTooltip;
  Handle<TooltipBtn> ticketCountTooltip;
  Ref<UserInfo> user;
  std::string mod;
  int modID = 0;
  Handle<ScenePopupController> listener;                // [optional] given by Init
  Handle<BattleSettingSelector> battleSettingSelector;  // [optional] given by Init
  bool showing = false;

  void Init(const Ref<UserInfo>& player, const std::string& mode, int id, const Handle<ScenePopupController>& screen,
            const Handle<BattleSettingSelector>& selector);
  void ShowMenu();
  void HideMenu();
  bool IsShowing() const { return showing; }
  void OnSliderValueChanged();
  void AddFreeSkipCount();
  int GetSkipCount() const;
  int GetDungeonStamina(int count) const;
  std::string GetDungeonName() const;
  bool IsCheckSoulStoneMod() const;
  bool IsCheckRuneMod() const;
  bool IsCheckDarkPieceMod() const;
  void ReqSendSkip(int count);
  void SendSkip();
  void SendSkipForMine();
  void OnEventKillMonster();
  std::string GetMonsterConditionStr(const Ref<MasterMonster>& monster) const;

 protected:
  void OnCreate() override;

 private:
  void CheckStores(int count, int step);
  void ShowAdButtonIfDue();
  void OnSkipped(const Dict& reply, bool mine);
};

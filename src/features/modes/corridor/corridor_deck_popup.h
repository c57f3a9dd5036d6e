#pragma once

#include "ui/framework/lists/ui_list.h"

class BattleSettingSelectorNoUserStat;
class Label;
class SelectCardPopup;
class TooltipBtn;
class UIListItem_CorridorCard;
class UserStatViewer;
struct BattleSetting;
struct CardInfo;
struct MasterCorridor;

// Where the corridor's deck is chosen: the deck preset, the companions of each tier beside the season's heroes, and
// the transcendence skill each card uses, with the stats they make. The server checks the rules again when it keeps
// the deck.
class CorridorDungeonDeckBuildingPopup : public ScenePopupController {
 public:
  Handle<UserStatViewer> userStatViewer;
  Handle<BattleSettingSelectorNoUserStat> bsSelector;
  Handle<UIList> cardList;
  Handle<UIList> extraCardList;
  Handle<Node> saveBtn;
  Handle<Node> cardPopPos;  // [optional]
  Handle<Label> totalLevel;
  Handle<TooltipBtn> levelBuffTooltip;  // [optional]
  Ref<MasterCorridor> mcd;
  Ref<UserInfo> clonedUser;
  Ref<UserInfo> user;
  List<Ref<BattleSetting>> clonedBSList;
  int bsIdx = 0;
  List<int> additionalCardIDs;
  Dict cardTrSkillIdxList;
  bool loadingSelector = false;
  Handle<ScenePopupController> selectorPop;  // [optional] while it is open
  Handle<ScenePopupController> showCardPop;  // [optional] while it is open
  List<Ref<CardInfo>> bannedMyths;           // to be shown once the card menu of the other banned cards closes

  void Init(const Ref<UserInfo>& player);
  void UserInfoUpdated();
  void SettingUpdated();
  int GetTrSkillIdx(int cardID) const;
  void Save();
  void ShowBannedCards();
  void ShowCardSelector(const Handle<UIListItem_CorridorCard>& row);
  void OnTrSlotClicked(int cardID, int slot);
  void OnSelectCard(int cardID);
  void ShowCardInfo(const Handle<UIListItem_CorridorCard>& row);
  void HideCardInfo();
  void Close() override;

  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  void ReqClose() override;

 private:
  bool Changed(const List<int>& deckCards) const;
  void OpenCardSelector(const Handle<SelectCardPopup>& popup, const Ref<CardInfo>& slot);
  void ShowBannedMyths();
};

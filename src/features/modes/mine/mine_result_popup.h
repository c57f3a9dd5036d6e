#pragma once

#include "battle/view/widgets/in_game_popup_view.h"

class AskAdsBox;
class AudioClip;
class ItemBox;
class Label;
class LayoutContainer;
class RewardBar;
class ScrollView;
class Sprite;
class UserNameExpBar;
class Widget;
struct GeneralReward;
struct UserInfo;

// The mark of a reward row of the mine: shown once the row has gone into the haul.
class MineReward : public Component {
 public:
  Handle<Node> eff;
  Handle<Node> success;
};

// "InBattlePopup/MineResultPopup", the mine's box inside the battle. When the player falls it lists what was taken
// and offers to dig on, for gold, gems, an advert or free to holders of two memberships, or to leave with the haul;
// when the battle is over it reports it with "MineEnd", adds the rows up and leads back to the mine.
class MineResultPopup : public InGamePopupView {
 public:
  Handle<RewardBar> rewardBox;
  Handle<LayoutContainer> grid;
  Handle<ScrollView> scrollView;
  Handle<ScrollView> totalItemScrollview;
  Handle<Button> freeContinueBtn;
  Handle<Button> doubleMemberBtn;
  Handle<Sprite> membershipIcon;
  Handle<Sprite> gemBonusMemberIcon;  // [optional]
  Handle<Label> cashPrice;
  Handle<Label> goldPrice;
  Ref<AudioClip> soundComplete;  // [optional]
  Handle<Node> empty;
  Handle<Node> buttonRoot;
  List<Handle<Button>> buttons;
  Handle<Node> total;
  Handle<LayoutContainer> totalGrid;
  Handle<ItemBox> totalItemTemplate;
  Handle<ItemBox> membershipItemTemplate;
  Handle<Node> title;
  Handle<Node> fixCashPrice;
  Handle<LayoutContainer> resurrectionBtnGrid;
  Handle<PopupController> continuePopup;
  Handle<UserNameExpBar> userNameExpBar;
  Handle<Node> victory;
  Handle<Label> chapterName;
  Handle<Label> clearStageCount;
  Handle<Node> btnGoMenu;
  Handle<Node> clearInfo;
  Handle<Node> newRecordEff;
  Handle<Node> resultObj;
  Handle<AskAdsBox> freeContinueBox;
  bool directShow = false;

  int createdCount = 0;
  List<Handle<RewardBar>> created;
  int modID = -1;
  Ref<UserInfo> user;
  Map<std::string, Handle<ItemBox>> dicTotal;
  Map<std::string, int> totals;  // what each total box counts
  Ref<GameMaster> master;
  Handle<BattleBoard> gv;
  Ref<InGamePopupBox> info;

  void Open(const PopupListener& listener) override;
  void Close() override;
  bool CanClose() override { return false; }
  void OnOpen(const Ref<GameMaster>& engine, const Handle<BattleBoard>& view, const Ref<InGamePopupBox>& box) override;
  void Init(const Ref<UserInfo>& player, const Ref<GameMaster>& engine, const Handle<BattleBoard>& view);
  void SetWin();
  void SendBattleEnd();

  void OpenContinuePopup();
  void OnFreeResurrect();
  void ResurrectionAD();
  void ResurrectionGold();
  void ResurrectionCash();
  void OnResurrectionDoubleMember();
  void ShowDoubleMemberMsg();
  void OnQuit();
  void GoMenu();
  void Retry();

  // The rewards that the battle has taken, quest items left out, in taking order.
  List<Ref<GeneralReward>> TakenRewards() const;

 protected:
  void OnCreate() override;

 private:
  Routine Show(bool directTaking);
  void Taken(const Handle<RewardBar>& row, const Ref<GeneralReward>& reward);
  void AddTotal(const std::string& rewardType, int value);  // into the box of its kind, which it makes if need be
  Routine ShowRewardTaken();
  Routine ShowStateResult();
  Routine OnBattleEndComplete(Dict reply);
  void UpdateEvent();
  void UpdateDoubleMemberBtn(bool doubleMember);
  void Continue(bool isCash, bool isAd, bool isFree);
  void OnResurrection(bool success, Dict& reply);
  void SetButtons(bool enabled);

  List<Ref<GeneralReward>> rowRewards;  // the reward of each created row
};

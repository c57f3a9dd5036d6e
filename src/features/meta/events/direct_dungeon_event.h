#pragma once

#include "features/modes/mode_result.h"
#include "ui/framework/boxes/npc_func.h"

class BattleSettingSelector;
class DungeonPreviewPanel;
class GameView;
class ItemBox;
class Label;
class LayoutContainer;
class RewardBar;
class ScrollView;
class Sprite;
class TooltipBtn;
class UIList;
class UserNameExpBar;
class WinLose;
struct MasterDungeonEvent;
struct MasterDungeonEventDungeon;

// "DirectDungeonEventMenu": an event of two dungeons without a map, entered for the event's tickets, the first once a
// day for free.
class DirectDungeonEventMenu : public NpcFuncPopup {
 public:
  Handle<BattleSettingSelector> battleSettingSelector;
  Handle<DungeonPreviewPanel> dungeonPreviewPanel;
  Handle<Node> freeChargeNoti;
  Handle<TooltipBtn> ticketTooltip;  // [optional]
  Handle<Label> dungeonDescLabel;
  Handle<ScrollView> rewardScrollView;
  Handle<UIList> rewardList;  // what the first run's boxes may hold, when its settings name them
  Handle<Node> freeEnterButton;
  Handle<Node> button1;
  Handle<Sprite> tokenImage;
  Handle<Sprite> buttonCurrencyImage1;
  Handle<Sprite> buttonCurrencyImage2;
  Handle<Label> tokenCount;
  Handle<Label> buttonCurrencyLabel1;
  Handle<Label> buttonCurrencyLabel2;
  Ref<MasterDungeonEvent> masterEvent;
  Ref<MasterDungeonEventDungeon> masterDungeon;

  using NpcFuncPopup::Init;
  void Init(int eventID);
  void UpdateUI();
  bool CanEnterFree() const;
  int TicketCount() const;
  void SetMasterDungeon(int dungeonID);
  void GameStart1();
  void GameStart2();
  void ReqEnterFree();
  void OnGameStart();
  void SendBattleStartPacket();
  void ShowChargingStation();
  void ShowRandomboxInfo();
  // How a battle of the event ends, set on its battle screen by the start and by the resume of a battle cut off.
  static void SetBattleEnd(const Handle<GameView>& view);
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  void Close() override;

 protected:
  bool CoveredBy(const std::string& sceneName) override;
};

// "DirectDungeonEventResult": a won battle of a direct event: its rewards bar by bar with running totals, and the
// ways on: the map, again from the menu, or straight away.
class DirectDungeonEventResult : public ModeResult {
 public:
  Handle<Label> chapterName;
  Handle<UserNameExpBar> userNameExpBar;
  Handle<WinLose> winLose;
  Handle<LayoutContainer> btnGrid;
  Handle<Node> btnMenu;
  Handle<Node> btnRetry;
  Handle<Node> btnDirectRetry;
  Handle<ScrollView> rewardScrollView;
  Handle<RewardBar> rewardBarTemplate;
  Handle<LayoutContainer> rewardGrid;
  Handle<LayoutContainer> totalGrid;
  Handle<ItemBox> totalBoxTemplate;
  Handle<Sprite> retryTicketImage;
  Handle<Label> retryTicketCountLabel;

  void Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player);
  void Retry();
  void DirectRetry();
  // The key under which a reward entry adds to the totals, and the amount it adds.
  static std::pair<std::string, int> TotalKeyOf(const Dict& entry);
  // Counts a reward entry, its type first, into the box of its kind, made when it is the first of its kind.
  void AddToTotal(const Dict& entry);

 protected:
  void OnCreate() override;
  Routine OnBattleEndComplete(Dict reply) override;

 private:
  // A distinct reward's box among the totals, and how many of it came so far.
  struct TotalRewardData {
    Handle<ItemBox> box;
    int ItemCnt = 0;
  };
  Map<std::string, TotalRewardData> dicTotal;
};

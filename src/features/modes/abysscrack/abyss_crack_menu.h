#pragma once

#include "app/world_map/game_mod_menu.h"
#include "app/world_map/tokens/game_content_token.h"
#include "ui/framework/lists/centered_lists.h"

class AbyssCrackMenu;
class AbyssCrackQuestMenu;
class AbyssCrackRankMenu;
class AbyssCrackShopMenu;
class CardViewerSimple;
class Label;
class Panel;
class Sprite;
class SpriteAnimation;
class ScrollView;
class TooltipBtn;
struct AbyssCrackInfo;
struct BattleSetting;
struct CardInfo;
struct MasterAbyssCrack;
struct MasterAbyssCrackDungeon;

// The record's season, and its floors in the table's order: a floor's place there is its index.
Ref<MasterAbyssCrack> AbyssSeasonOf(const Ref<UserInfo>& user);
List<Ref<MasterAbyssCrackDungeon>> AbyssFloorsOf(const MasterAbyssCrack& season);
// The season's phase at now: floors open, closed (the shop and ranking stay), or over.
bool AbyssFloorsOpen(const AbyssCrackInfo& record);
// The season's target cards as mock cards with their skills at the top, for the previews.
List<Ref<CardInfo>> AbyssPreviewCards(const MasterAbyssCrack& season);
// The quests that are finished and not yet rewarded.
int AbyssFinishedQuests(const UserInfo& user);

// A target card of the season, and what it adds in the chosen deck.
class UIListItem_AbyssCrackBuffCard : public UIListItem<int> {
 public:
  Handle<CardViewerSimple> cardViewer;
  Handle<Label> buffValue;
  Handle<TooltipBtn> tooltip;  // [optional]
  Ref<MasterAbyssCrack> mac;

  void Apply(const int& masterCardID) override;
  void UpdateBattleSetting(const Ref<BattleSetting>& setting);
  void SetTooltip(const Ref<CardInfo>& card, bool used);
};

// The buff panel of the ready screens: the season's target cards in the chosen deck.
class AbyssCrackBuffViewer : public Component {
 public:
  Handle<Node> cardPopPos;     // [optional]
  Handle<TooltipBtn> tooltip;  // [optional]
  Handle<Label> totalBuffRatio;
  Handle<UIList> buffCardList;
  Ref<UserInfo> user;
  Ref<MasterAbyssCrack> mac;
  int curBSIdx = 0;
  Handle<ScenePopupController> father;  // [optional] the ready screen
  List<Ref<CardInfo>> cardList;

  void Apply(const Ref<UserInfo>& player, int battleSettingIdx, const Handle<ScenePopupController>& screen);
  void UpdateBattleSettingIdx(int idx);
  void ShowCards();
};

// One floor of the season, open or locked, with its best record.
class UIListItem_AbyssCrackDungeon : public UIListItem<Ref<MasterAbyssCrackDungeon>> {
 public:
  Handle<AbyssCrackMenu> father;  // [optional] the menu, found from the list when not set
  Handle<Sprite> normalBG;
  Handle<Node> moveRoot;
  Handle<Node> bossBG;
  Handle<Node> startDeco;
  Handle<Node> bossTitle;
  Handle<Label> title;
  Handle<Label> minTurn;
  Handle<Node> lockedRoot;
  Handle<Node> lastEnterableDungeonEff;
  Handle<Node> onCenterEff;
  Handle<Node> enterBtn;

  void Apply(const Ref<MasterAbyssCrackDungeon>& dungeon) override;
  void OnCenter();
  void AwayFromCenter();
  void OnEnter();
};

// The floor page: the season's floors, centred on the next one to clear or the one entered last; the floor in the
// middle glows.
class AbyssCrackDungeonListMenu : public Component {
 public:
  Handle<UICenterOnList> dungeonList;
  Handle<ScrollView> scrollView;                    // [optional] the list's own unless set
  Handle<UIListItem_AbyssCrackDungeon> centerItem;  // [optional]

  void Apply(const Ref<UserInfo>& user, int targetDungeonID, const Handle<AbyssCrackMenu>& menu);
  // The centred floor's glow goes while the list is dragged, and comes back when it is let go.
  void OnPress();
  void OnRelease();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnCenterChange(const Handle<UIListItemBase>& oldRow, const Handle<UIListItemBase>& newRow);

  int pressKey = 0;
  int releaseKey = 0;
};

// The abyss crack: the season's countdown, its floors, ranking, shop and tasks, and the way to the ready screens.
class AbyssCrackMenu : public GameModMenu {
 public:
  enum class AbyssCrackMenuState { Main = 0, Rank = 1, Shop = 2, Quest = 3 };

  Handle<Panel> charPanel;  // the season's figures sort from its layer and order
  Handle<Node> charRoot;
  Handle<Node> cardPopPos;  // [optional]
  Handle<Node> questNoti;
  Handle<Label> questNumNoti;
  Handle<Node> shopNoti;
  Handle<Node> dungeonClosedShopNoti;
  Handle<Node> onDungeonOpenTabRoot;
  Handle<Node> dungeonClosedTabRoot;
  List<Handle<Node>> mainOn;
  List<Handle<Node>> questOn;
  List<Handle<Node>> shopOn;
  List<Handle<Node>> rankOn;
  Handle<Label> timer;
  Handle<AbyssCrackDungeonListMenu> dungeonListMenu;
  Handle<AbyssCrackQuestMenu> questMenu;
  Handle<AbyssCrackShopMenu> shopMenu;
  Handle<AbyssCrackRankMenu> rankMenu;
  Handle<Label> rankLabel;
  Handle<Label> scoreLabel;
  Ref<MasterAbyssCrack> eventInfo;
  AbyssCrackMenuState curState = AbyssCrackMenuState::Main;
  List<Ref<CardInfo>> cardInfos;
  List<Handle<SpriteAnimation>> createdChars;
  Ref<MasterAbyssCrackDungeon> lastEnterDungeon;
  List<std::string> dungeonScenes = {"AbyssCrackDungeonReady", "AbyssCrackBossReady"};
  bool onLoadData = false;
  Handle<ScenePopupController> openedDetailPop;  // [optional] while one is open

  void Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) override;
  void ShowMainPage();
  void ShowRankPage();
  void ShowShopPage();
  void ShowQuestPage();
  void UpdateUI();
  void UserInfoUpdated();
  void UserRecordUpdated();
  void ShowDungeonMenu(const Ref<MasterAbyssCrackDungeon>& dungeon,
                       std::function<void(Handle<ScenePopupController>)> afterDungeonReadyOpened = {});
  void ShowBossDungeonMenu(const Ref<MasterAbyssCrackDungeon>& dungeon,
                           std::function<void(Handle<ScenePopupController>)> afterDungeonReadyOpened = {});
  void ShowGameRule();
  void ShowCardInfos();
  void ShowRankRewards();
  void ShowRecordDetail(const Ref<struct AbyssCrackRankRecord>& record);
  void ReqRankReward();
  void UpdateAfterTakeRewards();
  void CheckClaimAbyssCrackPreToken();
  Routine UpdateTimer();

  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  void ReqClose() override;
  void Close() override;

 protected:
  void OnEnable() override;

 private:
  void CreateChars();
  void GoNext();
  void OpenDetail(const Ref<struct BattleSeed>& seed);
};

// The crack on the map: hidden without a running season, counting down to the floors' end and then the shop's, with
// a badge for a task, an entry, something to buy or a rank reward waiting.
class AbyssCrackToken : public GameContentToken {
 public:
  Handle<Node> notiIcon;          // [optional]
  Handle<Node> remainRewardNoti;  // [optional]
  Handle<Label> timer;            // [optional]
  Ref<UserInfo> user;

  void UpdateUserData(const Ref<UserInfo>& player) override;
  Routine UpdateTimer();

 protected:
  void OnCreate() override;
  void OnEnable() override;
};

#pragma once

#include "app/world_map/game_mod_menu.h"
#include "app/world_map/tokens/game_content_token.h"
#include "ui/widgets/localized_component.h"

class BattleSettingSelector;
class Button;
class DungeonPreviewPanel;
class DungeonSkipMenu;
class EventGrid;
class FriendSelector;
class ItemBox;
class Label;
class LayoutContainer;
class Picture;
class TooltipBtn;
class Widget;
class MineListMenu;
struct MasterMine;
struct UserBase;

// "Mine": one mine at a time, with arrows through the list, its stone and monsters, the best record, the deck, a
// helper, the skip panel and the way in. The mine's in-battle pop-up sends Retry and GoToWorldMap up through the
// battle to it.
class MineMenu : public ScenePopupController {
 public:
  Handle<Button> enterBtn;
  Handle<Button> skipBtn;
  Handle<Label> enterStamina;
  Handle<LayoutContainer> dotGrid;
  Handle<Node> onDot;  // its place among the dots is the mine shown
  Handle<BattleSettingSelector> battleSettingSelector;
  Handle<FriendSelector> friendSelector;
  Handle<DungeonPreviewPanel> dungeonPreviewPanel;
  Handle<Label> cannotEnterLabel;
  Handle<Node> cannotEnterRoot;
  Handle<TooltipBtn> tooltip;
  Handle<EventGrid> eventGrid;
  Handle<Label> todayMine;
  Handle<DungeonSkipMenu> skipMenu;

  Ref<UserInfo> user;
  List<Ref<MasterMine>> mineList;
  Ref<MasterMine> mm;
  Ref<UserBase> lastSelectedFriend;
  int maxIndex = 0;
  int curIndex = -1;
  int curFilterType = 3;  // Wild, so that the first mine fills the helper list

  void Init(const Ref<MasterMine>& info, const List<Ref<MasterMine>>& mines, const Ref<UserInfo>& player);
  void Apply(int index);
  void NextDungeon();
  void PrevDungeon();
  void UpdateButtons();
  int GetEnterStamina(const UserInfo& player) const;
  static int GetTodayEnterCount(const UserInfo& player);
  // The text of today's badge: "LABEL_TODAYS_MINE", with the bonus of an always open mine.
  static std::string TodayText(const MasterMine& mine);

  void OnGameStart();
  void StartMine();
  void SendBattleStartPacket();
  void OnLocalize();  // the mine's name in the language of the moment
  void ReqClose() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 protected:
  void OnCreate() override;
  void OnLateFrame() override;

 private:
  void ShowRecordAndSkip();
  List<Handle<Node>> Dots() const;  // the plain ones, in order
  Routine UpdateUIByTime();

  LanguageWatch language_;
};

// One mine of the list: its picture and name, its reward, its weekdays and the badge of today's mines.
class MineListItem : public Component {
 public:
  Handle<Picture> background;
  Handle<Label> title;
  Handle<Label> cannotEnter;
  Handle<Label> todayMine;
  Handle<Node> cannotEnterRoot;
  Handle<ItemBox> itemBox;
  Handle<TooltipBtn> randomRewardTooltip;
  Ref<MasterMine> info;
  Handle<MineListMenu> owner;  // [optional] hears the row's button

  void Init(const Ref<MasterMine>& mine);
  Ref<MasterMine> GetInfo() const { return info; }
  void UpdateByTime();
  void OnChosen();
};

// "MineList": every enabled mine, starting where today's run of open mines begins, and the way into each.
class MineListMenu : public GameModMenu {
 public:
  Handle<MineListItem> rowTemplate;
  Handle<LayoutContainer> grid;
  Handle<EventGrid> eventGrid;
  List<Ref<MasterMine>> mineList;
  List<Handle<MineListItem>> created;

  void Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) override;
  // The enabled mines by their sort, turned so that the last place where today's open mines begin comes first.
  static List<Ref<MasterMine>> OrderedMines(DateTime now);
  void OnClick(const Handle<MineListItem>& row);
  // Opens the mine's menu; `onOpened` hears it once it stands.
  void OpenMine(const Ref<MasterMine>& mine, std::function<void(Handle<ScenePopupController>)> onOpened = {});
  const List<Ref<MasterMine>>& GetMineList() const { return mineList; }
  void Close() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 protected:
  void OnCreate() override;

 private:
  Routine UpdateByTime();
};

// The map's way to the mines. On a day when no mine opens it stays as it was.
class MineToken : public GameContentToken {
 public:
  Handle<Node> notiIcon;  // [optional]

  void UpdateUserData(const Ref<UserInfo>& user) override;
  void OnLocalize() override;
};

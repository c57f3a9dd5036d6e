#pragma once

#include "app/world_map/game_mod_menu.h"
#include "app/world_map/tokens/game_content_token.h"
#include "ui/framework/lists/centered_lists.h"

class Label;
class Panel;
class PositionTweener;
class Sprite;
class TooltipBtn;
class Widget;
struct MasterArenaGrade;

// A grade of the arena in the entry's list: its picture, and while it is shut a lock, the way to open it and a grey
// tint. It slides aside and back as the list moves.
class UIListItemArenaGrade : public UIListItem<Ref<MasterArenaGrade>> {
 public:
  Handle<Sprite> gradeImg;
  Handle<Widget> bg;
  Handle<Panel> panel;  // [optional]
  Handle<PositionTweener> tweenPosition;
  Handle<Node> lockRoot;  // [optional]
  Handle<Label> lockedDesc;
  float moveDistance = 5;

  void Apply(const Ref<MasterArenaGrade>& grade) override;
  void SetSortingOrder(int order);
  void ShowLock(bool locked);
  void Move(bool left);
  void ResetPosition();

 protected:
  void OnCreate() override;

 private:
  void SlideTo(Vec3 place);
};

// The arena's entry: a grade to choose, the day's price, the legend tickets, and the way into a run.
class EnterArenaPopup : public GameModMenu {
 public:
  Handle<Node> enterBtn;
  Handle<Node> cashEnterBtn;
  Handle<Node> legendArenaEnterBtn;
  Handle<Label> title;
  Handle<Label> priceLabel;
  Handle<Label> gradeDesc;
  Handle<Label> legendTicketCount;
  Handle<Label> comfortLevel;  // [optional]
  Handle<Node> extraRewardRoot;
  Handle<Node> btnRoot;
  Handle<Node> btnRoot_Legend;
  Handle<Widget> LTGainDescRoot;
  Handle<UICenterOnList> gradeList;
  Handle<TooltipBtn> tooltip;  // [optional]
  int curGradeID = 0;

  void Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) override;
  // Runs of the arena made on this server day.
  static int GetTodayEnterCount(const UserInfo& user);
  // The grade that the entry opens on: the first legend grade with a ticket, else the highest open normal grade.
  static int StartGrade(const UserInfo& user);
  static bool IsOpen(const UserInfo& user, int gradeID);
  void UpdateUI();
  void UpdateBtns();
  void OnEnter();
  void OnEnterLegendArena();
  // A legend run for a ticket: none is spent, and no run is asked for, when the player holds none.
  void StartLegendArena();
  void SendArenaStartPacket();
  void SendLegendArenaStartPacket();
  void NextGrade();
  void PrevGrade();
  // Scrolls the row to the middle, unless its grade is the one there already; the list then makes it current.
  void SetCenter(const Handle<UIListItemArenaGrade>& row);
  void SetCenter(int gradeID);
  void OnDrag();
  Routine UpdateUIByTime();

  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 protected:
  bool CoveredBy(const std::string& sceneName) override;
  void OnUncovered() override;

 private:
  // The grade whose row has come to the middle of the list.
  void OnGradeCentred(const Handle<UIListItemArenaGrade>& row);
};

// Starts a run of "Arena" or "LegendArena" from an entry: the start call with `params`, the battle from the reply's
// seed, or the error shown over the entry.
void StartArenaRun(const Handle<GameModMenu>& entry, const std::string& mod, const Dict& params, int arenaID);
// The legend arena's next run in turn from an entry, its ticket spent.
void StartLegendArenaRun(const Handle<GameModMenu>& entry, const UserInfo& user);
// Spends a legend ticket from an entry: false, with the shortage shown and nothing spent, when the player holds none.
bool UseLegendArenaTicket(const Handle<GameModMenu>& entry, UserInfo& user);

// The arena on the map: its legend title and picture while the player holds a ticket, and a badge for the day's free
// run.
class ArenaToken : public GameContentToken {
 public:
  Handle<Node> notiIcon;             // [optional]
  List<Handle<Sprite>> tokenImages;  // [optional]
  bool clicked = false;

  void UpdateUserData(const Ref<UserInfo>& player) override;
  void UpdateTokenImage(bool legendArena);
  void OnClick() override;
};

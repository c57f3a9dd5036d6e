/*
 * Runs the weekly mines from the map token through the list to the menu of a single mine.
 * MineListMenu orders the mines once, makes a row for each and hands the same order to MineMenu,
 * whose Apply switches between them by index. Both screens refresh once a second from server time,
 * since open days, badges and stamina prices depend on the date. A start passes through helper,
 * deck cost, stamina and staff or book checks before the packet goes out. Each screen hides while
 * the one it opened is up, and restarts its clock routine when it returns.
 */
#include "features/modes/mine/mine_menu.h"

#include "battle/engine/game_master.h"
#include "core/colors.h"
#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/master/const_value.h"
#include "data/master/master_mine.h"
#include "data/master/master_monster.h"
#include "data/master/master_table.h"
#include "data/master/mine_rules.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "features/modes/mode_battle.h"
#include "features/modes/mode_entry.h"
#include "features/modes/stages/dungeon_preview_panel.h"
#include "features/modes/stages/dungeon_skip_menu.h"
#include "features/online/friends/friend_selector.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/widget.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/decks/battle_setting_selector.h"
#include "ui/widgets/event_strip.h"

namespace {

constexpr const char* kMode = "Mine";

// Today's badge stands on a plate of its own, which shows with it.
void ShowTodayBadge(const Handle<Label>& badge, const MasterMine& mine, DateTime now) {
  const bool today = MineRules::IsTodays(mine, now);
  badge->SetActive(today);
  if (today) badge->SetText(MineMenu::TodayText(mine));
}

// The element that beats the mine's stone, which the helper list opens on.
int HelperElementFor(const MasterMonster& stone) { return (Util::GetAtb(stone.Element) + 1) % 3; }

// An interrupted mine battle comes back over the menu of its mine, opened from the mine list as its row would.
const bool kResumable = [] {
  // The returned value tells whether a mine's menu is being opened. On false, for a menu that is
  // not the mine list or an ID the list does not hold, onOpened is not called.
  ModeBattle::SetResumeEntry(kMode, [](const Handle<ScenePopupController>& menu, int modID,
                                       std::function<void(Handle<ScenePopupController>)> onOpened) {
    const Handle<MineListMenu> list = menu.As<MineListMenu>();
    if (!list) return false;
    // A mine's id that is no number takes the list's first mine.
    const List<Ref<MasterMine>>& mines = list->GetMineList();
    const Ref<MasterMine> mine = modID != -1     ? mines.Find([&](const auto& row) { return row->ID == modID; })
                                 : mines.Empty() ? nullptr
                                                 : mines.First();
    if (!mine) return false;
    list->OpenMine(mine, std::move(onOpened));
    return true;
  });
  return true;
}();

}  // namespace

// ---- The mine ----

void MineMenu::OnCreate() { todayMine->SetActive(false); }

std::string MineMenu::TodayText(const MasterMine& mine) {
  std::string text = GetLocalStr("LABEL_TODAYS_MINE");
  // A bonus of 1.5 adds " (+50%)" to the text; a bonus of 1 or less adds nothing.
  const double bonus = MineRules::TodayBonus(mine, Util::GetServerTime());
  if (bonus > 1) text += Format(" (+{0:0%})", bonus - 1);
  return text;
}

int MineMenu::GetTodayEnterCount(const UserInfo& player) {
  return MineRules::TodayEnterCount(player, Util::GetServerTime());
}

// The price depends on today's entries, so it is worked out anew at each call. Apply must have set
// mm first.
int MineMenu::GetEnterStamina(const UserInfo& player) const {
  return MineRules::EnterStamina(*mm, GetTodayEnterCount(player));
}

void MineMenu::Init(const Ref<MasterMine>& info, const List<Ref<MasterMine>>& mines, const Ref<UserInfo>& player) {
  user = player;
  mineList = mines;
  // The arrows go as far as the weekdays do, and never past the list.
  int lastDay = 0;
  for (const Ref<MasterMine>& mine : mineList) {
    for (const int day : mine->DayOfWeekList) lastDay = std::max(lastDay, day);
  }
  // A last weekday of 6 with 8 mines gives 6, so the arrows cover indexes 0 to 6; with 5 mines it
  // gives 4. An empty list gives 0, as the inner max keeps the upper bound from falling below the
  // lower one.
  maxIndex = std::clamp(lastDay, 0, std::max(mineList.Count() - 1, 0));
  // One dot a mine: the highlighted one stands for the mine shown, a plain one for each of the others.
  while (Dots().Count() < mineList.Count() - 1) Instantiate(Dots().First(), dotGrid->GetNode());
  // With 7 mines, the plain dots at places 0 to 5 show and the highlighted dot makes the seventh.
  // Surplus dots are hidden, not destroyed.
  for (int place = 0; place < Dots().Count(); ++place) Dots()[place]->SetActive(place < mineList.Count() - 1);
  // A mine that is not in the list gives -1, which becomes the first place.
  Apply(std::max(mineList.IndexOf(info), 0));
  eventGrid->Apply(kMode);
}

// Makes another mine the current one and brings each panel that depends on it up to date. An index
// outside the list changes nothing, so with an empty list mm stays null.
void MineMenu::Apply(int index) {
  if (!mineList.HasIndex(index)) return;
  curIndex = index;
  mm = mineList[index];
  // The stone may have no record. The preview then keeps the monsters it had, and the helper
  // filter falls back to 0.
  const Ref<MasterMonster> stone = MasterTable::Instance().MasterMonster.GetOr(mm->MonsterID);

  OnLocalize();
  dungeonPreviewPanel->SetBackground(mm->Img);
  if (stone) {
    dungeonPreviewPanel->SetMonsters(mm->GetMonsterList(), stone, true, true, "", false, "");
    dungeonPreviewPanel->SetMonsterOutlineColor(
        ClientUtil::GetAttributeColor(static_cast<CardAttribute>(Util::GetAtb(stone->Element))));
  }
  battleSettingSelector->Apply(user, this, BattleSettingSelector::kCachedIndexKey, CardInfo::StatReviseType::None);
  const int filter = stone ? HelperElementFor(*stone) : 0;
  // The helper list is filled again only when the element differs from the last one. A stone of
  // element 2 gives (2 + 1) % 3 = 0, so moving on to another mine of element 2 leaves the list as
  // it is.
  if (filter != curFilterType) {
    curFilterType = filter;
    friendSelector->Apply(user, battleSettingSelector, filter);
  }
  // At index 2 two plain dots come before the highlighted one. The grid has to be laid out again
  // after the move.
  onDot->GetNode()->SetSiblingIndex(curIndex);
  dotGrid->Reposition();
  UpdateButtons();
  ShowRecordAndSkip();
  // The routine refreshes before its first wait, so a restart brings the new mine's badge and
  // closed notice without waiting out the old second. The name keeps a single loop running.
  RestartRoutine(UpdateUIByTime(), "UpdateUIByTime");
}

List<Handle<Node>> MineMenu::Dots() const {
  // The children are read afresh at each call, so dots just added are counted. Moving the
  // highlighted dot does not change the order of the others.
  return dotGrid->GetNode()->Children().Where([&](const Handle<Node>& dot) { return dot != onDot->GetNode(); });
}

void MineMenu::OnLateFrame() {
  if (language_.Changed()) OnLocalize();
}

void MineMenu::OnLocalize() {
  // Frames can pass before Init has chosen a mine, hence the check.
  if (mm) dungeonPreviewPanel->SetDungeonName("", mm->GetName());
}

// Reads the record anew, so that a Retry message coming from the battle brings the latest one.
// Skipping needs both a record of at least MineSkipRecord and the opened "DungeonSkip" feature.
void MineMenu::ShowRecordAndSkip() {
  const int record = MineRules::Record(*user, mm->ID);
  dungeonPreviewPanel->SetBestScore(record, "BEST_MINE_RECORD");
  const bool skippable = record >= MasterTable::Const()->MineSkipRecord && user->CheckOpen("DungeonSkip");
  skipMenu->SetActive(skippable);
  skipBtn->SetActive(skippable);
  if (skippable) skipMenu->Init(user, kMode, mm->ID, this, battleSettingSelector);
}

// The arrows wrap around: with maxIndex 6, next from 6 leads to 0 and previous from 0 leads to 6.
void MineMenu::NextDungeon() { Apply(curIndex + 1 > maxIndex ? 0 : curIndex + 1); }

void MineMenu::PrevDungeon() { Apply(curIndex - 1 < 0 ? maxIndex : curIndex - 1); }

void MineMenu::UpdateButtons() {
  enterStamina->SetText(ToText(GetEnterStamina(*user)));
  const bool open = mm->Enterable();
  enterBtn->SetInteractable(open);
  skipBtn->SetInteractable(open);
}

// Runs until it is restarted or the menu is hidden, and needs mm. It lets a mine open or close,
// and the price change, while the player is looking at the menu.
Routine MineMenu::UpdateUIByTime() {
  while (true) {
    const DateTime now = Util::GetServerTime();
    ShowTodayBadge(todayMine, *mm, now);
    const bool open = mm->Enterable();
    cannotEnterRoot->SetActive(!open);
    if (!open) cannotEnterLabel->SetText(FormatLocal("LABEL_ONLY_DAYOFWEEK_FORMAT", mm->GetEnterableDayStr()));
    UpdateButtons();
    if (tooltip->IsActive()) {
      // The countdown runs to the next midnight of the server's date: at 21:30 it shows the text
      // for two and a half hours.
      const DateTime midnight = now.Date().AddDays(1);
      tooltip->TOOLTIP_STRING = FormatLocal("TOOLTIP_ENTER_PRICE", ClientUtil::GetRemainTimeStr(midnight - now));
    }
    co_await RealSeconds(1);
  }
}

void MineMenu::OnGameStart() {
  if (ModeEntry::HelperChosen(*this, *friendSelector)) StartMine();
}

void MineMenu::StartMine() {
  if (!ModeEntry::DeckCostFits(*this, *battleSettingSelector)) return;
  // The price is taken at the moment of the start, not from the label. A false answer ends the
  // start here, before anything is sent.
  if (!user->OnUsing("Stamina", GetEnterStamina(*user), {.listener = Ref<Object>(Handle<MineMenu>(this).Lock())})) {
    return;
  }
  const Handle<MineMenu> self = this;
  ModeEntry::ConfirmStaffOrBook(*this, *battleSettingSelector, [self] { self->SendBattleStartPacket(); });
}

void MineMenu::SendBattleStartPacket() {
  const Dict params{{"MineID", mm->ID},
                    {"MasterTableStamp", MasterTable::Instance().TimeStamp},
                    {"BattleSettingIndex", battleSettingSelector->battleSettingIndex}};
  const Handle<MineMenu> self = this;
  // The lender is remembered because OnMessage later passes it to AnswerHelper.
  ModeEntry::StartWithHelper(
      *this, user, kMode, mm->ID, params, *friendSelector,
      [self](const Ref<UserBase>& lender, const Ref<GameMaster>&) { self->lastSelectedFriend = lender; });
}

void MineMenu::ReqClose() {
  // The first press puts away an open skip panel; the menu itself closes on the next.
  if (skipMenu->IsShowing()) return skipMenu->HideMenu();
  Close();
}

void MineMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  // A message must get past both helpers before the switch sees it: Receive can stop it with
  // false, and AnswerHelper can claim it with true.
  if (!ModeEntry::Receive<ScenePopupController>(*this, sender, msg, param)) return;
  if (ModeEntry::AnswerHelper(*battleSettingSelector, user, lastSelectedFriend, this, msg, param)) return;
  const std::string senderName = sender ? sender->GetName() : "";
  switch (msg) {
    using enum EPopupMsg;
    case UserInfoUpdated:
      battleSettingSelector->UpdateComfortLevel();
      if (skipMenu->IsShowing()) skipMenu->OnSliderValueChanged();
      break;
    case Opened:
      if (senderName == "Battle2") SetActive(false);
      break;
    case Closed:
      // A menu that is itself closing must not show itself again. Otherwise the price and the
      // clock routine are brought up to date, as time has passed during the battle.
      if (senderName == "Battle2" && !sceneClosed) {
        UpdateButtons();
        SetActive(true);
        RestartRoutine(UpdateUIByTime(), "UpdateUIByTime");
      }
      break;
    case Retry: ShowRecordAndSkip(); break;
    case GoToWorldMap: Close(); break;
    default: break;
  }
}

// ---- The list ----

void MineListItem::Init(const Ref<MasterMine>& mine) {
  info = mine;
  title->SetText(mine->GetName());
  ClientUtil::LoadTexture("Map/" + mine->Img, background);
  // The row names the reward of the mine's first layer row, as the table lists them.
  const Ref<MasterMineStage> first = MasterTable::Instance().MasterMineStage.Find(
      [&](const Ref<MasterMineStage>& layer) { return layer && layer->MasterMineID == mine->ID; });
  const std::string reward = first ? first->RewardType : "";
  // Reward types with "Random" in their name have no fixed item to draw, so a tooltip button
  // replaces the box.
  const bool random = Text::Contains(reward, "Random");
  randomRewardTooltip->GetNode()->SetActive(random);
  itemBox->GetNode()->SetActive(!random);
  if (random) {
    randomRewardTooltip->TOOLTIP_STRING = "TOOLTIP_RANDOMMINE_REWARD";
  } else {
    itemBox->SetBox(reward, 0, 0);
  }
  // The list's routine waits a second before its first round, so the row sets its own state here.
  UpdateByTime();
}

void MineListItem::UpdateByTime() {
  const DateTime now = Util::GetServerTime();
  ShowTodayBadge(todayMine, *info, now);
  const bool open = info->Enterable();
  cannotEnterRoot->SetActive(!open);
  if (!open) cannotEnter->SetText(FormatLocal("LABEL_ONLY_DAYOFWEEK_FORMAT", info->GetEnterableDayStr()));
}

void MineListItem::OnChosen() {
  if (owner) owner->OnClick(this);
}

void MineListMenu::OnCreate() {
  GameModMenu::OnCreate();
  rowTemplate->SetActive(false);
}

// The loop keeps the last place where an open mine follows a closed one. With sorted mines A open,
// B and C closed and D open, begin is 3 and the result is D, A, B, C, which joins the open ones
// across the end of the list. If there is no such place, the sorted order stands.
List<Ref<MasterMine>> MineListMenu::OrderedMines(DateTime now) {
  List<Ref<MasterMine>> mines =
      MasterTable::Instance().MasterMine.Where([](const Ref<MasterMine>& mine) { return mine && mine->Enabled; });
  mines.SortBy(&MasterMine::Sort);
  int begin = 0;
  for (int index = 1; index < mines.Count(); ++index) {
    if (MineRules::IsTodays(*mines[index], now) && !MineRules::IsTodays(*mines[index - 1], now)) begin = index;
  }
  List<Ref<MasterMine>> turned = mines.GetRange(begin, mines.Count() - begin);
  turned.AddRange(mines.Take(begin));
  return turned;
}

void MineListMenu::Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) {
  GameModMenu::Init(player, record, locked);
  // The order is fixed for as long as the menu lives. Past midnight the badges and closed notices
  // change, but the rows stay where they are.
  mineList = OrderedMines(Util::GetServerTime());
  for (const Ref<MasterMine>& mine : mineList) {
    const Handle<MineListItem> row = Instantiate(rowTemplate, grid->GetNode());
    row->SetActive(true);
    // Without an owner the row's button does nothing.
    row->owner = this;
    row->Init(mine);
    created.Add(row);
  }
  grid->Reposition();
  if (father) {
    // Close takes this extra top bar back, so the two messages belong together.
    SendToFather(EPopupMsg::TopBarExtra, {true, List<std::string>{"FireGem", "WaterGem", "EarthGem", "SuperGem"}});
  }
  eventGrid->Apply(kMode);
  StartRoutine(UpdateByTime(), "UpdateByTime");
}

Routine MineListMenu::UpdateByTime() {
  while (true) {
    co_await RealSeconds(1);
    for (const Handle<MineListItem>& row : created) {
      if (row) row->UpdateByTime();
    }
  }
}

void MineListMenu::OnClick(const Handle<MineListItem>& row) {
  if (row) OpenMine(row->GetInfo());
}

void MineListMenu::OpenMine(const Ref<MasterMine>& mine, std::function<void(Handle<ScenePopupController>)> onOpened) {
  ClientUtil::LoadScene<MineMenu>(
      "Mine",
      [mine, mines = mineList, player = user, onOpened](Handle<MineMenu> menu) {
        // Init comes first, so that onOpened receives a menu already showing its mine. A resumed
        // battle relies on this order.
        menu->Init(mine, mines, player);
        if (onOpened) onOpened(menu);
      },
      this);
}

void MineListMenu::Close() {
  if (father) SendToFather(EPopupMsg::TopBarExtra, {false});
  GameModMenu::Close();
}

void MineListMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  // The base class handles the message before the list reacts, including the one that closes the
  // list.
  GameModMenu::OnMessage(sender, msg, param);
  const std::string senderName = sender ? sender->GetName() : "";
  if (msg == EPopupMsg::GoToWorldMap) return Close();
  if (msg == EPopupMsg::Opened && senderName == "Mine") SetActive(false);
  if (msg == EPopupMsg::Closed && senderName == "Mine" && !sceneClosed) {
    SetActive(true);
    // The rows follow the clock for as long as the list is shown, and hiding it ended their routine.
    RestartRoutine(UpdateByTime(), "UpdateByTime");
  }
}

// ---- The token ----

void MineToken::UpdateUserData(const Ref<UserInfo>& user) {
  const int today = Util::GetServerTime().DayOfWeek();
  const bool anyToday = MasterTable::Instance().MasterMine.Any(
      [&](const Ref<MasterMine>& mine) { return mine && mine->DayOfWeekList.Contains(today); });
  // On a day without an open mine the base update is skipped as well, so the token keeps its
  // former state.
  if (!anyToday) return;
  GameContentToken::UpdateUserData(user);
  // This follows the base update so that a notification icon shown there is hidden again.
  if (notiIcon) notiIcon->SetActive(false);
}

void MineToken::OnLocalize() {
  if (title) title->SetText(GetLocalStr("LABEL_WEEKLY_DUNGEON"));
}

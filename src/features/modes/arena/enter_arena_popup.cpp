/*
 * Lets the player pick an arena grade, checks what the run costs, asks the server to start it and
 * opens the battle from the seed in the reply. Init fixes the starting grade and fills the list;
 * after that the list reports the row in its middle, and that report sets `curGradeID`, which the
 * buttons and the start call read. Normal and legend runs meet in StartArenaRun, which takes the
 * entry as a parameter so that other entries can share it. When the battle no longer covers the
 * entry, its prices, locks and clock are refreshed.
 */
#include "features/modes/arena/enter_arena_popup.h"

#include "app/world_map/world_map.h"
#include "battle/engine/game_master.h"
#include "battle/engine/mode_engines.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_seed.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/master/const_value.h"
#include "data/master/master_arena.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/mode_records.h"
#include "data/player/user_info.h"
#include "features/modes/mode_battle.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/label.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/sprite.h"
#include "platform/widgets/widget.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/decks/battle_setting_selector.h"

namespace {

// Opacity of the description while the grade in the middle is not yet reached; a reached one gets
// 1.
constexpr float kShutAlpha = 0.66f;

const List<Ref<MasterArenaGrade>>& Grades() { return MasterTable::Instance().MasterArenaGrade; }

// Grades count from 0, so the number cleared is also the ID of the next grade to play: with 3
// records, grades 0 to 3 are open. A player without a clear record counts as having cleared none.
int ClearedGrades(const UserInfo& user) { return user.ModClearRecord ? user.ModClearRecord->Arena.Count() : 0; }

// A grade's ID doubles as its index in the table. An ID without a row gives null, which the
// callers test for.
Ref<MasterArenaGrade> GradeAt(int gradeID) { return Grades().GetOr(gradeID); }

}  // namespace

// ---- A grade row ----

void UIListItemArenaGrade::OnCreate() {
  UIListItem::OnCreate();
  // Rows start unlocked to the eye; the lock appears once UpdateUI has compared the row's grade
  // with the player's progress.
  if (lockRoot) lockRoot->SetActive(false);
}

void UIListItemArenaGrade::Apply(const Ref<MasterArenaGrade>& grade) {
  UIListItem::Apply(grade);
  gradeImg->SetSprite(grade->Img);
  lockedDesc->SetText(grade->UnlockDesc.empty() ? "" : grade->GetUnlockDesc());
}

void UIListItemArenaGrade::SetSortingOrder(int order) {
  if (panel) panel->sortingOrder = order;
}

void UIListItemArenaGrade::ShowLock(bool locked) {
  if (lockRoot) lockRoot->SetActive(locked);
  const Color tint = locked ? Color{0.5f, 0.5f, 0.5f, 1} : Color{1, 1, 1, 1};
  bg->SetColor(tint);
  gradeImg->SetColor(tint);
}

// The target is measured from the row's rest position, not from where it stands now, so two moves
// to the same side do not add up: with the default distance, x ends at -5 or 5.
void UIListItemArenaGrade::Move(bool left) { SlideTo({left ? -moveDistance : moveDistance, 0, 0}); }

void UIListItemArenaGrade::ResetPosition() { SlideTo(Vec3(0)); }

// Begins at the present position, so a slide that interrupts another carries on from there instead
// of jumping back first.
void UIListItemArenaGrade::SlideTo(Vec3 place) {
  tweenPosition->from = tweenPosition->GetNode()->LocalPosition();
  tweenPosition->to = place;
  tweenPosition->ResetToBeginning();
  tweenPosition->PlayForward();
}

// ---- The entry ----

int EnterArenaPopup::GetTodayEnterCount(const UserInfo& user) {
  // The stored count belongs to the day of the last run. Once that date is no longer today it
  // reads as 0, without the count itself having to be reset.
  return Util::IsToday(user.LastArenaPlayedDate) ? user.LastArenaPlayedCount : 0;
}

int EnterArenaPopup::StartGrade(const UserInfo& user) {
  if (user.LegendArenaTicket >= 1) {
    const int legend = Grades().FindIndex([](const Ref<MasterArenaGrade>& grade) { return grade->LegendArena; });
    if (legend >= 0) return legend;
  }
  // The number of normal grades gives the last index to open on, which holds as long as they stand
  // before the legend grades in the table. With 5 normal grades, 2 cleared opens on 2, while 5
  // cleared is held at 4. The inner max keeps the upper bound from falling below the lower one
  // when there are no normal grades.
  const int normal = Grades().Count([](const Ref<MasterArenaGrade>& grade) { return !grade->LegendArena; });
  return std::clamp(ClearedGrades(user), 0, std::max(0, normal - 1));
}

// A legend grade opens by ticket alone, whatever has been cleared; a normal one opens when as many
// grades are cleared as its ID says, so grade 0 is open from the start.
bool EnterArenaPopup::IsOpen(const UserInfo& user, int gradeID) {
  const Ref<MasterArenaGrade> grade = GradeAt(gradeID);
  if (!grade) return false;
  if (grade->LegendArena) return user.LegendArenaTicket >= 1;
  return gradeID == 0 || ClearedGrades(user) >= gradeID;
}

void EnterArenaPopup::Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) {
  GameModMenu::Init(player, record, locked);
  curGradeID = StartGrade(*user);
  const Ref<MasterArenaGrade> start = GradeAt(curGradeID);
  title->SetText(ClientUtil::GetLocalStr(start && start->LegendArena ? "TITLE_LEGEND_ARENA" : "TITLE_ARENA"));
  gradeDesc->SetText(start ? start->GetName() : "");
  if (gradeList->scrollView) gradeList->scrollView->onDragStarted.Add(BindWeak([this] { OnDrag(); }));
  gradeList->Apply(Grades(), curGradeID, BindWeak([this](Handle<UIListItemBase>, Handle<UIListItemBase> centred) {
                     OnGradeCentred(centred.As<UIListItemArenaGrade>());
                   }),
                   user);
  // The centring list gives its rows no listener; their buttons reach the entry through it.
  for (const Handle<UIListItemArenaGrade>& row : gradeList->GetAllItems<UIListItemArenaGrade>()) row->listener = this;
  if (comfortLevel) BattleSettingSelector::UpdateComfortLevel(comfortLevel, static_cast<float>(user->ComfortLevel));
  UpdateUI();
  // Restarted under its name, as OnUncovered does too, so that one clock runs for the entry and
  // not several.
  RestartRoutine(UpdateUIByTime(), "UpdateUIByTime");
}

void EnterArenaPopup::SetCenter(const Handle<UIListItemArenaGrade>& row) {
  if (!row || !row->data || row->data->ID == curGradeID) return;
  gradeList->SetCenter(row);
}

// When no row has this grade the search yields an empty handle, which the other overload ignores.
void EnterArenaPopup::SetCenter(int gradeID) {
  SetCenter(gradeList->GetAllItems<UIListItemArenaGrade>().Find(
      [&](const Handle<UIListItemArenaGrade>& row) { return row->data && row->data->ID == gradeID; }));
}

// A drag by hand sends the rows that had slid aside back to their places.
void EnterArenaPopup::OnDrag() {
  for (const Handle<UIListItemArenaGrade>& row : gradeList->GetAllItems<UIListItemArenaGrade>()) row->ResetPosition();
}

void EnterArenaPopup::OnGradeCentred(const Handle<UIListItemArenaGrade>& row) {
  const Ref<MasterArenaGrade> grade = row ? row->data : nullptr;
  if (!grade) return;
  gradeDesc->SetText(grade->GetName());
  // Must be set before UpdateBtns below, which decides by `curGradeID` whether the run can be
  // started.
  curGradeID = grade->ID;
  title->SetText(ClientUtil::GetLocalStr(grade->LegendArena ? "TITLE_LEGEND_ARENA" : "TITLE_ARENA"));
  extraRewardRoot->SetActive(grade->LegendArenaTicketGainable);
  btnRoot->SetActive(!grade->LegendArena);
  btnRoot_Legend->SetActive(grade->LegendArena);
  // The map token behind the entry takes the picture of the grade being looked at, not of the
  // tickets held; its next UpdateUserData goes by the tickets again.
  if (worldMap) {
    if (const Handle<ArenaToken> token = worldMap->FindToken(GameModType::Arena).As<ArenaToken>())
      token->UpdateTokenImage(grade->LegendArena);
  }
  const bool reached = grade->ID == 0 || ClearedGrades(*user) >= grade->ID;
  const float alpha = reached ? 1 : kShutAlpha;
  LTGainDescRoot->SetAlpha(alpha);
  gradeDesc->SetAlpha(alpha);
  UpdateBtns();
}

// At the last grade the sum is capped to the current ID, and SetCenter does nothing for the grade
// already in the middle. PrevGrade stops at 0 in the same way.
void EnterArenaPopup::NextGrade() { SetCenter(std::min(curGradeID + 1, Grades().Count() - 1)); }

void EnterArenaPopup::PrevGrade() { SetCenter(std::max(curGradeID - 1, 0)); }

void EnterArenaPopup::UpdateUI() {
  priceLabel->SetText(ToText(user->GetArenaPrice()));
  for (const Handle<UIListItemArenaGrade>& row : gradeList->GetAllItems<UIListItemArenaGrade>()) {
    if (row->data) row->ShowLock(row->data->ID > 0 && !IsOpen(*user, row->data->ID));
  }
  legendTicketCount->SetText(Format("{0} / {1}", user->LegendArenaTicket, MasterTable::Const()->MaxLegendArenaTicket));
  UpdateBtns();
}

// Shows one of the two start buttons: the free one until the day's first run, the paid one
// afterwards. Both get the same interactable state, so it is already right when they change
// places.
void EnterArenaPopup::UpdateBtns() {
  const bool reached = curGradeID == 0 || ClearedGrades(*user) >= curGradeID;
  for (const Handle<Node>& start : {enterBtn, cashEnterBtn}) {
    if (const Handle<Button> button = start->Get<Button>()) button->SetInteractable(reached);
  }
  const bool playedToday = GetTodayEnterCount(*user) > 0;
  enterBtn->SetActive(!playedToday);
  cashEnterBtn->SetActive(playedToday);
  if (tooltip) tooltip->SetActive(playedToday);
  if (const Handle<Button> legend = legendArenaEnterBtn->Get<Button>())
    legend->SetInteractable(user->LegendArenaTicket >= 1);
}

Routine EnterArenaPopup::UpdateUIByTime() {
  while (true) {
    // Run each second because the server day can end while the entry is open: the count for today
    // then reads 0 and the free button returns without any message.
    UpdateBtns();
    if (tooltip && tooltip->IsActive()) {
      const DateTime now = Util::GetServerTime();
      // Time left until the next server midnight: at 21:30 the start of tomorrow minus now gives 2
      // hours 30 minutes.
      tooltip->SetDesc(FormatLocal("TOOLTIP_ENTER_PRICE", ClientUtil::GetRemainTimeStr(now.Date().AddDays(1) - now)));
    }
    co_await RealSeconds(1);
  }
}

void EnterArenaPopup::OnEnter() {
  const Ref<Object> self = Ref<Object>(Handle<EnterArenaPopup>(this).Lock());
  // While today's count is 0 the condition stops at its first half, so the free run never touches
  // the price. A refused payment ends here.
  if (GetTodayEnterCount(*user) > 0 && !user->OnUsing("Cash", user->GetArenaPrice(), {.listener = self})) return;
  const Ref<MasterArenaGrade> grade = GradeAt(curGradeID);
  // In a grade that can yield a legend ticket, a player already at the maximum is asked first. The
  // answer may come after the entry has gone, hence the handle and the `sceneClosed` test before
  // the start call.
  if (grade && grade->LegendArenaTicketGainable &&
      user->LegendArenaTicket >= MasterTable::Const()->MaxLegendArenaTicket) {
    const Handle<EnterArenaPopup> popup = this;
    ClientUtil::ShowYesNoPopupBox(ClientUtil::GetLocalStr("POPUP_LEGEND_ARENA_TICKET_FULL"), this, [popup] {
      if (popup && !popup->sceneClosed) popup->SendArenaStartPacket();
    });
    return;
  }
  SendArenaStartPacket();
}

void EnterArenaPopup::OnEnterLegendArena() { StartLegendArena(); }

void EnterArenaPopup::StartLegendArena() {
  if (UseLegendArenaTicket(this, *user)) SendLegendArenaStartPacket();
}

void EnterArenaPopup::SendArenaStartPacket() {
  // The arenas come round in turn by the number of runs played: with 5 arenas, the run after 7
  // played gets 7 % 5 = 2. Counting at least 1 avoids a division by zero when the table is empty.
  const int count = std::max(1, MasterTable::Instance().MasterArena.Count());
  const int arenaID = user->ArenaPlayedCount % count;
  StartArenaRun(
      this, "Arena",
      {{"ArenaID", arenaID}, {"MasterTableStamp", MasterTable::Instance().TimeStamp}, {"GradeID", curGradeID}},
      arenaID);
}

void EnterArenaPopup::SendLegendArenaStartPacket() { StartLegendArenaRun(this, *user); }

void StartLegendArenaRun(const Handle<GameModMenu>& entry, const UserInfo& user) {
  const int count = std::max(1, MasterTable::Instance().MasterLegendArena.Count());
  const int arenaID = user.LegendArenaPlayedCount % count;
  StartArenaRun(entry, "LegendArena",
                {{"LegendArenaID", arenaID}, {"MasterTableStamp", MasterTable::Instance().TimeStamp}}, arenaID);
}

bool UseLegendArenaTicket(const Handle<GameModMenu>& entry, UserInfo& user) {
  return user.OnUsing("LegendArenaTicket", 1, {.listener = Ref<Object>(entry.Lock()), .offerCharging = false});
}

// The run's seed comes under its own key; a reply without one is refused here rather than read as an empty run.
void StartArenaRun(const Handle<GameModMenu>& entry, const std::string& mod, const Dict& params, int arenaID) {
  // The loading screen goes up before the request, so each way out of the reply below has to take
  // it down or hand over to the battle.
  entry->SendToFather(EPopupMsg::ShowBattleLoading, {true, entry->user->Level, mod, arenaID});
  const Handle<GameModMenu> self = entry;
  entry->user->CallCloudFunction(mod + "Start", params, [self, mod](const CloudResult& result) {
    // With the entry gone there is no father to send the message through, so the loading screen is
    // hidden by way of the app services.
    if (!self || self->sceneClosed) return AppServices::Get().HideBattleLoading();
    // A failed call leaves the value empty, so the one map test below catches both a refusal and a
    // success without a seed; the error text then tells them apart.
    const Value seedValue = result.Succeeded() ? result.reply.GetOr("BattleSeedArena") : Value();
    if (!seedValue.IsMap()) {
      self->SendToFather(EPopupMsg::ShowBattleLoading, {false});
      const std::string error = result.Succeeded() ? "INVALID_BATTLE_INFO" : result.ErrNo();
      ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr(error), self);
      return;
    }
    const auto seed = Util::RecordFrom<BattleSeedArena>(seedValue);
    Ref<BattleSnapShot> start;
    // Building the status from the seed can throw. Left uncaught, that would leave the loading
    // screen standing, so it ends in the same message as a missing seed.
    try {
      start = mod == "Arena" ? GameMaster::GenerateArenaStatus(seed) : GameMaster::GenerateLegendArenaStatus(seed);
    } catch (const Error& error) {
      Log::Exception(error);
      self->SendToFather(EPopupMsg::ShowBattleLoading, {false});
      ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr("INVALID_BATTLE_INFO"), self);
      return;
    }
    const auto engine = New<GMArena>();
    // The battle plays on a deep copy, which keeps `battleOrigin` as the run's starting state.
    engine->battleOrigin = start;
    engine->battleStatus = Util::DeepCopy(start);
    ModeBattle::OpenBattle(engine, self);
    if (const Value bonus = result.reply.GetOr("GuildSkillRewards"); bonus.IsList() && mod == "Arena") {
      ClientUtil::ShowGuildSkillRewardToast(self, bonus.AsList());
    }
  });
}

// Names the scene that counts as covering the entry; leaving it leads to OnUncovered.
bool EnterArenaPopup::CoveredBy(const std::string& sceneName) { return sceneName == "Battle2"; }

// Back from a run's battle, the entry is read again and its clock runs anew: a hidden screen's routines stop.
void EnterArenaPopup::OnUncovered() {
  UpdateUI();
  RestartRoutine(UpdateUIByTime(), "UpdateUIByTime");
}

void EnterArenaPopup::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  GameModMenu::OnMessage(sender, msg, param);
  switch (msg) {
    using enum EPopupMsg;
    case UserInfoUpdated:
      if (comfortLevel) BattleSettingSelector::UpdateComfortLevel(comfortLevel, static_cast<float>(user->ComfortLevel));
      break;
    case Retry:
      // Another run is not started from here: the entry closes and asks for the arena's token to
      // be selected again.
      Close();
      SendToFather(SelectWorldMapToken, {"Arena"});
      break;
    case GoToWorldMap: Close(); break;
    default: break;
  }
}

// ---- The token ----

void ArenaToken::UpdateUserData(const Ref<UserInfo>& player) {
  GameContentToken::UpdateUserData(player);
  const bool legend = player->LegendArenaTicket >= 1;
  if (title) title->SetText(ClientUtil::GetLocalStr(legend ? "TITLE_LEGEND_ARENA" : "TITLE_ARENA"));
  UpdateTokenImage(legend);
  if (notiIcon) {
    // A ticket shows the badge even on a locked or already clicked token. The free run shows it
    // only while the token is unlocked, has not been clicked and today's count is 0.
    notiIcon->SetActive(legend || (!IsLocked() && !clicked && EnterArenaPopup::GetTodayEnterCount(*player) == 0));
  }
}

void ArenaToken::UpdateTokenImage(bool legendArena) {
  for (const Handle<Sprite>& image : tokenImages) image->SetSprite(legendArena ? "map_dungeon12" : "map_dungeon03");
}

void ArenaToken::OnClick() {
  GameContentToken::OnClick();
  // Read at the next UpdateUserData, where it drops the free run's badge.
  clicked = true;
}

/*
 * Runs the two ready screens of the mode, one for a floor and one for the warden, from showing
 * rewards, deck and entry price to starting a battle or striking the boss. The warden's screen
 * builds on the floor's: it reuses the entry check and the battle start but has its own refresh.
 * Apply comes first, as it stores the user, season and floor that the rest reads. The chosen level
 * drives health and rewards, and a strike goes from the judge menu through a cloud call to a
 * routine that plays the result. Callbacks may run late, so they test their handle before using
 * the screen.
 */
#include "features/modes/abysscrack/abyss_crack_ready.h"

#include "features/shop/shop_box.h"

#include "battle/view/widgets/monster_viewer_base.h"
#include "data/client/rankings/abyss_crack_season.h"
#include "data/master/master_abyss_crack.h"
#include "data/master/master_monster.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "features/modes/abysscrack/abyss_crack_menu.h"
#include "features/modes/mode_battle.h"
#include "features/modes/mode_entry.h"
#include "features/modes/stages/dungeon_preview_panel.h"
#include "platform/device/preferences.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/parts/combo_box.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/widgets/decks/battle_setting_selector.h"

namespace {

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};
// How long the health bar takes to fall after a blow: one fall, or each of the two when a boss fell and the next one
// stands.
constexpr float kOneFallSeconds = 0.35f;
constexpr float kTwoFallsSeconds = 0.25f;

// The product is cut to a whole number, so a fraction of a health point is dropped. A season
// without a boss gives 0.
int64_t FullHealthAt(const MasterAbyssCrack& season, const MasterAbyssCrackBossLevel& level) {
  const Ref<MasterMonster> boss = season.GetBoss();
  return boss ? static_cast<int64_t>(level.HealthDelta * boss->HPPerLevel) : 0;
}

}  // namespace

// ---- The floor's ready screen ----

void AbyssCrackDungeonReady::Apply(const Ref<UserInfo>& player, const Ref<MasterAbyssCrackDungeon>& floor) {
  user = player;
  dungeon = floor;
  mac = AbyssSeasonOf(user);
  if (!mac || !dungeon) return;
  // Floors are numbered from 1 by their place in the season's list: the first ID has index 0 and
  // shows as floor 1.
  const int number = mac->DungeonIDs.IndexOf(dungeon->ID) + 1;
  dungeonPreview->SetDungeonName(FormatLocal("LABEL_ABYSSCRACK_FLOOR", number),
                                 ClientUtil::GetLocalStr("TITLE_ABYSSCRACK"));
  dungeonPreview->SetBackground(dungeon->Image);
  dungeonPreview->SetMonsters(dungeon->GetMonsterList(), nullptr, true, true, dungeon->Element, false, "");
  if (!dungeon->ClearRewards.Empty()) {
    clearRewards->Apply(dungeon->ClearRewards, user, this);
    if (rewardGrid) rewardGrid->Reposition();
  }
  clearRewards->SetActive(!dungeon->ClearRewards.Empty());
  // The key is the one StartBattle writes to, so a deck changed here and used for a battle is the
  // stored choice next time. The selector is set up before the buff viewer, which needs its index.
  bsSelector->Apply(user, this, AbyssCrackRanks::CachedIndexKey);
  abyssBuffViewer->Apply(user, bsSelector->battleSettingIndex, this);
  Refresh();
}

void AbyssCrackDungeonReady::Refresh() {
  if (!mac || !dungeon) return;
  const Ref<AbyssCrackInfo> record = user->CurAbyssCrack;
  // ClearHistory is read by the floor's position among the season's floors, not by its ID. A
  // position without an entry gives -1, which counts as not cleared below, while a best of 0
  // already counts as cleared.
  const int index = AbyssFloorsOf(*mac).FindIndex([&](const auto& row) { return row->ID == dungeon->ID; });
  const int best = record->ClearHistory.GetOr(index, -1);
  dungeonPreview->SetBestScore(best, "CODE_BESTRECORD");
  firstClearReward->SetActive(!dungeon->FirstClearRewards.Empty());
  // The box shows just the first of the first-clear rewards; with an empty list it was hidden
  // above and is left unfilled.
  if (const Ref<GeneralReward> first = dungeon->FirstClearRewards.GetOr(0)) {
    firstClearReward->SetBox(first);
    firstClearReward->Acquired(best >= 0);
  }
  if (rewardGrid) rewardGrid->Reposition();
  price->SetColor(record->GetRemainAbyssEnterCnt() < 1 ? kRed : kWhite);
}

// Checks the closing time before the entries, so a player who is late and also out of entries gets
// the toast and the screen is asked to close. A shortage of entries leaves the screen open.
bool AbyssCrackDungeonReady::MayEnter(int entries) {
  const Ref<AbyssCrackInfo> record = user->CurAbyssCrack;
  if (record->DungeonEndDate < Util::GetServerTime()) {
    Send(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("Toast_DungeonClosed")});
    ReqClose();
    return false;
  }
  if (record->GetRemainAbyssEnterCnt() < entries) {
    ClientUtil::ShowPopupBox(FormatLocal("SHORTAGE_ABYSSENTERTICKET", record->GetRemainStaminaForNextTicket(),
                                         mac ? mac->EnterPerStamina : 0),
                             this);
    return false;
  }
  return true;
}

void AbyssCrackDungeonReady::EnterDungeon() {
  if (!MayEnter()) return;
  StartBattle("AbyssCrackDungeon", {{"DungeonID", dungeon->ID}});
}

// Shared by both screens: the caller supplies the battle's name and its own parameters, and the
// deck index is added here to the local copy.
void AbyssCrackDungeonReady::StartBattle(const std::string& mod, Dict params) {
  SendToFather(EPopupMsg::ShowBattleLoading, {true, user->Level, mod, dungeon->ID});
  const int deck = bsSelector->battleSettingIndex;
  // Read before the start, together with the deck, so the callback stores the choice this battle
  // was started with even if the selector moves in the meantime.
  const bool changed = bsSelector->IsChanged();
  params.Set("BattleSettingIndex", deck);
  const Handle<AbyssCrackDungeonReady> self = this;
  ModeBattle::Start(
      user, mod, params, this,
      [self, deck, changed](const Ref<GameMaster>& engine, const Dict& reply) {
        if (!self) return;
        // The deck is remembered from the start's callback and not on selection, so trying out
        // decks without starting a battle leaves the stored index alone.
        if (changed) Preferences::SetInt(AbyssCrackRanks::CachedIndexKey, deck);
        ModeEntry::OpenStarted(engine, reply, self);
      },
      ModeBattle::Refusal::Toast);
}

void AbyssCrackDungeonReady::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  switch (msg) {
    using enum EPopupMsg;
    case UserInfoUpdated: Refresh(); break;
    case GoNext:
    case GoToWorldMap: Close(); break;
    case BattleSettingSelected:
      // A message without a parameter falls back to the index the selector holds now.
      abyssBuffViewer->UpdateBattleSettingIdx(param.GetOr(0, bsSelector->battleSettingIndex).To<int>());
      break;
    default: break;
  }
}

// ---- A level of the warden ----

void UIListItem_BossLevel::Apply(const int& levelNumber) {
  UIListItem::Apply(levelNumber);
  level->SetText(Format("Lv. {0}", levelNumber));
}

// The visibility of this node is the lock state itself: OnSelect reads it back, so no separate
// flag has to be kept in step.
void UIListItem_BossLevel::SetLocked(bool isLocked) { locked->SetActive(isLocked); }

void UIListItem_BossLevel::OnSelect() {
  if (locked->IsActive()) {
    if (const Handle<AbyssCrackBossReady> ready = listener.As<AbyssCrackBossReady>()) ready->LockedLevelClicked();
    return;
  }
  // An open row passes its own node to the drop-down it sits in, and the choice is then handled
  // there.
  if (const Handle<ComboBox> selector = GetInParents<ComboBox>()) selector->OnClick(GetNode());
}

// ---- The warden's ready screen ----

void AbyssCrackBossReady::Apply(const Ref<UserInfo>& player, const Ref<MasterAbyssCrackDungeon>& floor) {
  user = player;
  dungeon = floor;
  mac = AbyssSeasonOf(user);
  // Both overlays are hidden ahead of the early return, so they are off even when there is no
  // season or floor to show.
  judgeMenu->SetActive(false);
  blockerWhileDamageToBoss->SetActive(false);
  if (!mac || !dungeon) return;
  bossLevelInfo = user->CurAbyssCrack->GetTargetLevel();
  const Ref<MasterMonster> boss = mac->GetBoss();
  dungeonPreview->SetDungeonName(boss ? ClientUtil::GetLocalStr(boss->Name) : "",
                                 ClientUtil::GetLocalStr("TITLE_ABYSSCRACK"));
  dungeonPreview->SetBackground(dungeon->Image);
  dungeonPreview->SetMonsters(dungeon->GetMonsterList(), boss, true, true, "", false, "");
  if (boss) remainBossHP->PaintElement(boss->Element);
  bsSelector->Apply(user, this, AbyssCrackRanks::CachedIndexKey);
  // The rows are made among the drop-down's options; their template waits outside it.
  bossLevelList->grid = bossLevelSelector->grid;
  bossLevelList->Apply(MasterTable::Instance().MasterAbyssCrackBossLevel.Select(
                           [](const Ref<MasterAbyssCrackBossLevel>& row) { return row->Level; }),
                       user, this);
  abyssBuffViewer->Apply(user, bsSelector->battleSettingIndex, this);
  price->SetColor(user->CurAbyssCrack->GetRemainAbyssEnterCnt() < 1 ? kRed : kWhite);
  remainBossHP->SetStandardNumericFormat("N0");
  // RefreshLevel also sets bossMaxHP, and RefreshRecord walks the rows made by the list above, so
  // both have to follow the list's Apply.
  RefreshLevel();
  RefreshRecord();
  // Levels count from 1 and the drop-down's options from 0: level 3 is option 2. ChangeBossLevel
  // does the reverse.
  if (bossLevelInfo) bossLevelSelector->Init(bossLevelInfo->Level - 1);
}

// Returns to the level the player's record points at, dropping one picked by hand. Without a
// target level the current choice stays.
void AbyssCrackBossReady::SelectTargetLevel() {
  bossLevelInfo = user->CurAbyssCrack->GetTargetLevel();
  if (!bossLevelInfo) return;
  bossLevelSelector->Init(bossLevelInfo->Level - 1);
  RefreshLevel();
}

// Option 2 looks for level 3. If the table has no such level, the previous choice and its figures
// stay as they were.
void AbyssCrackBossReady::ChangeBossLevel(int index) {
  const Ref<MasterAbyssCrackBossLevel> row =
      FindRow(MasterTable::Instance().MasterAbyssCrackBossLevel,
              [&](const MasterAbyssCrackBossLevel& candidate) { return candidate.Level == index + 1; });
  if (!row) return;
  bossLevelInfo = row;
  RefreshLevel();
}

void AbyssCrackBossReady::LockedLevelClicked() {
  Send(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("Toast_Tip_Unlock_BossLevel")});
}

// A wounded boss counts just for the level it was left on. With 400 health left at level 3,
// choosing level 3 gives 400 and choosing level 2 gives that level's full health. It relies on
// bossMaxHP being up to date for the chosen level.
int64_t AbyssCrackBossReady::CurrentHP() const {
  const Ref<AbyssCrackInfo> record = user->CurAbyssCrack;
  return record->RemainBossHP > 0 && bossLevelInfo && record->RemainBossLV == bossLevelInfo->Level
             ? record->RemainBossHP
             : bossMaxHP;
}

// A strike needs a damage entry for the chosen level, in a record of the current season; an entry
// from another season does not count.
bool AbyssCrackBossReady::MayStrike() const {
  const Ref<AbyssCrackRankRecord> ranked = user->LastAbyssCrackRecord;
  return bossLevelInfo && ranked->MasterID == user->CurAbyssCrack->MasterID &&
         ranked->MaxDamages.Any([&](const auto& entry) { return entry->BossLevel == bossLevelInfo->Level; });
}

void AbyssCrackBossReady::RefreshLevel() {
  if (!mac || !bossLevelInfo) return;
  // Must be set before CurrentHP is called below, which returns it when no wounded boss matches
  // the level.
  bossMaxHP = FullHealthAt(*mac, *bossLevelInfo);
  const bool hasBlow = user->LastAbyssCrackRecord->MaxDamages.Any(
      [&](const auto& entry) { return entry->BossLevel == bossLevelInfo->Level; });
  if (const Handle<Widget> button = damageBtn->Get<Widget>()) button->SetColor(hasBlow ? kWhite : kGrey);
  remainBossHP->SetGauge(static_cast<double>(CurrentHP()), static_cast<double>(bossMaxHP), true);
  bossLevel->SetText(ToText(bossLevelInfo->Level));
  clearRewards->Apply(List<Ref<GeneralReward>>{bossLevelInfo->ClearReward}, user, this);
  firstClearReward->SetBox(bossLevelInfo->FirstClearReward);
  firstClearReward->Acquired(user->CurAbyssCrack->MaxClearBossLV >= bossLevelInfo->Level);
  if (rewardGrid) rewardGrid->Reposition();
  // The judge menu was given its health and damage figures when it opened, so a refresh closes it
  // and brings the buttons back instead of leaving old figures on show.
  if (judgeMenu->IsActive()) CancelJudge();
}

void AbyssCrackBossReady::RefreshRecord() {
  const Ref<AbyssCrackRankRecord> ranked = user->LastAbyssCrackRecord;
  // A record that is not a boss record shows as -1, the same value the floor's screen uses for no
  // best.
  dungeonPreview->SetBestScore(ranked->IsBossRecord ? ranked->HighestScore : -1, "CODE_BESTRECORD_SCORE");
  for (const auto& row : bossLevelList->GetAllItems<UIListItem_BossLevel>()) {
    // One level above the highest cleared is open: with level 3 cleared, levels 1 to 4 can be
    // chosen and 5 is locked. With 0 cleared, level 1 is open.
    row->SetLocked(row->data > user->CurAbyssCrack->MaxClearBossLV + 1);
  }
}

// Runs the step at once if no wounded boss remains or if it is on the chosen level; otherwise it
// asks first. With health left at level 3 and level 5 chosen, the question names level 3. The
// callers make sure a level is chosen, since it is read here without a check.
void AbyssCrackBossReady::ConfirmLevel(Callback go) {
  const Ref<AbyssCrackInfo> record = user->CurAbyssCrack;
  if (record->RemainBossHP <= 0 || record->RemainBossLV < 1 || record->RemainBossLV == bossLevelInfo->Level) {
    return go();
  }
  ClientUtil::ShowYesNoPopupBox(
      ClientUtil::GetLocalStr("Ask_GiveUp_Remain_Boss") + "\n" + FormatLocal("Noti_Remain_Boss", record->RemainBossLV),
      this, std::move(go));
}

void AbyssCrackBossReady::EnterDungeon() {
  if (!bossLevelInfo || !MayEnter()) return;
  const Handle<AbyssCrackBossReady> self = this;
  ConfirmLevel([self] {
    // The answer may come after the screen has gone or begun closing, so both are tested again.
    // The level is read at that moment, not when the button was pressed.
    if (!self || self->sceneClosed) return;
    self->StartBattle("AbyssCrackBossDungeon",
                      {{"BossLevel", self->bossLevelInfo->Level}, {"DungeonID", self->dungeon->ID}});
  });
}

void AbyssCrackBossReady::DamageToBoss() {
  if (!bossLevelInfo) return;
  // The missing damage record is reported before the entry check, so this toast wins when both
  // would refuse.
  if (!MayStrike()) return Send(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("TOAST_DAMAGE_ABYSSBOSS")});
  if (!MayEnter()) return;
  const Handle<AbyssCrackBossReady> self = this;
  ConfirmLevel([self] {
    if (self && !self->sceneClosed) self->OpenJudge();
  });
}

void AbyssCrackBossReady::OpenJudge() {
  // Keeps a second call from setting up the menu while this one is still at work; the flag is
  // cleared at the end.
  if (loadDamagePopup) return;
  loadDamagePopup = true;
  const Ref<AbyssCrackMaxDamageRecord> best = user->LastAbyssCrackRecord->MaxDamages.Find(
      [&](const auto& entry) { return entry->BossLevel == bossLevelInfo->Level; });
  const Ref<MasterMonster> boss = mac->GetBoss();
  const Handle<AbyssCrackBossReady> self = this;
  // The level's best recorded damage is the base for the menu, or 1 if no entry is found. Its two
  // callbacks lead to SendDamage and CancelJudge.
  judgeMenu->Apply(
      user, boss ? ClientUtil::GetLocalStr(boss->Name) : "", best ? best->MaxDamage : 1, bossMaxHP,
      static_cast<int64_t>(remainBossHP->getTargetValue()), mac->GetMaxBuffValue(user),
      [self](int count) {
        if (self) self->SendDamage(count);
      },
      [self] {
        if (self) self->CancelJudge();
      });
  judgeMenu->SetActive(true);
  // CancelJudge shows these same three parts again, so the two lists must stay equal or a part
  // would remain hidden.
  for (const Handle<Node>& part : {abyssBuffViewer->GetNode(), damageBtn, dungeonEnterBtn}) part->SetActive(false);
  loadDamagePopup = false;
}

void AbyssCrackBossReady::CancelJudge() {
  judgeMenu->SetActive(false);
  for (const Handle<Node>& part : {abyssBuffViewer->GetNode(), damageBtn, dungeonEnterBtn}) part->SetActive(true);
}

void AbyssCrackBossReady::SendDamage(int count) {
  // The whole number of strikes must be covered by the entries left: with 2 left, 3 are refused,
  // and the judge menu stays open to pick fewer.
  if (user->CurAbyssCrack->GetRemainAbyssEnterCnt() < count) {
    ClientUtil::ShowPopupBox(FormatLocal("SHORTAGE_ABYSSENTERTICKET",
                                         user->CurAbyssCrack->GetRemainStaminaForNextTicket(), mac->EnterPerStamina),
                             this);
    return;
  }
  SendToFather(EPopupMsg::WaitBoxOn, {});
  const Handle<AbyssCrackBossReady> self = this;
  const Dict params{{"BossLevel", bossLevelInfo->Level},
                    {"BattleSettingIndex", bsSelector->battleSettingIndex},
                    {"DamageCnt", count}};
  user->CallCloudFunction("DamageAbyssCrackBoss", params, [self](const CloudResult& result) {
    if (!self) return;
    self->SendToFather(EPopupMsg::WaitBoxOff, {});
    const Dict& reply = result.reply;
    // DamageToBossResult reads these four keys without a fallback, so a reply lacking one is
    // turned away here. The reward lists are optional and not tested.
    const bool whole = reply.Contains("MaxBossHP") && reply.Contains("OldBossHP") && reply.Contains("NewBossHP") &&
                       reply.Contains("ClearCount");
    if (!result.Succeeded() || !whole) {
      // A call that succeeded but came back incomplete has no error number of its own, so it gets
      // a fixed one.
      const std::string error = result.Succeeded() ? "INVALID_BATTLE_INFO" : result.ErrNo();
      return self->Send(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr(error)});
    }
    self->StartRoutine(self->DamageToBossResult(reply), "DamageToBossResult");
  });
}

// Takes the reply by value because the routine is suspended several times and goes on after the
// callback that held the result has returned.
Routine AbyssCrackBossReady::DamageToBossResult(Dict reply) {
  // ReqClose does not close the screen while this is false. It turns true again as the last step,
  // after the rewards have been shown.
  canClose = false;
  blockerWhileDamageToBoss->SetActive(true);
  if (damageEffTemplate && damageEffParents) Instantiate(damageEffTemplate, damageEffParents)->SetActive(true);
  // The boss flinches 0.2 seconds before the bar moves. With a delay of 0.5 the animation starts
  // at 0.3 and the bar falls at 0.5; a delay under 0.2 is held at 0, so the bar then waits 0.2.
  co_await Seconds(std::max(hpGaugeDelayTime - 0.2f, 0.0f));
  if (const Handle<MonsterViewerBase> boss = dungeonPreview->monsters.GetOr(0); boss && boss->animViewer) {
    boss->animViewer->PlayAnimation("damage");
  }
  co_await Seconds(0.2f);
  const auto maxHP = static_cast<double>(reply["MaxBossHP"].To<int64_t>());
  const auto oldHP = static_cast<double>(reply["OldBossHP"].To<int64_t>());
  const auto newHP = static_cast<double>(reply["NewBossHP"].To<int64_t>());
  const int kills = reply["ClearCount"].To<int>();
  // One fall is enough when no boss fell or when nothing stands afterwards. Otherwise the bar
  // empties, refills and falls to the next boss's health: with a maximum of 1000, going from 200
  // to 300 with one kill plays 200 to 0, then 1000 to 300. Several kills still play as two falls.
  if (kills < 1 || newHP <= 0) {
    remainBossHP->fixedTime = kOneFallSeconds;
    remainBossHP->SetGauge(oldHP, maxHP, true);
    remainBossHP->SetGauge(std::max(newHP, 0.0), maxHP);
    co_await Seconds(kOneFallSeconds);
  } else {
    remainBossHP->fixedTime = kTwoFallsSeconds;
    remainBossHP->SetGauge(oldHP, maxHP, true);
    remainBossHP->SetGauge(0, maxHP);
    co_await Seconds(kTwoFallsSeconds);
    remainBossHP->SetGauge(maxHP, maxHP, true);
    remainBossHP->SetGauge(newHP, maxHP);
    co_await Seconds(kTwoFallsSeconds);
  }
  blockerWhileDamageToBoss->SetActive(false);
  for (const char* key : {"Rewards", "FirstClearRewards"}) {
    // The lists are shown one after the other, each waiting for the popup before it. A missing key
    // or a value that is not a list is passed over.
    if (const Value rewards = reply.GetOr(key); rewards.IsList()) {
      co_await ClientUtil::ShowRewardPopup(this, rewards.AsList());
    }
  }
  CancelJudge();
  OnMessage(this, EPopupMsg::NewUserInfoReceived, {user});
  canClose = true;
}

void AbyssCrackBossReady::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  const std::string senderName = sender ? sender->GetName() : "";
  // The battle may have changed which level the record points at, so the choice is taken from it
  // again unless this screen is closing.
  if (msg == EPopupMsg::Closed && senderName == "Battle2" && !sceneClosed) SelectTargetLevel();
  // User updates skip the floor screen's handler, which would run the floor's own refresh, and go
  // straight to the base controller; the warden's refreshes below take its place.
  if (msg != EPopupMsg::UserInfoUpdated) return AbyssCrackDungeonReady::OnMessage(sender, msg, param);
  ScenePopupController::OnMessage(sender, msg, param);
  // Kept to the entries left: after a battle that spent the last one the price is no longer payable.
  price->SetColor(user->CurAbyssCrack->GetRemainAbyssEnterCnt() < 1 ? kRed : kWhite);
  RefreshLevel();
  RefreshRecord();
  if (judgeMenu->IsActive() && mac) judgeMenu->BuffValueChanged(mac->GetMaxBuffValue(user));
}

void AbyssCrackBossReady::ReqClose() {
  // With the judge menu open, a close request just goes back to the buttons; it takes another one
  // to leave the screen.
  if (judgeMenu->IsActive()) return CancelJudge();
  if (canClose) AbyssCrackDungeonReady::ReqClose();
}

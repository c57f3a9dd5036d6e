/*
 * Runs the free expedition's menu, where rewards gather with time while a make-believe battle
 * plays, and the map token that opens it. UpdateUI is the hub: it works out whether the gathering
 * time is full, refills the rewards and restarts two routines, one stepping the battle per frame
 * and one refreshing the clock per second. Both watch the shared finished flag, and messages about
 * new player data lead back to UpdateUI. Claiming and changing the battle setting both go through
 * the result scene. The token makes sure that a first expedition exists before its click goes
 * through.
 */
#include "features/modes/expedition/expedition_menu.h"

#include "app/world_map/world_map.h"
#include "core/math_util.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/master/rank_reward_data.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/modes/stages/chapter_panels.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"

namespace {

// Counted in passes of the timer routine, which waits one real second each, so this is ten
// minutes.
constexpr int kRefreshSeconds = 600;
constexpr const char* kJustClaim = "BTN_JUST_CLAIM";  // the full store's question lets the player claim all the same
// The found rewards' panel: each row above the grid takes 24, and a panel taller than 138 hangs from where that height
// would reach, going down rather than up.
constexpr float kRewardsTopRowHeight = 24;
constexpr float kRewardsTallest = 138;

// The first entry of the type decides, and a type that is not listed gives 0, which the menu shows
// as "+0/h".
double ItemAmount(const List<Dict>& items, const std::string& type) {
  for (const Dict& item : items) {
    if (item.GetOr("ItemType").ToString() == type) return item.GetOr("ItemAmount", 0).To<double>();
  }
  return 0;
}

}  // namespace

// ---- The free expedition's menu ----

bool ExpeditionMenu::CanOnNoti(const UserInfo& player) {
  // The token asks this too, possibly before there is a first expedition, which simply means no
  // mark.
  if (!player.FreeExpeditionInfo) return false;
  return player.FreeExpeditionInfo->GetAccTime().TotalMinutes() >=
         MasterTable::Const()->FreeExpeditionData->NotiActiveMinutes;
}

Ref<MasterOutpost> ExpeditionMenu::ShownChapter(const UserInfo& player) {
  constexpr int kReseedBound = 1000000000;
  const auto& chapters = MasterTable::Instance().MasterOutpost;
  // The display draws start from the hours since the start, so that the chapter and the make-believe battle that
  // follows it stay the same for every opening within the hour; the hour may be earlier in the day than the start's.
  Util::SeedDisplayRandom(
      static_cast<uint32_t>(Util::GetServerTime().Hour() - player.FreeExpeditionInfo->StartTime.Hour()));
  const int reached = player.GetLastOutpostID(0, true);
  // The draw leaves out the reached chapter itself: with 5 reached, the index is at most 4. The
  // test for 0 keeps the remainder from dividing by zero.
  const int index = reached > 0 ? Util::RandomInt() % reached : 0;
  // Seeding again from a draw gives the battle a starting point that still depends on nothing but
  // the hours.
  Util::SeedDisplayRandom(static_cast<uint32_t>(Util::RandomInt() % kReseedBound));
  return chapters.GetOr(index, chapters.First());
}

void ExpeditionMenu::Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) {
  GameModMenu::Init(player, record, locked);
  rewardsWidget->SetActive(false);
  charPos->SetActive(false);
  finishedCharPos->SetActive(false);
  // The templates stay hidden and serve as sources for the copies that BoxAt and DropItemBox make.
  rewardTemplate->SetActive(false);
  if (dropItemTemplate) dropItemTemplate->SetActive(false);
  // Has to be set before UpdateUI, which reads the time limit from it.
  freeExpeditionData = MasterTable::Const()->FreeExpeditionData;
  if (father) SendToFather(EPopupMsg::TopBarExtra, {true, List<Value>{"SoulStone", "DarkPiece"}});
  // Whole hours only: 750 minutes are shown as 12.
  const int hours = freeExpeditionData->MaxRewardMinutes / 60;
  for (const Handle<Label>& label : {maxTimeLabel, maxTimeLabelOnMax}) {
    if (label) label->SetText(ClientUtil::GetLocalStr("CODE_HOUR", false, hours));
  }
  if (worldMap) {
    // The dropped items make this part of the map's token swell. Without a map, a token or a child
    // there is no target, which OnFixedStep and Close allow for.
    if (const Handle<GameContentToken> token = worldMap->FindToken(GameModType::Expedition); token && token->focused) {
      const List<Handle<Node>> children = token->focused->Children();
      if (!children.Empty()) scaleEffectTarget = children.First();
    }
  }
  UpdateUI();
}

void ExpeditionMenu::UpdateUI() {
  const Ref<FreeExpeditionInfo> expedition = user->FreeExpeditionInfo;
  // Before the first expedition has arrived there is nothing to draw; the message that brings it
  // calls this again.
  if (!expedition) return;
  finished = expedition->GetAccTime().TotalMinutes() >= freeExpeditionData->MaxRewardMinutes;
  for (const Handle<Node>& shown : finishedActiveObjects) shown->SetActive(finished);
  for (const Handle<Node>& hidden : finishedInActiveObjects) hidden->SetActive(!finished);
  remainUpdateTimerRoot->SetActive(!finished);
  UpdateRewards();
  // Both routines read finished, so they start after it is set. Restarting them by name keeps a
  // second battle loop from moving the same heroes.
  RestartRoutine(UpdateBattleUI(), "UpdateBattleUI");
  RestartRoutine(UpdateTimer(), "UpdateTimer");
}

void ExpeditionMenu::UpdateRewards() {
  const Ref<FreeExpeditionInfo> expedition = user->FreeExpeditionInfo;
  // The countdown to the next refresh runs from this stamp, so each refresh, whatever caused it,
  // starts a new minute.
  lastRewardUpdateTime = Util::GetServerTime();
  const Ref<MasterFreeExpeditionReward> row = expedition->GetFreeExpeditionRewardData();
  const List<Ref<GeneralReward>> rewards = expedition->GetAcquirableRewards();
  noRewardLabel->SetActive(rewards.Empty());
  // Boxes are reused, so the loop covers the larger count: with five boxes and three rewards, the
  // first three are filled and the other two switched off.
  for (int i = 0; i < std::max(rewards.Count(), createdItems.Count()); ++i) {
    const Handle<ItemBox> box = ExpeditionBoxes::BoxAt(createdItems, i, rewardTemplate, rewardGrid);
    box->SetActive(i < rewards.Count());
    if (i >= rewards.Count()) continue;
    const Ref<GeneralReward>& reward = rewards[i];
    box->SetBox(reward);
    // A reused box may still be grey from a reward that was at its limit.
    if (box->gemImg) box->gemImg->SetColor(Color{1, 1, 1, 1});
    if (ExpeditionBoxes::AtLimit(*user, reward->RewardType)) {
      box->gemNum->SetText(ExpeditionBoxes::kMaxMark);
      if (box->gemImg) box->gemImg->SetColor(ExpeditionBoxes::kGrey);
    }
    if (const std::string key = ExpeditionBoxes::TooltipOf(reward->RewardType); !key.empty() && box->tooltip) {
      box->tooltip->TOOLTIP_STRING = key;
      box->tooltip->SetEnabled(true);
    }
  }
  goldPerHour->SetText(Format("+{0}/h", FloorToInt(ItemAmount(row->Items, "Gold"))));
  cardExpPerHour->SetText(Format("+{0}/h", FloorToInt(ItemAmount(row->Items, "CardExp"))));
  if (rewardTopGrid) rewardTopGrid->Reposition();
  rewardGrid->Reposition();
  if (const Handle<Grid> grid = rewardGrid.As<Grid>()) {
    const float lines = static_cast<float>(ClientUtil::GetLineCount(grid));
    const int topRows = rewardTopGrid ? rewardTopGrid->GetNode()->ChildCount() : 0;
    // Two top rows and three lines of 40 give 48 - 38 + 150 = 160. That is 22 over the limit, so
    // the panel is placed at y = -22.
    const float height =
        kRewardsTopRowHeight * static_cast<float>(topRows) - 38 + std::trunc(grid->cellHeight * lines + 30);
    rewardsWidget->SetHeight(height);
    rewardsWidget->GetNode()->SetLocalPosition({0, -std::max(0.0f, height - kRewardsTallest), 0});
  }
  // An open panel is switched off and on again after its size has changed; a closed one stays
  // closed.
  if (rewardsWidget->IsActive()) {
    rewardsWidget->SetActive(false);
    rewardsWidget->SetActive(true);
  }
}

Routine ExpeditionMenu::UpdateTimer() {
  // A full expedition gathers nothing more, so the texts are written once and no loop is needed.
  if (finished) {
    UpdateTimerText();
    co_return;
  }
  for (int seconds = 0;; ++seconds) {
    UpdateTimerText();
    if (seconds >= kRefreshSeconds) {
      UpdateRewards();
      seconds = 0;
    }
    co_await RealSeconds(1);
    finished = user->FreeExpeditionInfo->GetAccTime().TotalMinutes() >= freeExpeditionData->MaxRewardMinutes;
    if (finished) {
      // UpdateUI restarts this very routine, so this run must end at once; the new one takes the
      // finished branch above.
      UpdateUI();
      co_return;
    }
  }
}

void ExpeditionMenu::UpdateTimerText() {
  const Ref<FreeExpeditionInfo> expedition = user->FreeExpeditionInfo;
  const Ref<FreeExpeditionData> pace = freeExpeditionData;
  const TimeSpan gathered = expedition->GetAccTime();
  // Taken from the total, so that days are counted in: a day, six hours and five minutes read as
  // 30 hours and 5 minutes.
  const int hours = static_cast<int>(gathered.TotalHours());
  // The gathered time in its short form, then in whole hours, minutes and seconds.
  timeLabel->SetText(
      ClientUtil::GetLocalStr("LABEL_ACCUMULATE_TIME", false, ClientUtil::GetRemainTimeStr(gathered)) + " : " +
      ClientUtil::GetLocalStr("REMAINING_TIME_HOUR", false, hours, gathered.Minutes(), gathered.Seconds()));
  // A claim needs a minimum time since the start. Until it has passed, the button is off and the
  // remaining time is shown.
  const TimeSpan untilClaim = expedition->StartTime.AddMinutes(pace->MinRewardMinutes) - Util::GetServerTime();
  const bool waiting = untilClaim.ticks > 0;
  remainMinTimeLabel->SetText(ClientUtil::GetRemainTimeStr(untilClaim));
  remainMinTimeLabel->SetActive(waiting);
  claimRewardBtn->SetInteractable(!waiting);
  if (claimBtnSprite) {
    // The button also turns grey when there is nothing to claim, but it can still be pressed then,
    // and EndExpedition answers with a toast.
    claimBtnSprite->SetColor(waiting || expedition->GetAcquirableRewards().Empty() ? ExpeditionBoxes::kGrey
                                                                                   : Color{1, 1, 1, 1});
  }
  timeProgress->SetValue(static_cast<float>(gathered.TotalMinutes() / pace->MaxRewardMinutes), false);
  rewardableNoti->SetActive(CanOnNoti(*user));
  if (!remainUpdateTimerRoot->IsActive()) return;
  TimeSpan next = lastRewardUpdateTime.AddMinutes(1) - Util::GetServerTime();
  // A refresh that is overdue shows as zero, not as a negative time.
  if (next.ticks < 0) next = {};
  remainUpdateRewardTimer->SetText(ClientUtil::GetLocalStr(
      "REMAINING_TIME_HOUR", false, static_cast<int>(next.TotalHours()), next.Minutes(), next.Seconds()));
  // With the panel open the rewards refresh about once a minute. With it closed the countdown
  // rests at zero until another refresh sets a new stamp.
  if (rewardsWidget->IsActive() && next.TotalSeconds() < 1) UpdateRewards();
}

Routine ExpeditionMenu::UpdateBattleUI() {
  // Comes before the heroes and monsters are set up, because ShownChapter seeds the display draws.
  if (const Ref<MasterOutpost> chapter = ShownChapter(*user)) {
    chapterInfo->Apply(chapter);
    chapterCountLabel->SetText(
        ClientUtil::GetLocalStr("LABEL_EXPEDITION_CHAPTER_COUNT", false, user->FreeExpeditionInfo->ClearChapterCount));
    InitCharacters();
    dungeonMonsters = ExpeditionScene::MonsterPool(*chapter);
  }
  // Runs once per frame until finished is set, be it by the timer, by UpdateUI or by the opening
  // of the result scene.
  while (!finished) {
    for (const std::shared_ptr<ExpeditionChar>& hero : ExpeditionScene::Heroes(createdChars)) {
      ExpeditionScene::Step(hero, dungeonMonsters, charRoot, FrameClock::Delta(), *this,
                            [self = Handle<ExpeditionMenu>(this)](ExpeditionChar& fallen) {
                              if (self) self->DropItemBox(fallen);
                            });
    }
    co_await NextFrame();
  }
}

void ExpeditionMenu::InitCharacters() {
  // This runs again on each redraw, so the former figures have to go before new ones are placed.
  ExpeditionScene::Clear(createdChars);
  const Ref<FreeExpeditionInfo> expedition = user->FreeExpeditionInfo;
  // Without a battle setting an empty list stands in.
  const List<int>& cardList = expedition->BattleSetting ? expedition->BattleSetting->CardList : List<int>();
  createdChars = ExpeditionScene::PlaceHeroes(ExpeditionScene::DeckHeroes(*user, cardList), cardList,
                                              finished ? finishedCharPos : charPos, charRoot);
  finishedBox->SetActive(finished);
  if (!finished) return;
  // The heroes are looked up when the delay ends, so those standing there by then cheer, even if
  // the set was replaced meanwhile.
  After(ExpeditionScene::kCheerDelay, [this] {
    if (sceneClosed) return;
    for (const std::shared_ptr<ExpeditionChar>& hero : createdChars) {
      if (hero->charAnim) hero->charAnim->PlayAnimation("win", true);
    }
  });
}

void ExpeditionMenu::DropItemBox(ExpeditionChar& hero) {
  // The flag keeps one fall from dropping boxes again on later frames. The monster's figure is
  // needed as the place they start from.
  if (hero.droppedItem || !dropItemTemplate || !hero.monAnim) return;
  hero.droppedItem = true;
  // The upper bound is exclusive: 2 and 5 give two to four items. Equal bounds would make the
  // divisor 0, so it is raised to 1 and the count is the minimum.
  const int count =
      expeditionDropCountMin + Util::RandomInt() % std::max(expeditionDropCountMax - expeditionDropCountMin, 1);
  const Handle<ExpeditionMenu> self = this;
  for (int i = 0; i < count; ++i) {
    const Handle<ExpeditionDropItem> item = Instantiate(dropItemTemplate, dropItemPanel);
    // The start is given in the panel's own space, the target in world space.
    const Vec3 from = dropItemPanel->ToLocal(hero.monAnim->GetNode()->WorldPosition());
    item->Init(from, rewardsWidget->GetNode()->WorldPosition(), hero.charAnim->minSortOrder + 50);
    item->onDestroyAction = [self] {
      // The larger the scale already is, the less an item adds: with an increase of 0.3 it is 0.1
      // at scale 1 and 0.08 at 1.25.
      if (self) self->dropMoveTargetScale += self->dropTargetScaleIncrease / (self->dropMoveTargetScale * 3);
    };
  }
}

void ExpeditionMenu::OnFixedStep() {
  if (std::fabs(dropMoveTargetScale - 1) < 0.001f) return;
  // Lets the swelling ebb away step by step and also caps it: with a decrease of 0.02, a scale of
  // 1.5 goes straight to 1.3. The step that arrives at 1 still writes the scale, and later ones
  // leave early above.
  dropMoveTargetScale = std::clamp(dropMoveTargetScale - dropTargetScaleDecrease, 1.0f, 1.3f);
  if (scaleEffectTarget) scaleEffectTarget->SetLocalScale(dropMoveTargetScale);
}

// The menu can be reached before the server has answered with the player's first expedition (a lost answer, a way
// in other than the map's token): until it has, the expedition's buttons do nothing, and the answer fills the menu.
bool ExpeditionMenu::HasExpedition() const { return user && user->FreeExpeditionInfo; }

// Needs an expedition to be there. With a limit of 720 minutes, 800 since the start count as 720.
TimeSpan ExpeditionMenu::GetAccumulateTime() const {
  const TimeSpan gathered = Util::GetServerTime() - user->FreeExpeditionInfo->StartTime;
  const TimeSpan cap = TimeSpan::FromMinutes(freeExpeditionData->MaxRewardMinutes);
  return gathered >= cap ? cap : gathered;
}

void ExpeditionMenu::ShowRewardedInfo() {
  if (!HasExpedition()) return;
  // Opened first, because UpdateRewards switches the panel off and on only when it is already
  // open.
  rewardsWidget->SetActive(true);
  UpdateRewards();
}

void ExpeditionMenu::CloseRewardedInfo() { rewardsWidget->SetActive(false); }

// Asks up to two questions before the result opens, first about soul stones and then about runes,
// each only when the reward holds that type and its store is full. Confirming the first leads on
// to the second.
void ExpeditionMenu::EndExpedition() {
  if (!HasExpedition()) return;
  const List<Ref<GeneralReward>> rewards = user->FreeExpeditionInfo->GetAcquirableRewards();
  if (rewards.Empty())
    return SendToFather(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("TOAST_EXPEDITION_NO_REWARD")});
  const auto has = [&](const std::string& type) {
    return rewards.Any([&](const Ref<GeneralReward>& reward) { return reward->RewardType == type; });
  };
  const Handle<ExpeditionMenu> self = this;
  // Whether runes are among the rewards is settled now, but whether their store is full is read
  // when this runs, which may be after the first question.
  const auto checkRunes = [self, runes = has("Rune")] {
    if (!self) return;
    if (runes && ExpeditionBoxes::AtLimit(*self->user, "Rune")) {
      return ClientUtil::ShowConfirmDungeonPopup(
          self->user, self, "Rune",
          [self] {
            if (self) self->OpenResult(-1);
          },
          kJustClaim);
    }
    self->OpenResult(-1);
  };
  if (has("SoulStone") && ExpeditionBoxes::AtLimit(*user, "SoulStone")) {
    return ClientUtil::ShowConfirmDungeonPopup(user, this, "SoulStone", checkRunes, kJustClaim);
  }
  checkRunes();
}

// An index of -1 means a plain claim with no setting to save. The index is handed over before Init
// runs.
void ExpeditionMenu::OpenResult(int saveIndex) {
  ClientUtil::LoadScene<ExpeditionResult>(
      "ExpeditionResult",
      [player = user, saveIndex](Handle<ExpeditionResult> result) {
        result->saveBattleSettingIndex = saveIndex;
        result->Init(player);
      },
      this);
}

void ExpeditionMenu::ShowExpeditionSettingPopup() {
  if (!HasExpedition()) return;
  ClientUtil::LoadScene<ExpeditionSettingPopup>(
      "ExpeditionSettingPopup",
      [player = user, self = Handle<ExpeditionMenu>(this)](Handle<ExpeditionSettingPopup> popup) {
        popup->Init(player, self);
      },
      this);
}

void ExpeditionMenu::OnSaveExpeditionSetting(int settingIndex) {
  // No choice, or the setting already in use, changes nothing. Another one goes through the result
  // scene, which receives its index.
  if (!HasExpedition() || settingIndex == -1 || settingIndex == user->FreeExpeditionInfo->BattleSettingIndex) return;
  OpenResult(settingIndex);
}

void ExpeditionMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  // The sender can be null, as in the messages this file sends itself; the name is then empty and
  // matches no scene.
  const std::string senderName = sender ? sender->GetName() : "";
  switch (msg) {
    using enum EPopupMsg;
    case UserInfoUpdated:
    case NewUserInfoReceived:
      // After closing, new data must not start the routines again.
      if (!sceneClosed) UpdateUI();
      break;
    case Opened:
      if (senderName == "ExpeditionResult" && !finished) {
        // Ends the battle loop while the result is open. It has to precede InitCharacters, which
        // picks the heroes' places by this flag.
        finished = true;
        InitCharacters();
      }
      break;
    case Closed:
      if (senderName == "ExpeditionResult") finished = false;
      break;
    case GoToWorldMap: Close(); break;
    default: break;
  }
}

void ExpeditionMenu::Close() {
  GameModMenu::Close();
  dropMoveTargetScale = 1;
  // The target belongs to the map's token, which outlasts the menu and would otherwise stay
  // enlarged.
  if (scaleEffectTarget) scaleEffectTarget->SetLocalScale(1);
  if (father) SendToFather(EPopupMsg::TopBarExtra, {false});
}

// ---- The token ----

void ExpeditionToken::OnCreate() {
  GameContentToken::OnCreate();
  if (timer) timer->SetActive(false);
}

void ExpeditionToken::UpdateUserData(const Ref<UserInfo>& player) {
  GameContentToken::UpdateUserData(player);
  // A player without an expedition counts as having gathered 0 minutes.
  const double minutes = player->FreeExpeditionInfo ? player->FreeExpeditionInfo->GetAccTime().TotalMinutes() : 0;
  if (notiIcon) notiIcon->SetActive(!IsLocked() && ExpeditionMenu::CanOnNoti(*player));
  if (maxRewardNoti) {
    maxRewardNoti->SetActive(!IsLocked() && minutes >= MasterTable::Const()->FreeExpeditionData->MaxRewardMinutes);
  }
  if (timer) timer->SetActive(false);
}

void ExpeditionToken::OnClick() {
  // The usual click waits until the server has created the expedition, and does not happen if that
  // is refused.
  if (NeedsFirstExpedition()) return StartFirst([this] { GameContentToken::OnClick(); });
  GameContentToken::OnClick();
}

bool ExpeditionToken::NeedsFirstExpedition() const {
  const Ref<UserInfo> player = mom ? mom->user : nullptr;
  const Ref<FreeExpeditionInfo> held = player ? player->FreeExpeditionInfo : nullptr;
  // An expedition without any rewards by time counts as not started. A locked token does not start
  // one.
  return !IsLocked() && player && (!held || held->RewardsByTime.Empty());
}

// The wait box goes up through the map, as the map's other messages do; a refusal is told by the token's father.
void ExpeditionToken::StartFirst(std::function<void()> then) {
  // The map and its player are used unchecked here, as NeedsFirstExpedition has already made sure
  // of both.
  const Handle<WorldMap> map = mom;
  map->OnMessage(nullptr, EPopupMsg::WaitBoxOn, {});
  const Handle<ExpeditionToken> self = this;
  map->user->CallCloudFunction("InitFreeExpedition", {}, [self, map, then](const CloudResult& result) {
    // Taken down before the token is tested, since the wait box must go even when the token is
    // gone. If the map is gone as well, the app's services do it.
    map ? map->OnMessage(nullptr, EPopupMsg::WaitBoxOff, {}) : AppServices::Get().WaitBoxOff();
    if (!self) return;
    if (!result.Succeeded()) {
      if (self->father) self->father->OnMessage(nullptr, EPopupMsg::RequireToastMsg, {RefusalText(result)});
      return;
    }
    then();
  });
}

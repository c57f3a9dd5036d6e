/*
 * Keeps the hub's side menu of passes and its season pass card in step with the player's record.
 * UpdateUserInfo carries a record through the card, the counts and the grid, and UpdateNoti adds
 * up what can be taken into the menu's number. CheckChanged polls for replaced quest records,
 * raises toasts and asks for a season turnover, while UpdateTimer counts the raid pass down. Init
 * comes first, because it sets the player and the baselines that the polling compares against.
 * Messages climb to the father through OnMessage or directly.
 */
#include "features/meta/quests/pass_menu.h"

#include "base/localization.h"
#include "core/bit_set.h"
#include "core/server_clock.h"
#include "core/services/textures.h"
#include "core/text_util.h"
#include "core/time_text.h"
#include "data/master/illustration_info.h"
#include "data/master/master_card_growth_pass.h"
#include "data/master/master_level_up_pack.h"
#include "data/master/master_quest.h"
#include "data/master/master_raid_pass.h"
#include "data/master/master_season_pass.h"
#include "data/master/master_table.h"
#include "data/master/master_world_map_token.h"
#include "data/player/pass_records.h"
#include "data/player/quest_records.h"
#include "data/player/user_info.h"
#include "features/gacha/card_growth_pass.h"
#include "features/meta/quests/day_progress_quest_popup.h"
#include "features/meta/quests/diary_menu.h"
#include "features/meta/quests/season_pass_popup.h"
#include "features/modes/raid/raid_pass.h"
#include "features/shop/level_up_pack.h"
#include "platform/scene/clock.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/load_scene.h"
#include "ui/widgets/cards/card_viewer_base.h"

// ---- the season pass's card ----

bool SeasonPassViewer::Runs() const {
  // The tests run left to right, so the end date is read only once a pass is known to exist.
  return user && msp && user->CurSeasonPass && user->CurSeasonPass->EndDate.ToServerTime() > Util::GetServerTime();
}

void SeasonPassViewer::Apply(const Ref<UserInfo>& player) {
  user = player;
  const Ref<SeasonPassInfo> pass = user->CurSeasonPass;
  msp = pass ? pass->GetMasterSeasonPass() : nullptr;
  // msp is set just above because Runs reads it. Returning here also keeps the lines below from
  // using a missing season or pass.
  if (!Runs()) return SetActive(false);
  SetActive(true);
  title->SetText(msp->GetName());
  subTitle->SetText(msp->GetSubTitle());
  const Ref<CharacterData> character = MasterTable::Instance().Character.GetOr(msp->MainCharID);
  for (const Handle<Picture>& picture : List<Handle<Picture>>{mainChar, mainCharShadow}) {
    if (!picture) continue;
    // Without character data the pictures are hidden, so they don't go on showing an earlier
    // character.
    picture->SetActive(static_cast<bool>(character));
    if (character) CardCharacterImageHelper::ApplyCardImage(picture, character->Image, picture == mainChar);
  }
  if (mainBG && !msp->ViewerBGImg.empty()) ClientUtil::LoadTexture("PassQuest/" + msp->ViewerBGImg, mainBG);
  const int perStep = pass->PointPerStep;
  // A PointPerStep of zero gives an empty bar instead of a division by zero. With 30 points of 120
  // the bar stands at 0.25.
  progressBar->SetValue(perStep > 0 ? static_cast<float>(pass->GetRemainPoint()) / static_cast<float>(perStep) : 0);
  progressTxt->SetText(pass->IsMaxStep() ? "MAX" : Format("{0} / {1}", pass->GetRemainPoint(), perStep));
  // Once IsMaxStep holds, the label shows the season's MaxStep, whatever SeasonPassStep says.
  passLV->SetText(std::to_string(pass->IsMaxStep() ? msp->MaxStep : pass->SeasonPassStep));  // as the pass's own disc
  UpdateNoti(user);
  // A card not active in the scene gets its countdown from OnEnable instead.
  if (IsActiveInScene()) RestartRoutine(UpdateTimer(), "UpdateTimer");
}

void SeasonPassViewer::UpdateNoti(const Ref<UserInfo>& player) {
  if (!player->CurSeasonPass) return seasonPassNoti->SetActive(false);
  const int count = player->GetFinishedSeasonPassQuestCnt() + player->CurSeasonPass->GetRemainRewardCnt();
  seasonPassNoti->SetActive(count > 0);
  // Only the text is capped: a count of 140 reads 99, while the dot is decided on the full count.
  numNoti->SetText(std::to_string(std::min(count, 99)));
}

// PassMenu::UpdateNoti relies on this to read CurSeasonPass unchecked. That holds because the
// card's UpdateNoti, run just before for the same player, turns the dot off when there is no pass.
bool SeasonPassViewer::GetNotiActiveSelf() const { return IsActive() && seasonPassNoti->IsActive(); }

void SeasonPassViewer::OnLateFrame() {
  const int now = Localization::Revision();
  // On the first frame shownRevision is empty, so value_or gives the current revision and the line
  // only records it. A later change, say from 3 to 4, gets past the test and rewrites the texts.
  // The exchange stands before the msp test, so the revision is recorded even with no season.
  if (std::exchange(shownRevision, now).value_or(now) == now || !msp) return;
  title->SetText(msp->GetName());
  subTitle->SetText(msp->GetSubTitle());
}

void SeasonPassViewer::OnEnable() {
  if (Runs()) RestartRoutine(UpdateTimer(), "UpdateTimer");
}

Routine SeasonPassViewer::UpdateTimer() {
  // The end date is read once, so a new pass record needs the routine restarted, as Apply does.
  const DateTime end = user->CurSeasonPass->EndDate.ToServerTime();
  while (true) {
    const DateTime now = Util::GetServerTime();
    if (now >= end) {
      // The routine ends after this message, so one run sends it at most once. The menu passes it
      // on to its own father, with the player already held.
      const Handle<PassMenu> menu = father ? father : GetInParents<PassMenu>();
      if (menu) menu->OnMessage(nullptr, EPopupMsg::NewUserInfoReceived, {user});
      co_return;
    }
    timer->SetText(ClientUtil::GetRemainTimeStr(end - now, false, true));
    co_await RealSeconds(1);
  }
}

// ---- the menu ----

namespace {

constexpr const char* kRaidToken = "TokenRaid";  // the raid's token on the world map

}  // namespace

void PassMenu::OnCreate() {
  if (slider) slider->onOpen.Add(BindWeak(&PassMenu::OnOpen));
}

void PassMenu::Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen) {
  SlidePanelMenu::Init(player, screen);
  // The baselines are taken from the record at hand, so what the player had already done raises no
  // toasts when CheckChanged first compares.
  cachedSeasonPassQuests = user->CurSeasonPassQuests;
  lastMythProgress = user->MythQuest ? user->MythQuest->Progress : Dict();
  lastMythQuest = user->MythQuest;
  mythProgressSeen = true;
  // This also sets prevCardCount, which spares CheckChanged from sending the same counts again at
  // its first round.
  RefreshCardCountQuest(user);
  UpdateUserInfo(user);
  // A menu that is not active yet gets its routines from OnEnable. An enable before Init finds no
  // user there and leaves the start to this place.
  if (IsActiveInScene()) {
    RestartRoutine(CheckChanged(), "CheckChanged");
    RestartRoutine(UpdateTimer(), "UpdateTimer");
  }
}

void PassMenu::OnEnable() {
  SlidePanelMenu::OnEnable();
  if (!user || !father) return;
  RestartRoutine(CheckChanged(), "CheckChanged");
  RestartRoutine(UpdateTimer(), "UpdateTimer");
}

// While a raid pass runs its row counts down; when it ends the row and the counts follow.
Routine PassMenu::UpdateTimer() {
  while (true) {
    if (curRaidPass) {
      const TimeSpan left = curRaidPass->EndDate.ToServerTime() - Util::GetServerTime();
      if (raidPassTimer) raidPassTimer->SetText(ClientUtil::GetRemainTimeStr(left, false, true));
      // The order of the two calls matters. UpdateNoti looks the running pass up anew and so drops
      // the ended one, while UpdateRaidPass searches only when curRaidPass is empty and would
      // otherwise draw the old bosses again.
      if (left <= TimeSpan()) {
        UpdateNoti(user);
        UpdateRaidPass();
      }
    }
    co_await RealSeconds(1);
  }
}

bool PassMenu::SeasonPassDue(const UserInfo& player, DateTime now) {
  const Ref<SeasonPassInfo>& pass = player.CurSeasonPass;
  // A season that has ended is not due, so no turnover is asked for it however old its other dates
  // are.
  if (!pass || pass->EndDate.ToServerTime() <= now) return false;
  return pass->NextPointLimitResetDate.ToServerTime() < now ||
         player.CurSeasonPassQuests.Any([&](const Ref<SeasonPassQuestInfo>& quest) {
           // A default refresh date stands for a quest that does not refresh. It is ruled out
           // before the comparison, which could otherwise take it for a date long past.
           return quest && quest->NextRefreshDate != ServerDateTime() && quest->NextRefreshDate.ToServerTime() < now;
         });
}

List<PassMenu::QuestToast> PassMenu::SeasonPassQuestToasts(const UserInfo& player,
                                                           const List<Ref<SeasonPassQuestInfo>>& before) {
  List<QuestToast> toasts;
  const Ref<SeasonPassInfo>& pass = player.CurSeasonPass;
  if (!pass || pass->IsMaxStep()) return toasts;
  for (const Ref<SeasonPassQuestInfo>& quest : player.CurSeasonPassQuests) {
    if (!quest || quest->IsRewarded) continue;
    // Quests are matched by ID and not by position, so a reordered list still pairs up. A quest
    // with no earlier record has nothing to roll from and raises no toast.
    const Ref<SeasonPassQuestInfo> old = before.Find([&](const Ref<SeasonPassQuestInfo>& seen) {
      return seen && seen->MasterSeasonPassQuestID == quest->MasterSeasonPassQuestID;
    });
    // A count going from 2 to 5 passes. One that stays at 5, or falls back to 0 after a refresh,
    // stops here.
    if (!old || old->IsFinished() || old->Count >= quest->Count) continue;
    const Ref<MasterSeasonPassQuest> master = quest->GetMasterSeasonPassQuest();
    if (!master || !master->CheckShowToast(old->Count, quest->Count)) continue;
    if ((master->Type == "Daily" || master->Type == "Weekly") && pass->IsOverPointInWeek()) continue;
    toasts.Add({master, old->Count, quest->Count});
  }
  return toasts;
}

void PassMenu::RefreshCardCountQuest(const Ref<UserInfo>& player) {
  List<std::pair<std::string, std::string>> told;
  for (const Ref<SeasonPassQuestInfo>& quest : player->CurSeasonPassQuests) {
    const Ref<MasterSeasonPassQuest> master = quest ? quest->GetMasterSeasonPassQuest() : nullptr;
    if (!master || !master->CheckType.starts_with("CardCount")) continue;
    const std::pair<std::string, std::string> kind{master->CheckType, master->Condition};
    // Several quests can share a check type and condition and differ in their goal. The pair is
    // counted once, which spares both the count over the cards and a second message.
    if (told.Contains(kind)) continue;
    told.Add(kind);
    const int value = QuestCounting::GetCardCountQuestValue(player, kind.first, kind.second);
    if (father) father->OnMessage(father.Lock(), EPopupMsg::SetQuestCount, {kind.first, kind.second, value});
  }
  // Remembers the number of cards these counts were made for. CheckChanged calls this method again
  // when the number differs.
  prevCardCount = player->allCards.Count();
}

// A quarter of a second apart: the toasts of the season pass's quests that a reply raised, the cards counted for its
// quests, and whether the season pass is due to turn over.
Routine PassMenu::CheckChanged() {
  co_await RealSeconds(0.25f);
  while (true) {
    if (user) {
      bool changed = false;
      const Ref<SeasonPassInfo>& pass = user->CurSeasonPass;
      // Records are compared by identity and not by content. Counts raised in place on the cached
      // records pass as unchanged, while new records with equal counts pass as a change.
      const auto same = [](const List<Ref<SeasonPassQuestInfo>>& one, const List<Ref<SeasonPassQuestInfo>>& other) {
        if (one.Count() != other.Count()) return false;
        for (int i = 0; i < one.Count(); ++i) {
          if (one[i].Get() != other[i].Get()) return false;
        }
        return true;
      };
      if (!same(cachedSeasonPassQuests, user->CurSeasonPassQuests)) {
        // At the last step the new records are still cached below, but this difference raises no
        // toasts and no recount.
        changed = pass && !pass->IsMaxStep();
        if (changed && father) {
          for (const QuestToast& toast : SeasonPassQuestToasts(*user, cachedSeasonPassQuests)) {
            father->OnMessage(nullptr, EPopupMsg::SeasonPassQuestToast,
                              {Value(Ref<Object>(toast.quest)), toast.before, toast.after});
          }
        }
        // Replaced only after the toasts, which need the old counts, and outside the inner test,
        // since a difference left in the cache would be found again at each round.
        cachedSeasonPassQuests = user->CurSeasonPassQuests;
      }
      if (pass && pass->EndDate.ToServerTime() > Util::GetServerTime()) {
        // Worked out afresh at each round while the season runs, so the request is dropped as soon
        // as a record with later dates arrives.
        reqUpdateSeasonPass = SeasonPassDue(*user, Util::GetServerTime());
      }
      // The call must not be skipped when changed is already true, as it would be in "changed ||
      // CheckMythQuestProgress()": it also moves the myth baseline on and sends the toasts.
      if (CheckMythQuestProgress()) changed = true;
      if (prevCardCount != user->allCards.Count()) RefreshCardCountQuest(user);
      if (changed) UpdateNoti(user);
      if (reqUpdateSeasonPass) UpdateSeasonPass();
    }
    co_await RealSeconds(0.25f);
  }
}

void PassMenu::UpdateSeasonPass() {
  // CheckChanged calls this at each round while a turnover is due, and this test holds the
  // requests apart: one sent at second 100 blocks others until second 160. The starting value of
  // lowest() makes the difference huge, so the first request goes out at once.
  if (FrameClock::RealNow() - lastReqSeasonPassTime < kSeasonPassRetrySeconds) return;
  lastReqSeasonPassTime = FrameClock::RealNow();
  OnMessage(nullptr, EPopupMsg::WaitBoxOn, {});
  user->CallCloudFunction("ReqUpdateSeasonPass", {}, BindWeak([this](const CloudResult& result) {
                            // Taken down before the result is looked at, so a refusal cannot leave
                            // the wait box standing.
                            OnMessage(nullptr, EPopupMsg::WaitBoxOff, {});
                            if (!result.Succeeded()) return;  // tried again a minute later
                            // Success lifts the minute's wait, so the next turnover may be asked
                            // for as soon as it falls due.
                            lastReqSeasonPassTime = std::numeric_limits<double>::lowest();
                            reqUpdateSeasonPass = false;
                            if (father) father->OnMessage(nullptr, EPopupMsg::NewUserInfoReceived, {user});
                            UpdateNoti(user);
                          }));
}

void PassMenu::Toggle() {
  if (slider) slider->Toggle();
}

void PassMenu::OnOpen() {
  if (!user) return;
  user->ReportLocalDataToServer();
  LowerOtherPanels();
  user->FinishGuildQuest();
  user->GuildBattleSeasonEnd();
  if (raidPass && raidPass->IsActive()) UpdateRaidPass();
}

void PassMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  // Callers inside the menu pass a null sender, and the father then stands in for it. Without a
  // father the message is dropped.
  const Ref<IPopup> from = sender ? sender : Ref<IPopup>(father.Lock());
  if (father) father->OnMessage(from, msg, param);
}

void PassMenu::OpenSeasonPass() {
  const Ref<UserInfo> player = user;
  // The callback captures the player's record and not the menu, so it needs nothing from the menu
  // when the scene arrives.
  ClientUtil::LoadScene<SeasonPassPopup>(
      "SeasonPassPopup", [player](Handle<SeasonPassPopup> pass) { pass->Init(player, {}, {}); }, this);
}

void PassMenu::OpenMythQuest() { DayProgressQuestPopup::Open(user, user->MythQuest, this); }

Ref<MasterRaidPass> PassMenu::RunningRaidPass() {
  const DateTime now = Util::GetServerTime();
  return MasterTable::Instance().MasterRaidPass.Find([&](const Ref<MasterRaidPass>& pass) {
    // The begin is included and the end is not. When one pass ends at noon and the next begins at
    // noon, only the next one holds at that instant.
    return pass && pass->Enabled && pass->BeginDate.ToServerTime() <= now && now < pass->EndDate.ToServerTime();
  });
}

bool PassMenu::RaidPassRuns() const { return user && curRaidPass; }

void PassMenu::OpenRaidPass() {
  // The flag covers the time until the scene arrives, and the handle covers the popup after that.
  if (raidPassLoading || raidPassMenu) return;  // one at a time
  raidPassLoading = true;
  const Ref<UserInfo> player = user;
  const Handle<PassMenu> self = this;
  ClientUtil::LoadScene<RaidPassMenu>(
      "RaidPassPopup",
      [self, player](Handle<RaidPassMenu> pass) {
        // The menu may be gone by the time the scene has loaded, so the handle is tested before
        // anything is written through it.
        if (!self) return;
        self->raidPassLoading = false;
        self->raidPassMenu = pass;
        self->OnMessage(pass.Lock(), EPopupMsg::ShowBackBtnUILayer, {Ref<IPopup>(pass.Lock())});
        pass->Init(player);
      },
      this);
}

// What the running raid pass has to take, the repeatable rewards of every boss too.
int PassMenu::RaidPassRewards() const {
  // No running pass, or no record of it for the player, counts as nothing to take.
  if (!RaidPassRuns() || !user->CurRaidPassInfo) return 0;
  return user->CurRaidPassInfo->GetRemainRewardCnt(user) + user->CurRaidPassInfo->GetOverStepRewardCnt(user, -1);
}

// The raid pass is offered while the raid is open on the world map; its rewards count in the menu's number anyway.
bool PassMenu::RaidIsLocked() const {
  const Ref<MasterWorldMapToken> token = MasterTable::Instance().MasterWorldMapToken.Find(
      [](const Ref<MasterWorldMapToken>& row) { return row && row->GUID == kRaidToken; });
  // A token missing from the table counts as locked, which keeps the raid pass's row hidden.
  return !token || !token->IsOpen(user);
}

void PassMenu::UpdateRaidPass() {
  // A pass already held is kept. Replacing one that has ended is the work of UpdateNoti, which
  // must therefore run before this.
  if (!curRaidPass) curRaidPass = RunningRaidPass();
  const Ref<MasterRaidPass> pass = user ? curRaidPass : nullptr;
  for (int index = 0; index < raidPassBoss.Count(); ++index) {
    const Handle<RaidPassBossViewer>& boss = raidPassBoss[index];
    if (!boss) continue;
    // With four boss views and a pass of two bosses, views 0 and 1 are filled and views 2 and 3
    // are hidden. Without a player or a pass all of them are hidden.
    const bool shown = pass && index < pass->BossID.Count();
    boss->GetNode()->SetActive(shown);
    if (!shown) continue;
    boss->Init(pass->BossID[index]);
    // The list of positions may be shorter than the list of bosses. A view without an entry stays
    // where it is.
    if (index < pass->PassMenuBossPosX.Count()) boss->GetNode()->SetLocalX(pass->PassMenuBossPosX[index]);
  }
}

int PassMenu::GrowthPassRewards() const {
  // Starts at -1 to tell "no pass to show" from "a pass with nothing to take".
  int rewards = -1;
  for (const Ref<MasterCardGrowthPass>& pass : MasterTable::Instance().MasterCardGrowthPass) {
    // The first showable pass lifts the -1 to 0 before adding. Passes holding 2 and 0 rewards give
    // 2, and a single pass holding none gives 0, which keeps the row visible without a dot.
    if (pass && pass->Showable(user)) rewards = std::max(rewards, 0) + pass->GetRemainRewardCount(user);
  }
  return rewards;
}

void PassMenu::OpenCardGrowthPassList() {
  const Ref<UserInfo> player = user;
  ClientUtil::LoadScene<CardGrowthPassListPopup>(
      "CardGrowthPassListPopup", [player](Handle<CardGrowthPassListPopup> list) { list->Init(player); }, this);
}

void PassMenu::OpenLVUpPackageList() {
  ClientUtil::LoadScene<LevelUpPackageListPopup>(
      "LevelUpPackageListPopup", [player = user](Handle<LevelUpPackageListPopup> list) { list->Init(player); }, this);
}

List<PassMenu::MythToast> PassMenu::MythQuestToasts(const DayProgressEventInfo& myth, const Dict& before) {
  List<MythToast> toasts;
  if (myth.Done) return toasts;
  // The claimed quests come as a bit array, which is turned into a list that can be searched by
  // quest ID.
  const List<int> claimed = Util::ConvertBitArray(myth.RewardedHistory);
  // A count may be held as text or as a number. A missing key and text that doesn't parse both
  // count as 0.
  const auto count = [](const Dict& progress, const std::string& key) -> int64_t {
    const Value value = progress.GetOr(key);
    if (value.IsNone()) return 0;
    return value.IsText() ? Text::TryParseInt(value.AsText()).value_or(0) : value.To<int64_t>();
  };
  for (const Ref<MasterDayProgressQuest>& quest : myth.GetEnabledQuests()) {
    if (claimed.Contains(quest->ID)) continue;
    const int64_t old = count(before, quest->Key());
    const int64_t fresh = count(myth.Progress, quest->Key());
    // With a goal of 10, a rise from 8 to 12 qualifies if the quest's own rule agrees. A rise from
    // 10 to 12 does not, as the goal had been met before.
    if (old < fresh && old < quest->Repeat && quest->CheckShowToast(old, fresh)) toasts.Add({quest, old, fresh});
  }
  return toasts;
}

// The server counts the myth trail's quests; a new count from it raises their toasts. The counts first seen are
// the start, and raise none.
bool PassMenu::CheckMythQuestProgress() {
  const Ref<DayProgressEventInfo> myth = user->MythQuest;
  // The flag is set on the first call whatever the trail holds, so a first sight becomes the
  // baseline for later calls.
  const bool seen = std::exchange(mythProgressSeen, true);
  // A reply's counts are news even when they hold what the trail held before.
  if (seen && Ref<Object>(myth) == lastMythQuest) return false;
  lastMythQuest = myth;
  // The baseline moves on before the early return below. Otherwise a trail that is missing or done
  // would leave old counts behind to be compared with a later one.
  const Dict before = std::exchange(lastMythProgress, myth ? myth->Progress : Dict());
  if (!seen || !myth || myth->Done) return false;
  if (father) {
    for (const MythToast& toast : MythQuestToasts(*myth, before)) {
      father->OnMessage(nullptr, EPopupMsg::MythQuestToast, {Ref<Object>(toast.quest), toast.before, toast.after});
    }
  }
  // True even when no toast was allowed, because the menu's counts still have to be drawn again
  // for the new record.
  return true;
}

void PassMenu::UpdateUserInfo(const Ref<UserInfo>& player) {
  user = player;
  // The order below matters. The card must know the player before UpdateNoti asks whether its dot
  // is on, and UpdateGrid comes last because it reads which entries the steps before it have shown
  // or hidden.
  seasonPass->Apply(user);
  if (mythQuest) {
    const Ref<DayProgressEventInfo>& myth = user->MythQuest;
    mythQuest->SetActive(myth && !myth->Done);
  }
  UpdateNoti(user);
  UpdateGrid();
}

void PassMenu::UpdateGrid() {
  if (grid) grid->Reposition();
  if (!empty) return;
  // An entry that is not set counts as not shown, so the empty sign depends only on the entries
  // this menu has.
  const bool any = List<Handle<Node>>{mythQuest, seasonPass ? seasonPass->GetNode() : Handle<Node>(), cardGrowthPass,
                                      userAchievePass, raidPass}
                       .Any([](const Handle<Node>& entry) { return entry && entry->IsActive(); });
  empty->SetActive(!any);
}

void PassMenu::UpdateNoti(const Ref<UserInfo>& player) {
  seasonPass->UpdateNoti(player);
  int count = 0;
  // What a hidden card holds is left out of the menu's number, since the test needs both the card
  // and its dot to be active.
  if (seasonPass->GetNotiActiveSelf()) {
    count += player->GetFinishedSeasonPassQuestCnt() + player->CurSeasonPass->GetRemainRewardCnt();
  }
  const Ref<DayProgressEventInfo>& myth = player->MythQuest;
  if (myth && !myth->Done) {
    const int finished = myth->GetFinishedQuestCount();
    if (mythQuestNoti) mythQuestNoti->SetActive(finished > 0);
    if (mythQuestNotiNum) mythQuestNotiNum->SetText(std::to_string(finished));  // the trail's count has no cap
    count += finished;
  }
  const int growth = GrowthPassRewards();  // -1 while no growth pass can be used
  // Here -1 hides the row, 0 shows it without a dot, and 3 shows it with a dot and the number 3.
  if (cardGrowthPass) cardGrowthPass->SetActive(growth >= 0);
  if (cardGrowthPassNoti) cardGrowthPassNoti->SetActive(growth > 0);
  if (cardGrowthPassNotiNum) cardGrowthPassNotiNum->SetText(std::to_string(std::min(growth, 99)));
  count += std::max(growth, 0);  // what the growth passes hold counts towards the menu's number as its row shows it
  // The level-up packs' rewards that can be taken now, free or paid.
  int levelUp = 0;
  for (const Ref<MasterLevelUpPackShopItem>& pack : MasterTable::Instance().LevelUpPackShop) {
    if (pack && pack->Enabled) levelUp += pack->GetCanTakeRewardCnt(player);
  }
  if (userAchievePassNoti) userAchievePassNoti->SetActive(levelUp > 0);
  if (userAchievePassNotiNum) userAchievePassNotiNum->SetText(std::to_string(std::min(levelUp, 99)));
  count += levelUp;
  // The raid pass counts towards the menu's number even while the raid is not open on the map.
  curRaidPass = RunningRaidPass();
  const int raid = RaidPassRewards();
  if (raidPass) raidPass->SetActive(RaidPassRuns() && !RaidIsLocked());
  if (raidPassNoti) raidPassNoti->SetActive(raid > 0);
  if (raidPassNotiNum) raidPassNotiNum->SetText(std::to_string(std::min(raid, 99)));
  count += raid;
  isActiveNoti = count > 0;
  targetNoti()->SetActive(isActiveNoti);
  // The cap applies to the text after the full sum: 120 from the growth passes and 5 from the raid
  // add up to 125 and read 99.
  if (notiNum) notiNum->SetText(std::to_string(std::min(count, 99)));
}

/*
 * Runs the page of one raid: it ranks the fighters by damage, spells out what their places pay,
 * and offers the battle, the claim, the opening to friends or a new summoning as the raid's state
 * and the server's clock allow. Init looks the raid up in RaidCache through the opener, so `mom`
 * has to be set before it runs; Apply then draws from `detailInfo`, and does so again when
 * OnRaidInfoChanged is raised while the page is enabled. Apply also restarts CheckTimerOver, which
 * swaps the bottom buttons at EndDate and RealEndDate. Claiming and opening go to the server, and
 * a successful reply updates the shared UserRaid before the page is redrawn from it.
 */
#include "features/modes/raid/raid_user_list.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_seed.h"
#include "battle/model/card_info.h"
#include "battle/model/user_action.h"
#include "core/json_binding.h"
#include "core/radio_station.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/client/game_server_client.h"
#include "data/client/raid_cache.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_achievement.h"
#include "data/master/master_card.h"
#include "data/master/master_monster.h"
#include "data/master/master_raid.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/master/rules_host.h"
#include "data/player/user_info.h"
#include "features/modes/mode_battle.h"
#include "features/modes/raid/enter_raid.h"
#include "features/modes/raid/raid_bar.h"
#include "features/modes/raid/raid_reward.h"
#include "features/modes/raid/raid_select_card.h"
#include "features/modes/raid/summon_raid_boss.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/app_services.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/load_scene.h"
#include "ui/framework/motion/followers.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/ranks/rank_widgets.h"

namespace {

// Green marks the holder of a distinction, the best hit or the most plays; grey is the best hit's
// title on the other rows, and kOwn the player's own name.
constexpr Color kGreen{0, 0.8f, 0, 1};
constexpr Color kGrey{0.7f, 0.7f, 0.7f, 1};
constexpr Color kOwn{0, 0.75f, 1, 1};

Ref<UserInfo> Player() { return RulesHost::Get().CurrentUser(); }

// Places count from 1 here: Apply passes its row index plus one, and SummonerLine asks for place
// 1.
int AtPlace(const List<int>& byPlace, int place) { return MasterRaid::AtPlace(byPlace, place); }

// The start of the server's next day.
DateTime NextDay(DateTime now) { return now.Date().AddDays(1); }

// What a raid's prizes are called in a row's reward text, and how the raid stands.
struct PrizeNames {
  std::string pieces;    // the boss's hero's pieces
  std::string trPieces;  // and its transcendence pieces
  std::string box;
  bool global = false;  // open to every player
  bool failed = false;  // the boss got away: the text is greyed
};

// The summoner's own line: the summoning's reward, the boss's pieces, its transcendence pieces and the boxes.
std::string SummonerLine(const MasterRaid& level, const PrizeNames& names) {
  // A global raid has summoner counts of its own. Any other raid pays its summoner the first
  // place's counts, whatever place the summoner took, and this comes on top of the place's own
  // lines.
  const bool global = names.global;
  const Ref<GeneralReward> reward = global ? level.GlobalSummonerReward : level.SummonerReward;
  const int summonPieces = global ? level.GlobalSummonerRewardPieceCount : AtPlace(level.RewardPieceCount, 1);
  const int summonTr = global ? level.GlobalSummonerRewardTrPieceCount : AtPlace(level.RewardTrPieceCount, 1);
  const int summonBoxes = global ? level.GlobalSummonerRewardBoxCount : AtPlace(level.RewardBoxCount, 1);
  // The colour opened here is closed by the "[-]" two statements below, so whatever is added in
  // between takes the same colour. Without a reward row the type is left blank and the amount is
  // 0.
  std::string text = Format("\n[{0}]{1} : {2}x{3}, {4}x{5}", names.failed ? "999999" : "FFCC00",
                            GetLocalStr("LABEL_RAID_SUMMON_REWARD"), reward ? GetLocalStr(reward->RewardType) : "",
                            reward ? reward->RewardValue : 0, names.pieces, summonPieces);
  // Transcendence pieces are named only when there are some, while the ordinary pieces and the
  // boxes are printed even at 0.
  if (summonTr > 0) text += Format(", {0}x{1}", names.trPieces, summonTr);
  text += Format(", {0}x{1}[-]", names.box, summonBoxes);
  return text;
}

// A global raid pays its places in friend points and boxes.
std::string GlobalPlaceLines(const MasterRaid& level, const PrizeNames& names, int place) {
  std::string text = Format("\n{0}: {1}x{2}", GetLocalStr("LABEL_RANK_REWARD"), GetLocalStr("FriendPoint"),
                            AtPlace(level.GlobalRewardFriendPoint, place));
  if (const int boxes = AtPlace(level.GlobalRewardBoxCount, place); boxes > 0)
    text += Format(", {0}x{1}", names.box, boxes);
  return text;
}

// Any other raid pays its places in pieces and in boxes beyond the success's, which every place gets; then the best
// hit, the most picked (`pick`, their place among the picks) and the most plays have prizes of their own.
std::string GuildPlaceLines(const MasterRaid& level, const PrizeNames& names, int place, bool bestHit, int pick,
                            bool mostPlays) {
  const std::string& pieces = names.pieces;
  const std::string& trPieces = names.trPieces;
  const std::string& box = names.box;
  const std::string shade = names.failed ? "999999" : "00CC00";
  // The last entry of the list is what the lowest place gets, so it counts as the success reward
  // that all places share. With counts of 5, 3 and 1 the base is 1: a place worth 5 boxes reads as
  // 4 for the rank and 1 for the success, and the last place shows no boxes on its rank line.
  const int base = level.RewardBoxCount.Empty() ? 0 : level.RewardBoxCount.Last();
  const int placeBoxes = AtPlace(level.RewardBoxCount, place);
  std::string text =
      Format("\n{0} : {1}x{2}", GetLocalStr("LABEL_RANK_REWARD"), pieces, AtPlace(level.RewardPieceCount, place));
  if (const int tr = AtPlace(level.RewardTrPieceCount, place); tr > 0) text += Format(", {0}x{1}", trPieces, tr);
  if (placeBoxes - base > 0) text += Format(", {0}x{1}", box, placeBoxes - base);
  if (base > 0) text += Format("\n{0} : {1}x{2}", GetLocalStr("LABEL_RAID_SUCCESS_REWARD"), box, base);
  if (bestHit) {
    text += Format("\n[{3}]{0} : {1}x{2}", GetLocalStr("LABEL_MAX_DAMAGE_REWARD"), pieces,
                   level.MaxDamageBossPieceCount, shade);
    if (level.MaxDamageBossTrPieceCount > 0) text += Format(", {0}x{1}", trPieces, level.MaxDamageBossTrPieceCount);
    text += "[-]";
  }
  // A pick rank below 1 means no rank among the picks, so both ends have to be tested. With
  // RaidPickRewardRank at 3, ranks 1 to 3 get the line, and 0 and 4 do not.
  if (pick >= 1 && pick <= MasterTable::Const()->RaidPickRewardRank) {
    text +=
        Format("\n[{3}]{0} : {1}x{2}", GetLocalStr("LABEL_POPULAR_REWARD"), pieces, level.PickRewardPieceCount, shade);
    if (level.PickRewardTrPieceCount > 0) text += Format(", {0}x{1}", trPieces, level.PickRewardTrPieceCount);
    text += "[-]";
  }
  if (mostPlays) {
    text += Format("\n[{3}]{0} : {1}x{2}[-]", GetLocalStr("LABEL_PLAY_COUNT_REWARD"), box, level.MaxPlayRewardBoxCount,
                   shade);
  }
  // The note on boxes follows the place's full count, base included, so it also stands under a
  // place that gets no more than the success reward.
  if (placeBoxes > 0) text += "\n\n[999999]" + GetLocalStr("LABEL_RAID_BOX_DESC") + "[-]";
  return text;
}

}  // namespace

// ---- A fighter's row.

std::string RaidRecordBar::RewardText(const UserRaid& raid, const UserRaidRecord& shown, int place, int bestHit,
                                      bool mostPlays) {
  const Ref<MasterRaid> level =
      FindRow(Tables().MasterRaid, [&](const MasterRaid& row) { return row.Level == raid.RaidLevel; });
  const Ref<MasterMonster> boss = FindByID(Tables().MasterMonster, raid.MonsterID);
  // Without the level's row or the boss's there is nothing to price, and the row's tooltip becomes
  // an empty text.
  if (!level || !boss) return {};
  const DateTime now = Util::GetServerTime();
  // A raid counts as failed once RealEndDate, not EndDate, has passed with the boss still alive.
  // Between the two dates the rewards therefore keep their normal colours.
  const PrizeNames names{.pieces = FormatLocal("CODE_RAID_BOSS_PIECE", boss->GetName()),
                         .trPieces = GetLocalStr(Format("TrPiece_{0}", RaidTrPieceCardID(*boss))),
                         .box = GetLocalStr("LABEL_RAID_BOX"),
                         .global = raid.IsGlobalOpened(now),
                         .failed = raid.RealEndDate < now && raid.CurrentHP > 0};

  std::string text = "[FF9900]" + GetLocalStr("LABEL_RAID_REWARD_DESC") + "[-]";
  if (raid.IsSummoner(shown.GameUserObjectID)) text += SummonerLine(*level, names);
  // The list of best hits always has a first entry, even when nobody has done damage, so first
  // place there earns the prize only with a MaxDamage above 0. Apply uses the same test to colour
  // the row's title.
  text += names.global ? GlobalPlaceLines(*level, names, place)
                       : GuildPlaceLines(*level, names, place, bestHit == 1 && shown.MaxDamage > 0,
                                         raid.GetPickRank(shown.GameUserObjectID), mostPlays);
  // The pieces with a colour tag of their own have already switched to 999999 through
  // `names.failed`; this outer tag greys the untagged rest.
  if (names.failed) text = "[999999]" + text + "[-]";
  return text;
}

// Rows are reused for other fighters when the ranking changes, so whatever one fighter switches on
// has to be switched off again for the next. `place` and `bestHit` count from 1, and `totalDamage`
// is the sum over all fighters of the raid.
void RaidRecordBar::Apply(int place, const Ref<UserRaidRecord>& shown, double totalDamage, const Ref<UserRaid>& raid,
                          int bestHit, bool mostPlays, const Handle<RaidUserList>& page) {
  record = shown;
  mom = page;
  const bool own = shown->GameUserObjectID == Player()->objectId;
  if (frameMine) frameMine->SetActive(own);
  if (replayMine) replayMine->SetActive(own);
  // Everything from the "#" on is put inside a tag: "Rain#42" becomes "Rain[99]#42[-]".
  nickname->SetText(Text::Replace(shown->Nickname, "#", "[99]#") + "[-]");
  // The label's own setting is remembered the first time the row is filled. Reading it afresh each
  // time would pick up the value switched off for the player's own row, and the next fighter shown
  // there would lose the gradient.
  if (!nicknameGradient_) nicknameGradient_ = nickname->applyGradient;  // as the row was made
  nickname->applyGradient = *nicknameGradient_ && !own;
  nickname->SetColor(own ? kOwn : Color{1, 1, 1, 1});
  level->SetText(ToText(shown->Level));
  const Ref<MasterUserTitle> title = FindByID(Tables().MasterUserTitle, shown->UserTitleID);
  // A title that is missing from the table or disabled is treated as no title: the text is emptied
  // and hidden, and the level's plate gets a null title.
  const bool titled = title && title->Enabled;
  if (userTitle) userTitle->SetText(titled ? title->GetNameWithTierColor() : "");
  if (userTitle) userTitle->GetNode()->SetActive(titled);
  ShowTitleBadge(levelBG, titled ? title : nullptr, "new_social_btn_replay", oldLVBGColor);
  if (nameTable) nameTable->Reposition();
  if (repCardView) {
    repCardView->Apply(CardInfo::CreateMockCardInfo(0, shown->RepresentCardID, -1, -1, false, shown->RepresentCardIsTr,
                                                    shown->RepresentCardSkinID));
  }
  rank->SetText(ToText(place));
  for (const Handle<Node>& badge : rankObjs) badge->SetActive(false);
  // Places beyond the last badge share it: with 4 badges, place 2 lights index 1 and place 7
  // lights index 3. A place of 0 would index before the list, so places must start at 1.
  if (!rankObjs.Empty()) rankObjs[std::min(place, rankObjs.Count()) - 1]->SetActive(true);
  const double share = totalDamage <= 0 ? 0.0001 : totalDamage;
  accDamage->SetText(Format("{0:#,##0} ({1:0%})", shown->AccDamage, shown->AccDamage / share));
  maxDamage->SetText(Format("{0:#,##0} ({1:0%})", shown->MaxDamage, shown->MaxDamage / share));
  if (maxDamageTitle) maxDamageTitle->SetColor(bestHit == 1 && shown->MaxDamage > 0 ? kGreen : kGrey);
  if (accDamageBar) accDamageBar->SetValue(static_cast<float>(shown->AccDamage / share));
  if (maxDamageBar) maxDamageBar->SetValue(static_cast<float>(shown->MaxDamage / share));
  tryCount->SetText(FormatLocal("CODE_RAID_TRY_COUNT", shown->PlayCount));
  tryCount->SetColor(mostPlays ? kGreen : Color{1, 1, 1, 1});
  replayBtn->SetEnabled(shown->PlayCount > 0);
  if (replayOff) replayOff->SetActive(shown->PlayCount <= 0);
  const int pickPlace = raid->GetPickRank(shown->GameUserObjectID);
  // A fighter without a place among the picks counts as 0 picks, which hides the badge.
  const int picks = pickPlace < 1 ? 0 : raid->GetPickCount(shown->GameUserObjectID);
  if (pickObj) pickObj->SetActive(picks > 0);
  if (pickCountLabel) {
    pickCountLabel->SetText(ToText(picks));
    pickCountLabel->SetColor(pickPlace <= MasterTable::Const()->RaidPickRewardRank ? Color{0, 1, 0, 1}
                                                                                   : Color{1, 1, 1, 1});
  }
  if (summoner) summoner->SetActive(raid->IsSummoner(shown->GameUserObjectID));
  if (tooltip) tooltip->TOOLTIP_STRING = RewardText(*raid, *shown, place, bestHit, mostPlays);
}

// The page has one marker for all its rows, and the row pressed first keeps it: a second row
// pressed meanwhile finds the target taken and leaves it alone. Letting go of that second row does
// nothing either, since only the row that is the target may clear it.
void RaidRecordBar::OnPress(bool pressed) {
  if (!mom || !mom->selectedFollower) return;
  const Handle<PositionFollow> marker = mom->selectedFollower;
  if (pressed) {
    if (marker->target) return;
    marker->target = GetNode();
    marker->GetNode()->SetActive(true);
  } else if (marker->target == GetNode()) {
    marker->GetNode()->SetActive(false);
    marker->target = nullptr;
    marker->GetNode()->SetLocalPosition(RaidUserList::kMarkerAway);
  }
}

void RaidRecordBar::OnPlayReplay() {
  if (!record || record->PlayCount <= 0 || !mom) return;
  // The callbacks below hold a handle, not the bare row, and test it before use, as the page may
  // be gone by the time the player confirms or the server replies.
  const Handle<RaidRecordBar> self = this;
  const auto fetch = [self] {
    if (!self) return;
    const auto received = [self](bool success, Dict& reply) {
      // A failed call or a reply without the record ends here, with no message to the player.
      if (!self || !success || !reply.Contains("RaidRecord")) return;
      const auto recorded = Util::RecordFrom<UserRaidRecord>(reply["RaidRecord"]);
      ModeBattle::PlayRecorded(recorded->UserAction, recorded->BattleSeed, recorded->OriginStatus, self->mom, 0,
                               "Raid");
    };
    GameServerClient::Instance().CallCloudFunc("GetRaidReplay", received, {{"RaidRecordID", self->record->objectId}});
  };
  // The replay is rebuilt from recorded actions, a seed and the starting status, so the GameMaster
  // version it was fought under matters. With the same version the fetch starts at once; otherwise
  // a warning comes first and the fetch is handed to it as its callback.
  if (record->GMVersion == GameMaster::GMVersion) return fetch();
  ClientUtil::ShowPopupBox(GetLocalStr("WARNING_SHOW_REPLAY"), mom, fetch);
}

// ---- The page.

void RaidUserList::OnEnable() { RadioStation::OnRaidInfoChanged.Subscribe(this, &RaidUserList::Apply); }
// Changes raised while the page is disabled do not reach Apply. OnMessage makes up for that by
// running Init again when the last popup over the page has closed.
void RaidUserList::OnDisable() { RadioStation::OnRaidInfoChanged.Unsubscribe(this, &RaidUserList::Apply); }

// Runs on opening and again each time the page comes back from under its popups, so it resets what
// an earlier run may have left showing. The methods below that read `detailInfo` without a test
// rely on this having found it.
void RaidUserList::Init(const Ref<UserInfo>& player) {
  user = player;
  if (limitRaidBoxTimerRoot) limitRaidBoxTimerRoot->SetActive(false);
  rowTemplate->GetNode()->SetActive(false);
  empty->SetActive(false);
  if (selectedFollower) selectedFollower->GetNode()->SetLocalPosition(kMarkerAway);
  // Looked up anew on each run, so details replaced in the cache meanwhile are picked up. If there
  // are none, the page stays without rows or timers.
  detailInfo = RaidCache::Instance().raidDetailInfos.GetOr(mom ? mom->selectedRaidObjectID : "");
  if (!detailInfo) return;
  raidInfoViewer->Apply(detailInfo->raidInfo);
  Apply(detailInfo->raidInfo);
}

// The damage the summoner must reach in one battle record before opening the raid to friends: with
// a MaxHP of 1,000,000 and a ratio of 0.05 it is 50,000.
double RaidUserList::NeededDamage() const {
  return detailInfo->raidInfo->MaxHP * MasterTable::Const()->OpenRaidToFriendsRequireRatio;
}

// Takes the highest MaxDamage among the records under the player's nickname, or 0 when there is
// none; accumulated damage does not count.
double RaidUserList::BestDamage() const {
  double best = 0;
  for (const auto& record : detailInfo->records) {
    if (record->Nickname == user->Nickname) best = std::max(best, record->MaxDamage);
  }
  return best;
}

// Tells whether the damage requirement is waived, either because the player has cleared this boss
// at this level or because the level recorded for the boss in RaidOpenConditionRecord is at least
// the raid's. With 5 recorded, a raid of level 4 or 5 passes and one of level 6 does not; a boss
// without an entry does not pass.
bool RaidUserList::IsAlreadyOpen() const {
  const Ref<UserRaid> raid = detailInfo->raidInfo;
  if (user->IsClearedRaidLevel(raid->MonsterID, raid->RaidLevel)) return true;
  const Value reached = user->RaidOpenConditionRecord.GetOr(std::to_string(raid->MonsterID));
  return !reached.IsNone() && Util::ConvertToInt(reached) >= raid->RaidLevel;
}

// The raid passed in is ignored: whichever raid changed, the page redraws its own from
// `detailInfo`. Safe to repeat, since the rows are reused and the timer routine is stopped before
// it is started.
void RaidUserList::Apply(const Ref<UserRaid>&) {
  if (!detailInfo) return;
  const Ref<UserRaid> raid = detailInfo->raidInfo;
  List<Ref<UserRaidRecord>> rankList = detailInfo->records;
  rankList.Sort([](const auto& a, const auto& b) { return UserRaidRecord::DamageOrder(*a, *b) < 0; });
  List<Ref<UserRaidRecord>> hitList = detailInfo->records;
  hitList.Sort([](const auto& a, const auto& b) { return UserRaidRecord::BestHitOrder(*a, *b) < 0; });
  int maxPlays = -1;
  for (const auto& record : rankList) maxPlays = std::max(maxPlays, record->PlayCount);
  // The most plays count only when one fighter alone has them. Plays of 7, 5 and 3 give the prize
  // to the first; 7, 7 and 3 give it to nobody, and neither does a raid where all have 0.
  const bool oneMost = maxPlays > 0 && rankList.Count([&](const auto& r) { return r->PlayCount == maxPlays; }) == 1;
  double total = 0;
  for (const auto& record : rankList) total += record->AccDamage;
  for (int place = 0; place < rankList.Count(); ++place) {
    // Rows are added as the ranking grows and never removed. After 5 fighters a list of 3 fills
    // the first three rows, and the loop further down hides the other two.
    if (created.Count() <= place) created.Add(Instantiate(rowTemplate, grid));
    const Handle<RaidRecordBar> row = created[place];
    row->GetNode()->SetActive(true);
    const Ref<UserRaidRecord>& record = rankList[place];
    // The fighter's place by best single hit, from 1, which can differ from the place by
    // accumulated damage that orders the rows.
    const int bestHit =
        hitList.FindIndex([&](const auto& r) { return r->GameUserObjectID == record->GameUserObjectID; }) + 1;
    row->Apply(place + 1, record, total, raid, bestHit, oneMost && record->PlayCount == maxPlays, this);
  }
  for (int place = rankList.Count(); place < created.Count(); ++place) created[place]->GetNode()->SetActive(false);
  empty->SetActive(rankList.Empty());
  grid->Reposition();

  const DateTime now = Util::GetServerTime();
  // The offer goes to the summoner alone, while the boss lives, the fighting time runs and the
  // raid is not yet open to friends or to everyone. Once any of these fails, the next Apply takes
  // the panel away and lets the list scroll again.
  const bool canOpen = !raid->OpenToFriends && raid->CurrentHP > 0 && now < raid->EndDate &&
                       raid->IsSummoner(user->objectId) && !raid->IsGlobalOpened(now);
  openToFriendsRoot->SetActive(canOpen);
  if (scrollView) scrollView->SetEnabled(!canOpen);  // the panel stands over the list
  if (canOpen) {
    const double need = NeededDamage();
    const double best = BestDamage();
    // Short of the requirement means too little damage and no waiver. ReqOpenRaidToFriends repeats
    // this test, so the two have to change together.
    const bool short_ = best < need && !IsAlreadyOpen();
    openMenuMaxDamageLabel->SetText(FormatLocal("LABEL_REQUIRE_RAID_MAX_DAMAGE", need) + "\n" +
                                    FormatLocal("LABEL_NOW_RAID_MAX_DAMAGE", best));
    openMenuMaxDamageLabel->GetNode()->SetActive(short_);
    openToFriendsBtn->SetInteractable(!short_);
    const double ratio = MasterTable::Const()->OpenRaidToFriendsRequireRatio;
    openMenuDesc->SetText(FormatLocal(short_ ? "DESC_OPEN_RAID_TO_FRIENDS" : "DESC_CAN_OPEN_RAID_TO_FRIENDS", ratio));
    // Above the requirement's lines while they show, lower on the panel once it is only the offer.
    const Vec3 at = openMenuDesc->GetNode()->LocalPosition();
    openMenuDesc->GetNode()->SetLocalPosition({at.x, short_ ? kDescHeightShort : kDescHeightOpen, at.z});
  }
  if (reSummonBtn) reSummonBtn->SetActive(raid->ReSummonable(now));
  // Apply runs many times on one page. Without the stop, several countdowns would switch the same
  // buttons side by side.
  StopRoutine("CheckTimerOver");
  StartRoutine(CheckTimerOver(), "CheckTimerOver");
}

// Takes the bottom of the page through three stages. Until EndDate the battle button shows; from
// EndDate to RealEndDate a waiting reward shows its claim button disabled, above a countdown;
// after that the claim can be pressed. With an EndDate of 12:00 and a RealEndDate of 12:10, the
// battle button goes at 12:00 and the claim opens just after 12:10.
Routine RaidUserList::CheckTimerOver() {
  const Ref<UserRaid> raid = detailInfo->raidInfo;
  selectCardBtn->GetNode()->SetActive(true);
  takeRewardBtn->GetNode()->SetActive(false);
  taken->SetActive(false);
  rewardTimer->GetNode()->SetActive(false);
  UpdateLimitRaidBoxUI();
  while (Util::GetServerTime() < raid->EndDate) co_await NextFrame();
  selectCardBtn->GetNode()->SetActive(false);
  // Asked after the wait, not before it, so the answer is that of the ended raid. It stays fixed
  // for the rest of the routine; a claim restarts the routine to have it asked again.
  const bool waits = raid->RemainReward(user->objectId, Util::GetServerTime());
  takeRewardBtn->GetNode()->SetActive(waits);
  taken->SetActive(raid->ExistReward(user->objectId, Util::GetServerTime()) && raid->RewardTaken(user->objectId));
  if (Util::GetServerTime() >= raid->RealEndDate) co_return;
  takeRewardBtn->SetInteractable(false);
  rewardTimer->GetNode()->SetActive(waits);
  while (true) {
    const TimeSpan left = raid->RealEndDate - Util::GetServerTime();
    if (left.ticks < 0) {
      takeRewardBtn->SetInteractable(true);
      rewardTimer->GetNode()->SetActive(false);
      co_return;
    }
    rewardTimer->SetText(ClientUtil::GetRemainTimeStr(left));
    co_await Seconds(1);
  }
}

// Shows how many rank boxes the player can still take today. With a limit of 3 and 1 taken it
// reads "2/3" in white. With 4 taken `left` is -1, and the text is held at "0/3" in red.
void RaidUserList::UpdateLimitRaidBoxUI() {
  const int limit = MasterTable::Const()->LimitRaidRankBox;
  const int left = limit - user->TakenRaidRankBoxCount;
  if (limitRaidBoxDesc) {
    limitRaidBoxDesc->SetText(Format("[{0}]{1}/{2}[-]", left > 0 ? "ffffff" : "ff0000", std::max(left, 0), limit));
  }
  if (limitRaidBoxTooltip) {
    limitRaidBoxTooltip->TOOLTIP_STRING =
        GetLocalStr("TOOLTIP_RAID_RANK_BOX") + "\n\n" +
        (left < 1 ? GetLocalStr("TOOLTIP_RAID_RANK_BOX_EXHAUSTED") : FormatLocal("TOOLTIP_RAID_RANK_BOX_REMAIN", left));
  }
  // Until a box has been taken there is nothing to reset, so the countdown stays hidden as Init
  // left it.
  if (user->TakenRaidRankBoxCount > 0 && limitRaidBoxTimerRoot) {
    limitRaidBoxTimerRoot->SetActive(true);
    StopRoutine("UpdateLimitRaidBoxTimer");
    StartRoutine(UpdateLimitRaidBoxTimer(), "UpdateLimitRaidBoxTimer");
  }
}

Routine RaidUserList::UpdateLimitRaidBoxTimer() {
  // Fixed once, before the loop. Worked out anew on each turn, the target would jump a day ahead
  // at midnight and the countdown would never end. Started at 21:30 server time, it runs for two
  // and a half hours.
  const DateTime target = NextDay(Util::GetServerTime());
  while (true) {
    const TimeSpan left = target - Util::GetServerTime();
    if (left.ticks <= 0) {
      limitRaidBoxTimerRoot->SetActive(false);
      co_return;
    }
    if (limitRaidBoxTimer) limitRaidBoxTimer->SetText(ClientUtil::GetRemainTimeStr(left));
    co_await RealSeconds(1);
  }
}

// Before RealEndDate it only tells the player to wait. After that the claim goes straight out
// while the day's box limit is not reached, and otherwise through a confirmation: with a limit of
// 3, 2 boxes taken claims at once and 3 asks first.
void RaidUserList::TakeReward() {
  if (Util::GetServerTime() < detailInfo->raidInfo->RealEndDate) {
    return ClientUtil::ShowPopupBox(GetLocalStr("WAIT_CALULATION"), this);
  }
  if (user->TakenRaidRankBoxCount < MasterTable::Const()->LimitRaidRankBox) return ClaimRaidReward();
  const Handle<RaidUserList> self = this;
  ClientUtil::LoadScene<ConfirmRaidRewardPopup>(
      "ConfirmRaidRewardPopup",
      [self](Handle<ConfirmRaidRewardPopup> popup) {
        popup->Init([self] {
          if (self) self->ClaimRaidReward();
        });
      },
      this);
}

void RaidUserList::ClaimRaidReward() {
  const Ref<UserRaid> raid = detailInfo->raidInfo;
  SendToFather(EPopupMsg::WaitBoxOn);
  const Handle<RaidUserList> self = this;
  // Raids opened to every player are claimed through a cloud function of their own; the argument
  // is the same for both.
  const bool global = raid->IsGlobalOpened(Util::GetServerTime());
  user->CallCloudFunction(
      global ? "ClaimGlobalOpenedRaidReward" : "ClaimRaidReward", {{"RaidObjectID", raid->objectId}},
      [self, raid](const CloudResult& result) {
        if (!self) return;
        // The wait box is taken down before the result is looked at, so that a refused claim does
        // not leave it standing.
        self->SendToFather(EPopupMsg::WaitBoxOff);
        if (!result.Succeeded()) return self->Toast(GetLocalStr(result.ErrNo()));
        Dict reply = result.reply;
        const List<Value> rewards = reply.GetOr("Rewards", List<Value>()).AsList();
        const int rank = reply.GetOr("Rank").To<int>();
        // The player is marked on the shared raid before the timer routine restarts and the change
        // is announced, because both read the raid's state. The test keeps the player from being
        // listed twice.
        if (!raid->RewardTakenUsers.Contains(self->user->objectId)) {
          raid->RewardTakenUsers.Add(self->user->objectId);
        }
        self->StopRoutine("CheckTimerOver");
        self->StartRoutine(self->CheckTimerOver(), "CheckTimerOver");
        RadioStation::RaidInfoChanged(raid);
        // The reward screen's outcome depends on the boss's HP alone: at 0 or below the raid was
        // won.
        const bool won = raid->CurrentHP <= 0;
        ClientUtil::LoadScene<RaidReward>(
            "RaidReward", [won, rank, rewards](Handle<RaidReward> screen) { screen->Apply(won, rank, rewards); }, self);
      });
}

void RaidUserList::ReqOpenRaidToFriends() {
  if (BestDamage() < NeededDamage() && !IsAlreadyOpen()) return;
  const Handle<RaidUserList> self = this;
  ClientUtil::ShowYesNoPopupBox(
      FormatLocal("LABEL_CONFIRM_OPEN_TO_FRIENDS", detailInfo->raidInfo->GetLevelNameString()), this, [self] {
        if (self) self->OpenRaidToFriends();
      });
}

void RaidUserList::OpenRaidToFriends() {
  SendToFather(EPopupMsg::WaitBoxOn);
  const Ref<UserRaid> raid = detailInfo->raidInfo;
  const Handle<RaidUserList> self = this;
  user->CallCloudFunction("OpenRaidToFriends", {{"RaidObjectID", raid->objectId}},
                          [self, raid](const CloudResult& result) {
                            if (!self) return;
                            self->SendToFather(EPopupMsg::WaitBoxOff);
                            if (!result.Succeeded()) return self->Toast(GetLocalStr(result.ErrNo()));
                            self->Toast(FormatLocal("TOAST_RAID_OPEN_TO_FRIEND", raid->GetLevelNameString()));
                            // Set here so the page need not fetch the raid again: the Apply that
                            // follows finds it open, removes the offer and frees the list.
                            raid->OpenToFriends = true;
                            self->Apply(raid);
                          });
}

void RaidUserList::ReSummonBoss() {
  const Ref<UserRaid> raid = detailInfo->raidInfo;
  // A boss can be summoned again only at a level the player has been rewarded for; otherwise a
  // toast says so and no scene is loaded.
  if (!user->IsRewardedRaidLevel(raid->MonsterID, raid->RaidLevel)) return Toast(GetLocalStr("TOAST_NOT_OPEN_BOSS"));
  const Handle<RaidUserList> self = this;
  ClientUtil::LoadScene<SummonRaidBoss>(
      "SummonRaidBoss",
      [self, raid](Handle<SummonRaidBoss> screen) {
        if (!self) return;
        screen->mom = self->mom;
        screen->Open(self->user);
        screen->ShowReSummon(raid, self);
      },
      this);
}

void RaidUserList::ShowSelectFriend() {
  const Handle<RaidUserList> self = this;
  ClientUtil::LoadScene<RaidSelectCard>(
      "RaidSelectCard",
      [self](Handle<RaidSelectCard> screen) {
        if (!self) return;
        // The new screen gets its opener before Init, and Init gets the owner of the raid, who
        // need not be the player. The last argument is its `timer` flag.
        screen->mom = self->mom;
        screen->Init(self->user, self->detailInfo->raidInfo->OwnerObjectID, true);
      },
      this);
}

// Two messages are dealt with first and returned early: the way to the world map closes this page
// before passing on, and the battle's loading message gets the player's level. All others go to
// the base class before the page reacts to its popups opening and closing.
void RaidUserList::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  if (msg == EPopupMsg::GoToWorldMap) {
    Close();
    return ScenePopupController::OnMessage(sender, msg, param);
  }
  if (msg == EPopupMsg::ShowBattleLoading && param.Count() > 1) {
    // The second parameter is replaced by the player's level before the message goes on; the count
    // test above makes sure that index 1 exists.
    List<Value> withLevel = param;
    withLevel[1] = user->Level;
    return ScenePopupController::OnMessage(sender, msg, withLevel);
  }
  ScenePopupController::OnMessage(sender, msg, param);
  const std::string senderName = sender ? sender->GetName() : "";
  // Yes/no boxes stand over the page without hiding it, so their opening and closing must not hide
  // or rebuild it. The test for a null sender also keeps the cases below from acting on an unnamed
  // one.
  if (!sender || senderName == "YesNoPopupBox") return;
  switch (msg) {
    using enum EPopupMsg;
    case Closed:
      // The page returns only when its last popup has gone and it is not closing itself. The Init
      // that follows shows whatever changed meanwhile, such as new records after a battle.
      if (!sceneClosed && GetPopups().Empty()) {
        SetActive(true);
        Init(user);
        // Rewards that brought a new hero ask the hub for the packages of one.
        AppServices& services = AppServices::Get();
        if (senderName == "RaidReward" && user->allCards.Count() > services.KnownHeroCount()) {
          SendToFather(EPopupMsg::ShowConditionalPackagePopup, {"GetNewCard", "AllPackage", father.As<Object>()});
          // Raised to the present count after asking, so the same hero does not ask twice: with 12
          // known and 13 owned it asks once, and then 13 are known.
          services.SetKnownHeroCount(user->allCards.Count());
        }
      }
      break;
    case Opened:
      // A message box stands over the page.
      if (GetPopups().Count() == 1 && senderName != "PopupBox") SetActive(false);
      break;
    default: break;
  }
}

// ---- The confirmation.

void ConfirmRaidRewardPopup::Init(std::function<void()> claim) {
  // Kept until ClaimAnyway runs it. Closing the popup any other way leaves the reward unclaimed.
  onClaim = std::move(claim);
  StopRoutine("UpdateTimer");
  StartRoutine(UpdateTimer(), "UpdateTimer");
}

// The claim works on the list page through a handle of its own, so this popup can close at once
// without waiting for the server's reply.
void ConfirmRaidRewardPopup::ClaimAnyway() {
  if (onClaim) onClaim();
  Close();
}

// Counts down to the start of the server's next day, when the box limit resets. The target is
// fixed before the loop so that it can be reached, and the last text stays on the label when the
// loop ends.
Routine ConfirmRaidRewardPopup::UpdateTimer() {
  const DateTime target = NextDay(Util::GetServerTime());
  while (target > Util::GetServerTime()) {
    timer->SetText(GetLocalStr("LABEL_RESET_TIME") + "\n" +
                   ClientUtil::GetRemainTimeStr(target - Util::GetServerTime()));
    co_await RealSeconds(1);
  }
}

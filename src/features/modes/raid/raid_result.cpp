/*
 * Ends a raid battle on the server and plays the answer out as a timed sequence. Init keeps a copy
 * of the player and sends the end call; a successful answer starts ShowResultAll, which applies
 * the rewards, waits for ShowFight to show pieces and raid record, then for ShowLevelUp, and only
 * then shows the buttons. An answer whose ValidateResult is ERROR goes straight to the buttons.
 * The routines share the player record, its earlier copy and raidObjectID, which has to be set
 * before ShowFight looks the raid up in the cache.
 */
#include "features/modes/raid/raid_result.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/sequences/result_screens.h"
#include "core/record_copy.h"
#include "data/client/game_server_client.h"
#include "data/client/raid_cache.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/master/tier_color.h"
#include "data/player/rank_records.h"
#include "data/player/reward_data.h"
#include "data/player/user_event_rank_info.h"
#include "data/player/user_info.h"
#include "features/modes/mode_battle.h"
#include "features/modes/raid/raid_rank_popup.h"
#include "platform/scene/tween.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/app_services.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/load_scene.h"
#include "ui/widgets/results/user_level_up.h"

namespace {

// The battle screen opens "RaidResult" at the end of a raid battle.
const bool kResultScreen = BattleResults::SetUpWithEngine<RaidResult>("RaidResult");

constexpr float kPieceFade = 0.4f;      // seconds
constexpr float kPieceLineHeight = 32;  // design units that the summary moves down for each line of pieces

// A whole number of the reply, sent as a number or as its text; 0 when it is missing.
int64_t Whole(const Dict& reply, const char* key) {
  const Value value = reply.GetOr(key);
  if (value.IsNone()) return 0;
  // Text that does not parse counts as 0 too, so "12" and 12 both give 12 and "abc" gives 0.
  return value.IsText() ? Text::TryParseInt64(value.AsText()).value_or(0) : value.To<int64_t>();
}

}  // namespace

void RaidResult::Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player) {
  master = engine;
  user = player;
  // Copied before the reply is applied: ShowLevelUp compares this copy's level with the live
  // record, and a second reference to the same record would make the two levels equal.
  clonedUser = Util::DeepCopy(player);
  for (const Handle<Node>& part : {totalResult, btns, userExpRoot, cardPieceRoot, trPieceRoot}) part->SetActive(false);
  for (const Handle<Node>& row : grid->GetNode()->Children()) row->SetActive(false);
  // The engine's own total stands here until the reply's TotalDamage replaces it in ShowResultAll.
  totalDamage->SetText(Format("{0:#,##0}", master->GetTotalDamage()));
  SendBattleEnd();
}

// Every raid battle is reported as won: its damage is what the server's replay finds.
void RaidResult::SendBattleEnd() {
  Dict params = ModeBattle::EndParams(*master, {});
  for (const char* pickKey : {"FreeMulligan", "Rejected", "ByAd"}) params.Remove(pickKey);
  params.Set("Win", true);
  params.Set("Quit", false);
  params.Set("ClearedStage", 0);
  SendToFather(EPopupMsg::WaitBoxOn);
  const Handle<RaidResult> self = this;
  // The function's name comes from the battle's Mod: a Mod of "Raid" calls "RaidEnd".
  GameServerClient::Instance().CallCloudFunc(
      master->battleStatus->Mod + "End",
      [self](bool success, Dict& reply) {
        if (!ModeBattle::EndAnswered(self)) return;
        if (success) {
          AppServices::Get().ClearBattleProgress();
          Dict kept = reply;
          reply.Remove("Rewards");
          self->StartRoutine(self->ShowResultAll(kept), "ShowResultAll");
          // The clear history belongs to the raid's owner, so it is stored only when OwnerObjectID
          // is this player; someone who helped in another's raid keeps their own record as it is.
          if (kept.Contains("OwnerClearHistory") && kept.Contains("RaidInfo") &&
              kept["RaidInfo"].Get("OwnerObjectID").ToString() == self->user->objectId &&
              kept["OwnerClearHistory"].IsMap()) {
            self->user->RaidClearHistory = kept["OwnerClearHistory"].AsMap();
            self->SendToFather(EPopupMsg::NewUserInfoReceived, {self->user});
          }
          return;
        }
        const std::string error = reply.GetOr("ErrNo").ToString();
        // The first callback leaves for the world map, the second sends the whole end call again.
        // Both test self, because the screen may be gone by the time they run.
        ModeBattle::EndFailed(
            self, error, ModeBattle::EndsTheBattle(error),
            [self] {
              if (self) self->GoToMainMenu();
            },
            [self] {
              if (self && !self->sceneClosed) self->SendBattleEnd();
            });
      },
      params, ModeBattle::EndCallId(*master));
}

// Takes the reply by value: the routine runs on over many frames, after the callback that lent the
// reply has returned.
Routine RaidResult::ShowResultAll(Dict reply) {
  if (reply.GetOr("ValidateResult") == Value("ERROR")) {
    btns->SetActive(true);
    co_return;
  }
  const auto rewards = New<RewardData>();
  rewards->Apply(reply, user);
  // A ratio that is missing or cannot be read as a number counts as 1, which leaves the experience
  // equal to the stamina used.
  const Value ratioText = reply.GetOr("ExpRatio");
  // The ratio is a single-precision number, and the experience is counted in single precision from it.
  const float ratio =
      ratioText.IsNone() ? 1 : static_cast<float>(Text::TryParseDouble(ratioText.ToString()).value_or(1));
  // The id and the refreshed cache come before ShowFight, which reads the player's place and the
  // raid's details from them.
  raidObjectID = reply.GetOr("RaidObjectID").ToString();
  RaidCache::Instance().ApplyRaidDetailInfo(raidObjectID, reply);
  totalDamage->SetText(Format("{0:#,##0}", Whole(reply, "TotalDamage")));
  const int used = static_cast<int>(Whole(reply, "UsedStamina"));
  userExpRoot->SetActive(true);
  // Rounded up, so a part of a point counts as a whole one: 15 stamina at a ratio of 1.5 is 22.5
  // and shows 23.
  userExpLabel->SetText(ToText(static_cast<int>(std::ceil(ratio * static_cast<float>(used)))));
  co_await Seconds(1);

  // Without a PlayCount there is no fight to show: a box says so and retry is taken away before
  // the buttons appear, but the level-up and the steps after it still run.
  if (!reply.Contains("PlayCount")) {
    ClientUtil::ShowPopupBox(GetLocalStr("RAID_ALREADY_FINISHED_RETURN_STAMINA"), this);
    co_await Seconds(0.5f);
    retryBtn->SetActive(false);
  } else {
    co_await ShowFight(reply, rewards->extraRewards);
  }

  co_await ShowLevelUp();
  btns->SetActive(true);
  if (reply.Contains("RankMasterID")) {
    const int season = reply["RankMasterID"].To<int>();
    const std::string type = reply.GetOr("RankType").ToString();
    auto& cache = RaidRankPopup::raidRankInfos;
    // Updates an entry the rank cache already holds; season and type are both tested, so nothing
    // is added for a list that is not there.
    if (cache.Contains(season) && cache[season].Contains(type)) cache[season][type]->SetData(season, reply);
  }
  if (Whole(reply, "RaidPassAddScore") > 0) {
    SendToFather(EPopupMsg::RaidPassAddPointToast, {static_cast<int>(Whole(reply, "RaidPassMonsterID")),
                                                    static_cast<int>(Whole(reply, "RaidPassAddScore"))});
  }
  SendToFather(EPopupMsg::FFMode, {false});
  SendToFather(EPopupMsg::NewUserInfoReceived);
}

// The boss's pieces the battle won, then the player's record in this raid. The hint to open the raid to friends shows
// when this battle first reached the damage that allows it.
Routine RaidResult::ShowFight(Dict reply, List<Value> extraRewards) {
  const WonPieces won = PiecesWon(extraRewards);
  // An id of -1 or a count of 0 means no such pieces were won, and the line and its pause are
  // skipped.
  if (won.cardID != -1 && won.cards != 0) {
    const Ref<MasterCard> card = FindByID(Tables().MasterCard, won.cardID);
    ShowPieceLine(cardPieceRoot, cardPieceText,
                  Format("{0}x{1}", FormatLocal("CODE_RAID_BOSS_PIECE", card ? card->GetName() : ""), won.cards));
    if (card) cardPieceText->SetColor(GetTierColor(card->Tier));
    co_await Seconds(1);
  }
  if (won.trID != -1 && won.trPieces != 0) {
    // The name's key is built from the id, so trID 3 looks up "TrPiece_3".
    ShowPieceLine(trPieceRoot, trPieceText,
                  Format("{0}x{1}", GetLocalStr(Format("TrPiece_{0}", won.trID)), won.trPieces));
    co_await Seconds(1);
  }
  tryCount->SetText(FormatLocal("CODE_RAID_TRY_COUNT", Whole(reply, "PlayCount")));
  maxDamage->SetText(Format("{0:#,##0}", Whole(reply, "MaxDamage")));
  accDamage->SetText(Format("{0:#,##0}", Whole(reply, "AccDamage")));
  rank->SetText(FormatLocal("CODE_RANK", ToText(RaidCache::Instance().GetRaidRank(raidObjectID, user->objectId))));
  bool hint = false;
  if (const Ref<RaidDetailInfo> detail = RaidCache::Instance().raidDetailInfos.GetOr(raidObjectID)) {
    const Ref<UserRaid> raid = detail->raidInfo;
    // With MaxHP 1,000,000 and a ratio of 0.25 the threshold is 250,000. A best hit going from
    // 200,000 to 260,000 brings the hint; one going from 260,000 to 300,000 does not, as the line
    // was crossed before. Without cached details the hint stays off.
    const auto threshold = static_cast<int64_t>(raid->MaxHP * MasterTable::Const()->OpenRaidToFriendsRequireRatio);
    hint = !raid->OpenToFriends && raid->CurrentHP > 0 && Whole(reply, "LastMaxDamage") < threshold &&
           Whole(reply, "MaxDamage") >= threshold;
  }
  co_await Seconds(0.7f);
  totalResult->SetActive(true);
  for (const Handle<Node>& row : grid->GetNode()->Children()) {
    co_await Seconds(0.4f);
    // The hint's row stays hidden unless it applies, but still costs its 0.8 seconds; Reposition
    // closes up the grid as each row is settled.
    row->SetActive(row != canOpenToFriends || hint);
    grid->Reposition();
    co_await Seconds(0.4f);
  }
}

// The level-up pop-up when the battle's experience raised the player's level: once it is up, the buttons wait until
// no pop-up is open over the result, the level-up's or any other.
Routine RaidResult::ShowLevelUp() {
  if (clonedUser->Level >= user->Level) co_return;
  // Shared with both callbacks, which may run after this function has moved on. Waiting on it
  // first matters: until the pop-up has opened, AnyPopupOpen could answer no and let the buttons
  // through early.
  const auto loading = New<bool>(true);
  ClientUtil::ScreenRequest request = ClientUtil::ScreenRequest::For<UserLevelupPopup>(
      "UserLevelUpPopup",
      [before = clonedUser, player = user, loading](Handle<UserLevelupPopup> box) {
        *loading = false;
        box->Init(before, player);
      },
      this);
  // A failed load has to clear the flag too, or the routine would wait for ever and the buttons
  // would not come.
  request.failCallback = [loading] { *loading = false; };
  ClientUtil::OpenScreen(std::move(request));
  while (*loading) co_await NextFrame();
  while (AnyPopupOpen()) co_await NextFrame();
}

bool RaidResult::AnyPopupOpen() {
  // An entry whose handle is empty does not count as open.
  return GetPopups().Any([](const Handle<IPopup>& popup) { return bool(popup); });
}

RaidResult::WonPieces RaidResult::PiecesWon(const List<Value>& extraRewards) {
  WonPieces won;
  for (const Value& entry : extraRewards) {
    if (!entry.IsMap()) continue;
    // Amount and id are tested apart, so they may come in one entry or in two: {CardPiece: 3}
    // followed by {CardPieceID: 12} gives 3 pieces of card 12. Amounts are replaced, not added up.
    if (entry.Contains("CardPiece")) {
      won.cards = entry["CardPiece"].To<int>();
    } else if (entry.Contains("TrPiece")) {
      won.trPieces = entry["TrPiece"].To<int>();
    }
    if (entry.Contains("CardPieceID")) {
      won.cardID = entry["CardPieceID"].To<int>();
    } else if (entry.Contains("TrPieceID")) {
      won.trID = entry["TrPieceID"].To<int>();
    }
  }
  return won;
}

// A line of pieces fades in above the summary, which makes room for it.
void RaidResult::ShowPieceLine(const Handle<Node>& root, const Handle<Label>& text, const std::string& line) {
  root->SetActive(true);
  text->SetText(line);
  text->SetAlpha(0);
  Tween::Alpha(text, 1, kPieceFade);
  // Starts from where the summary is now, so the moves add up: with both lines shown it ends 64
  // units lower.
  const Vec3 at = totalResult->LocalPosition();
  totalResult->SetLocalPosition(Vec3{at.x, at.y - kPieceLineHeight, at.z});
}

// Also the way out that SendBattleEnd hands to EndFailed.
void RaidResult::GoToMainMenu() {
  SendToFather(EPopupMsg::GoToWorldMap);
  Close();
}

void RaidResult::Retry() {
  SendToFather(EPopupMsg::Retry);
  Close();
}

// A fighter's row on a raid's page: the fighter's standing, the marker while the row is held, and the replay of
// the fighter's best battle.
#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_seed.h"
#include "battle/model/card_info.h"
#include "battle/model/user_action.h"
#include "core/json_binding.h"
#include "core/record_copy.h"
#include "data/client/game_server_client.h"
#include "data/master/const_value.h"
#include "data/master/master_achievement.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/master/rules_host.h"
#include "data/player/user_info.h"
#include "features/modes/mode_battle.h"
#include "features/modes/raid/raid_user_list.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/motion/followers.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/ranks/rank_widgets.h"

namespace {

constexpr Color kGreen{0, 0.8f, 0, 1};
constexpr Color kGrey{0.7f, 0.7f, 0.7f, 1};
constexpr Color kOwn{0, 0.75f, 1, 1};

Ref<UserInfo> Player() { return RulesHost::Get().CurrentUser(); }

}  // namespace

// Fills a row that may have shown another fighter before, so the marks that depend on the fighter
// are set both ways, on and off. Both place and bestHit count from 1.
void RaidRecordBar::Apply(int place, const Ref<UserRaidRecord>& shown, double totalDamage, const Ref<UserRaid>& raid,
                          int bestHit, bool mostPlays, const Handle<RaidUserList>& page) {
  record = shown;
  mom = page;
  const bool own = shown->GameUserObjectID == Player()->objectId;
  if (frameMine) frameMine->SetActive(own);
  if (replayMine) replayMine->SetActive(own);
  // A nickname abc#12 becomes abc[99]#12[-], so the markup covers the part from the # on.
  nickname->SetText(Text::Replace(shown->Nickname, "#", "[99]#") + "[-]");
  // The row's own setting is kept the first time, because the next line overwrites it. Otherwise a
  // row once used for the player would have lost its gradient when reused for another fighter.
  if (!nicknameGradient_) nicknameGradient_ = nickname->applyGradient;  // as the row was made
  nickname->applyGradient = *nicknameGradient_ && !own;
  nickname->SetColor(own ? kOwn : Color{1, 1, 1, 1});
  level->SetText(ToText(shown->Level));
  const Ref<MasterUserTitle> title = FindByID(Tables().MasterUserTitle, shown->UserTitleID);
  const bool titled = title && title->Enabled;
  if (userTitle) userTitle->SetText(titled ? title->GetNameWithTierColor() : "");
  if (userTitle) userTitle->GetNode()->SetActive(titled);
  ShowTitleBadge(levelBG, titled ? title : nullptr, "new_social_btn_replay", oldLVBGColor);
  if (nameTable) nameTable->Reposition();
  if (repCardView) {
    repCardView->Apply(CardInfo::CreateMockCardInfo(0, shown->RepresentCardID, shown->RepresentCardLevel,
                                                    shown->RepresentCardGrade, false, shown->RepresentCardIsTr,
                                                    shown->RepresentCardSkinID));
  }
  rank->SetText(ToText(place));
  for (const Handle<Node>& badge : rankObjs) badge->SetActive(false);
  // Places past the last badge share it: with 4 badges, place 2 lights index 1 and place 9 lights
  // index 3.
  if (!rankObjs.Empty()) rankObjs[std::min(place, rankObjs.Count()) - 1]->SetActive(true);
  // A total of 0 would mean dividing by zero, so a tiny divisor stands in and damage of 0 comes
  // out as 0%. With a total of 2,000, AccDamage 500 reads 25% and MaxDamage 300 reads 15%, since
  // both are shares of the whole raid's damage.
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
  // No place among the picks counts as no picks, and pickObj is then hidden.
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

// The rows share the page's one marker. The first row pressed takes it, a press on another is
// ignored while it is held, and a release counts just for the row that holds it, so two fingers
// cannot pull it back and forth.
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
  const Handle<RaidRecordBar> self = this;
  // Kept as a callable because it runs either at once or from the warning box, by which time the
  // row may be gone; hence the test of self here and again when the reply arrives.
  const auto fetch = [self] {
    if (!self) return;
    const auto received = [self](bool success, Dict& reply) {
      if (!self || !success || !reply.Contains("RaidRecord")) return;
      const auto recorded = Util::RecordFrom<UserRaidRecord>(reply["RaidRecord"]);
      ModeBattle::PlayRecorded(recorded->UserAction, recorded->BattleSeed, recorded->OriginStatus, self->mom, 0,
                               "Raid");
    };
    GameServerClient::Instance().CallCloudFunc("GetRaidReplay", received, {{"RaidRecordID", self->record->objectId}});
  };
  // Equal versions go straight to the server; a record of another GMVersion gets the warning
  // first, with fetch handed to the box.
  if (record->GMVersion == GameMaster::GMVersion) return fetch();
  ClientUtil::ShowPopupBox(GetLocalStr("WARNING_SHOW_REPLAY"), mom, fetch);
}

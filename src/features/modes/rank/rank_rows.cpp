/*
 * Fills the rows of the rank event and ranked duel lists from their records, and plays back the
 * battle behind a rank record. Each Apply hands the record to the base class and stops there on
 * null, so the later methods read the stored data. For a replay, Apply uses MayWatch to set the
 * button, OnPlayReplay checks the record's engine version, and FetchReplay asks the server for the
 * battle and starts it. The player's own row finds its twin in the list on each call and follows
 * its height within a band.
 */
#include "features/modes/rank/rank_rows.h"

#include "battle/engine/game_master.h"
#include "battle/model/card_info.h"
#include "battle/model/user_action.h"
#include "core/colors.h"
#include "core/json_binding.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "core/text_util.h"
#include "data/client/game_server_client.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_achievement.h"
#include "data/master/master_card.h"
#include "data/master/master_pvp.h"
#include "data/master/master_rank.h"
#include "data/master/master_table.h"
#include "data/master/presentation_records.h"
#include "data/master/record_helpers.h"
#include "data/player/rank_event_records.h"
#include "data/player/rank_records.h"
#include "data/player/user_info.h"
#include "features/modes/mode_battle.h"
#include "features/online/pvp/pvp_menu.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/lists/list_trackers.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/ranks/rank_widgets.h"

// A user set on the row itself takes precedence over the inherited _userInfo. Both can be null, so
// callers test the result.
Ref<UserInfo> UIListItemRank::Viewer() const { return user ? user : _userInfo; }

void UIListItemRank::Apply(const Ref<FiddleRankUserInfo>& info) {
  UIListItem::Apply(info);
  if (!info) return;
  // The event may be unknown to the master table. What is drawn from it is guarded for that, while
  // the player's own fields are filled regardless.
  const Ref<MasterRank> event = MasterTable::Instance().MasterRank.GetOr(info->RankID);
  // The tag after a name's "#" is drawn fainter than the name.
  nickName->SetText(Text::Replace(info->Nickname, "#", "[99]#") + "[-]");
  score->SetText(Format("{0:#,##0}", info->Score));
  if (event && title) title->SetText(event->GetName());
  if (event && subTitle) {
    const int number = event->NumberInSeries();
    subTitle->SetText(FormatLocal("RANK_TITLE_NUM", number, Util::GetOrdinalSuffix(number)));
  }
  if (level) level->SetText(FormatLocal("CODE_LV", info->Level));
  ShowUserTitle(userTitle, info->UserTitleID);
  if (nameTable) nameTable->Reposition();
  ShowPlaceNumber(rankNum, colorRankNum, info->Rank);
  if (playCount) playCount->SetText(FormatLocal("CODE_NUM_OF_TIMES", info->PlayCount));
  if (event && endDate) endDate->SetText(event->CloseTime.date.ToString("MM/dd/yyyy"));

  // A card ID that the master table lacks hides the viewer instead of building a card from it.
  const bool card = FindByID(MasterTable::Instance().MasterCard, info->RepresentCardID) != nullptr;
  cardViewer->SetActive(card);
  if (card) {
    cardViewer->Apply(CardInfo::CreateMockCardInfo(0, info->RepresentCardID, info->RepresentCardLevel,
                                                   info->RepresentCardGrade, false, info->RepresentCardIsTr,
                                                   info->RepresentCardSkinID));
  }
  // The bracket is the reward entry that covers this rank. Only its "Cash" rewards are shown here,
  // and if it held two of them, the later one would stay on the label.
  if (const Ref<RankReward> bracket = event ? event->GetRewardInfo(info->Rank) : nullptr) {
    for (const Ref<GeneralReward>& reward : bracket->Reward) {
      if (reward->RewardType != "Cash") continue;
      if (rewardIcon) {
        rewardIcon->SetActive(false);  // shown again, so that its appearance plays once more
        rewardIcon->SetSprite("Cash");
        rewardIcon->SetActive(true);
      }
      if (rewardValue) rewardValue->SetText(ToText(reward->RewardValue));
    }
  }

  const Ref<UserInfo> owner = Viewer();
  // Without a known viewer nothing counts as watchable, because MayWatch needs somebody to compare
  // the record's owner with.
  const bool watchable = owner && MayWatch(*info, *owner, Util::GetServerTime());
  if (replayBtn) {
    // Visibility and use are separate: an "Old" event hides the button altogether, while a record
    // that may not be watched yet keeps it visible but inactive.
    replayBtn->SetActive(!event || event->Type != "Old");
    replayBtn->SetInteractable(watchable);
  }
  if (replayOff) replayOff->SetActive(!watchable);

  const Ref<RankColorInfo> colours =
      event ? FindByID(MasterTable::Instance().RankColorInfo, event->RankColorInfoID) : nullptr;
  if (colours) {
    if (background) background->SetColor(ClientUtil::ParseHexColor(colours->BackgroundColor + "FF"));
    if (replay) replay->SetColor(ClientUtil::ParseHexColor(colours->ReplayColor + "FF"));
  }
}

std::string UIListItemRank::GetUserObjectId() const { return data ? data->GameUserObjectID : ""; }

// -1 stands for a row that has no record yet.
int UIListItemRank::GetRankId() const { return data ? data->RankID : -1; }

// The tests run from the widest right to the narrowest. The owner's check comes first, so one's
// own record stays open even when its event is no longer in the table.
bool UIListItemRank::MayWatch(const FiddleRankUserInfo& record, const UserInfo& viewer, DateTime now) {
  if (record.GameUserObjectID == viewer.objectId) return true;
  const Ref<MasterRank> event = MasterTable::Instance().MasterRank.GetOr(record.RankID);
  if (!event) return false;
  // The ranks settle some minutes after the close. With a close at 12:00 and a wait of 30, a
  // request at 12:30 exactly still falls under the replay rule below, and anything later is open
  // to all.
  const DateTime settled =
      event->CloseTime.ToServerTime().AddMinutes(MasterTable::Const()->RankClaimRewardWaitTimeMinute);
  if (now > settled) return true;
  // The rule is read from words within ReplayTarget. Without "First" no rank is open yet; "First"
  // alone opens rank 1 only; "First" together with "Not" opens every rank except 1.
  if (!Text::Contains(event->ReplayTarget, "First")) return false;
  return Text::Contains(event->ReplayTarget, "Not") ? record.Rank != 1 : record.Rank == 1;
}

void UIListItemRank::OnPlayReplay() {
  if (!data) return;
  // A record of an unknown engine, one that names none too, may not play as it was fought: the player is told. So is
  // one that the server has not stored, which it then says it does not know.
  if (data->HasRecord() && data->GMVersion == GameMaster::GMVersion) return FetchReplay();
  // The popup can be answered after the list has dropped this row, so the callback holds a handle
  // and tests it instead of relying on this.
  const Handle<UIListItemRank> self = this;
  ClientUtil::ShowPopupBox(GetLocalStr("WARNING_SHOW_REPLAY"), mom, [self] {
    if (self) self->FetchReplay();
  });
}

// Needs data to be set, which OnPlayReplay checks before either way in. The row holds only the
// record's ID and summary; the actions, seed and starting state are taken from the reply.
void UIListItemRank::FetchReplay() {
  const Handle<UIListItemRank> self = this;
  const auto received = [self](bool success, Dict& reply) {
    if (!self) return;
    // A failed call and a reply without a record map end the same way. The server's ErrNo serves
    // as the text key for the popup, and without one the request ends silently.
    const Value* record = success ? reply.Find("RankRecord") : nullptr;
    if (!record || !record->IsMap()) {
      if (const Value* error = reply.Find("ErrNo")) ClientUtil::ShowPopupBox(GetLocalStr(error->ToString()), self->mom);
      return;
    }
    // The reply goes into a fresh record, so the one that the row displays is left as it was.
    const auto recorded = New<FiddleRankUserInfo>();
    Util::CopySameNameValues(record->AsMap(), recorded);
    const Ref<UserInfo> viewer = self->Viewer();
    ModeBattle::PlayRecorded(recorded->UserAction, recorded->BattleSeed, recorded->OriginStatus, self->mom,
                             viewer ? viewer->Level : 0, "Rank");
  };
  GameServerClient::Instance().CallCloudFunc("GetRankReplay", received, {{"RankRecordID", data->objectId}});
}

// ---- The player's own row ----

Handle<UIListItemRank> UIListItemMyRank::OwnRow() const {
  const Ref<UserInfo> owner = Viewer();
  if (!owner || !rankList) return {};
  // Rows that hold no record are passed over. The search looks at the rows present under the list
  // now, so its result can change as the list scrolls.
  for (const Handle<UIListItemRank>& row : rankList->GetNode()->GetAllInChildren<UIListItemRank>()) {
    if (row->data && row->GetUserObjectId() == owner->objectId) return row;
  }
  return {};
}

// The row's height is clamped to the band. For a band from -2 to 3, a list row at 5 gives 3, one
// at 1 gives 1 and one at -4 gives -2; with no list row the result is -2 too.
void UIListItemMyRank::UpdateScrollPos() {
  const auto [bottom, top] = ScrollBand(scrollView, scrollParent, scrollMaxYOffset, scrollMinYOffset);
  const Handle<UIListItemRank> own = OwnRow();
  const float y = own ? std::max(bottom, std::min(own->GetNode()->WorldPosition().y, top)) : bottom;
  GetNode()->SetWorldPosition({0, y, 0});
}

// ---- The ranked duels ----

void UIListItemPvPRank::Apply(const Ref<MasterPvPRankTier>& tier) {
  UIListItem::Apply(tier);
  if (!tier) return;
  item->Apply(tier);
  // A MinRank of -1 marks a tier without places, whose condition text stays blank.
  if (tier->MinRank == -1) {
    detailConditionInfo->SetText("");
  } else {
    // A tier of places says its points and places here, not on the badge.
    if (item->pvpPointLabel) item->pvpPointLabel->SetActive(false);
    detailConditionInfo->SetText(
        FormatLocal(tier->MinRank == 1 ? "Format_Rank_Winner_Condition" : "Format_Rank_Detail_Condition",
                    tier->MinPvPPoint, tier->MaxRank, tier->MinRank));
  }
  // The loop runs over the boxes, not the rewards: with 4 boxes and 2 rewards the last two boxes
  // are hidden, and with 6 rewards only the first 4 are shown.
  for (int index = 0; index < rewardBoxs.Count(); ++index) {
    const bool shown = index < tier->Rewards.Count();
    rewardBoxs[index]->SetActive(shown);
    if (shown) rewardBoxs[index]->SetBox(tier->Rewards[index]);
  }
  rewardTable->Reposition();
}

void UIListItemPvPRank::UpdateAfterInit(const Handle<Node>& list) {
  if (!alphaRewards || !list) return;
  const Handle<Node> fade = alphaRewards->GetNode();
  Vec3 place = fade->WorldPosition();
  // Only the horizontal position is taken from the list; height and depth remain the row's own.
  place.x = list->WorldPosition().x;
  fade->SetWorldPosition(place);
  const Vec3 scale = list->LocalScale();
  // The inverse scale cancels the list's: at a list scale of 0.5 the fade gets 2. A zero scale is
  // left out because it would divide by zero.
  if (scale.x != 0 && scale.y != 0) fade->SetLocalScale({1 / scale.x, 1 / scale.y, 1});
}

// Keeps the plate's look before Apply can put a title's badge over it, so it must run before the
// first record arrives.
void UIListITemPvPRanker::OnCreate() {
  if (!levelBG) return;
  levelBGSprite = levelBG->SpriteName();
  levelBGColor = levelBG->GetColor();
}

void UIListITemPvPRanker::Apply(const Ref<PvPRankRecord>& record) {
  UIListItem::Apply(record);
  if (!record) return;
  pvpTier->Apply(record);
  const bool card = FindByID(MasterTable::Instance().MasterCard, record->RepresentCardID) != nullptr;
  representCard->SetActive(card);
  if (card) {
    representCard->Apply(CardInfo::CreateMockCardInfo(0, record->RepresentCardID, record->RepresentCardLevel,
                                                      record->RepresentCardGrade, false, record->RepresentCardIsTr,
                                                      record->RepresentCardSkinID));
  }
  nickname->SetText(record->Nickname);
  level->SetText(ToText(record->Level));

  const Ref<MasterUserTitle> title = FindByID(MasterTable::Instance().MasterUserTitle, record->UserTitleID);
  if (userTitleLabel) {
    userTitleLabel->SetActive(bool(title));
    if (title) userTitleLabel->SetText(title->GetNameWithTierColor());
  }
  if (title) ShowTitleBadge(levelBG, title, levelBGSprite, levelBGColor);
  if (nicknameGrid) nicknameGrid->Reposition();

  // One marker is lit per place: rank 2 shows only rankSecond, and rank 57 shows only the label,
  // reading "57".
  rankFirst->SetActive(record->Rank == 1);
  rankSecond->SetActive(record->Rank == 2);
  rankThird->SetActive(record->Rank == 3);
  rankLabel->SetActive(record->Rank > 3);
  // A player outside the ranking is "unranked" rather than a place past everybody.
  if (record->Rank > 3) rankLabel->SetText(record->Rank == kUnranked ? "-" : ToText(record->Rank));
}

// The page is looked up among the row's parents, so a touch does nothing when the row stands
// outside a PvPRankedPage.
void UIListITemPvPRanker::ShowProfile() {
  if (const Handle<PvPRankedPage> page = GetInParents<PvPRankedPage>(); page && data) page->ShowProfile(data);
}

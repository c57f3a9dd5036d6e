/*
 * Shows the leaders of a trial tower season and lets the player step back through earlier ones,
 * open a record's deck or view its owner's profile. Init picks the newest season and builds its
 * ranking from the shared cache. Each step then goes through RefreshBoard for the dates and
 * arrows, and ChooseShownRanking for the data, which calls RefreshList at once or requests the
 * season first. Rows pass their clicks to the board through `mom`. Server replies come later, so
 * their callbacks first check that the board is still open.
 */
#include "features/modes/tower/trial_tower_ranks.h"

#include "battle/model/battle_seed.h"
#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "data/client/rankings/trial_tower_season.h"
#include "data/master/const_value.h"
#include "data/master/master_achievement.h"
#include "data/master/master_table.h"
#include "data/master/master_trial_tower.h"
#include "data/master/record_helpers.h"
#include "data/player/rank_records.h"
#include "data/player/refusal_text.h"
#include "data/player/user_base.h"
#include "data/player/user_info.h"
#include "features/cards/decks/deck_screens.h"
#include "features/guild/guild_mark_viewer.h"
#include "features/modes/tower/trial_tower_menu.h"
#include "features/online/friends/friend_manager.h"
#include "platform/scene/clock.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/lists/list_trackers.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/ranks/rank_widgets.h"

namespace {

// How far below the newest season's ID the back arrow may go.
constexpr int kEarlierSeasons = 10;

int TopCount() { return TrialTowerTopCount(); }

}  // namespace

// ---- A season's ranking ----

void SeasonRankData::Init(int season, TrialTowerRankList list, const Ref<TrialTowerRankRecord>& mine, int myRank) {
  Season = season;
  // A null list becomes a fresh empty one, because the merge below and GetTopRankInfos both
  // dereference it.
  rankInfos = list ? std::move(list) : std::make_shared<List<Ref<TrialTowerRankRecord>>>();
  myRecord = mine ? mine : New<TrialTowerRankRecord>();
  TrialTowerRanks::Merge(*rankInfos, myRecord, season, myRank);
}

List<Ref<TrialTowerRankRecord>> SeasonRankData::GetTopRankInfos() const {
  // The limit is capped by the list's length: 3 records with a limit of 5 give 3.
  return rankInfos->Take(std::min(rankInfos->Count(), TopCount()));
}

// ---- A ranked row ----

void UIListItemTrialTowerRanker::OnCreate() {
  // The background's own look is kept before a title can replace it, so that Apply can hand it to
  // ShowTitleBadge each time the row gets another record.
  if (!levelBG) return;
  oriLevelBGName = levelBG->SpriteName();
  oriLVBGColor = levelBG->GetColor();
}

void UIListItemTrialTowerRanker::Apply(const Ref<TrialTowerRankRecord>& record) {
  UIListItem::Apply(record);
  if (!record) return;
  // A blank record may carry a negative season, which has no grade to look up; the icon and the
  // grade text are then left as they are.
  if (const Ref<MasterTrialTowerDebuff> grade = record->Season >= 0 ? record->GetTargetDebuff() : nullptr) {
    debuffLevelIcon->SetSprite(grade->GradeIcon);
    debuffGrade->SetText(Format("Lv.{0}", grade->Grade));
  }
  score->SetText(ToText(record->HighestScore));
  // The rank widget gets 0 for an unranked record, never the kUnranked marker itself.
  rank->Apply(record->Rank == kUnranked ? 0 : record->Rank);
  // The card is built from the values stored in the record, so drawing a row needs no request for
  // the owner's cards.
  const Ref<CardInfo> card =
      CardInfo::CreateMockCardInfo(0, record->RepresentCardID, record->RepresentCardLevel, record->RepresentCardGrade,
                                   false, record->RepresentCardIsTr, record->RepresentCardSkinID);
  representCard->Apply(card);
  nickname->SetText(record->Nickname);
  level->SetText(ToText(record->Level));
  const Ref<MasterUserTitle> title = FindByID(MasterTable::Instance().MasterUserTitle, record->UserTitleID);
  ShowTitleBadge(levelBG, title, oriLevelBGName, oriLVBGColor);
  if (userTitle) {
    userTitle->SetActive(title != nullptr);
    if (title) userTitle->SetText(title->GetNameWithTierColor());
  }
  // The guild's ID alone decides whether the name, the mark and the shifted layout appear, so the
  // three agree even on a row that showed a guild member before.
  const bool inGuild = !record->GuildUID.empty();
  if (guildName) {
    guildName->SetActive(inGuild);
    if (inGuild) guildName->SetText(Format("Lv.{0} {1}", record->GuildLevel, record->GuildName));
  }
  if (guildMark) {
    guildMark->SetActive(inGuild);
    if (inGuild) guildMark->Apply(record->GuildMark);
  }
  if (middleUIRoot) middleUIRoot->SetLocalPosition({0, inGuild ? -8.f : 0.f, 0});
  // Laid out last, once the texts above and their visibility are settled.
  if (nicknameGrid) nicknameGrid->Reposition();
}

void UIListItemTrialTowerRanker::ShowDetail() {
  if (mom) mom->ShowRecordDetail(this);
}

void UIListItemTrialTowerRanker::ShowProfile() {
  if (mom) mom->ShowProfile(this);
}

// ---- The board ----

std::string TrialTowerRankMenu::SeasonDates(const MasterTrialTower& season) {
  return season.BeginDate.ToShortDateString() + " ~ " + season.EndDate.ToShortDateString() + "(UTC)";
}

// The player's own row stays hidden until RefreshList finds a record of the shown season for it.
void TrialTowerRankMenu::OnCreate() { myRank->GetNode()->SetActive(false); }

void TrialTowerRankMenu::Init(const Ref<UserInfo>& player) {
  user = player;
  TrialTowerRanks::FetchTrialTowerRankInfo(user);
  info = TrialTowerRanks::ShownSeason();
  if (!info) return;
  targetSeasonInfo = info;
  targetSeason = info->ID;
  // The lowest season is held at 0 or above: ID 25 allows going back to 15, ID 4 only to 0.
  minTargetSeason = std::max(0, info->ID - kEarlierSeasons);
  curSeasonRankData = New<SeasonRankData>();
  const Ref<TrialTowerRankRecord> record = user->LastTrialTowerSeasonRecord;
  // The player's last record may belong to an earlier season; a blank one then takes its place, so
  // an old score is not merged into this ranking.
  const Ref<TrialTowerRankRecord> mine = record && record->Season == info->ID ? record : New<TrialTowerRankRecord>();
  // The cache is used only when its entries all belong to this season. Otherwise null is passed
  // and Init of the ranking starts from an empty list.
  const bool cachedIsOfThisSeason = TrialTowerRanks::TrialTowerTopInfos->All(
      [&](const Ref<TrialTowerRankRecord>& entry) { return entry->Season == info->ID; });
  curSeasonRankData->Init(info->ID, cachedIsOfThisSeason ? TrialTowerRanks::TrialTowerTopInfos : nullptr, mine,
                          mine->Rank);
  targetSeasonRankData = curSeasonRankData;
  RefreshBoard();
  ChooseShownRanking();
}

// Sets the arrows, dates and label from `targetSeason` and `targetSeasonInfo`, so both must be
// updated before it is called. The forward arrow stops at the newest season, the backward one at
// `minTargetSeason`.
void TrialTowerRankMenu::RefreshBoard() {
  if (const Handle<Button> forward = forwardSeasonBtn->Get<Button>())
    forward->SetInteractable(targetSeason != info->ID);
  if (const Handle<Button> backward = backwardSeasonBtn->Get<Button>()) {
    backward->SetInteractable(targetSeason != minTargetSeason);
  }
  seasonDuraion->SetText(SeasonDates(*targetSeasonInfo));
  // IDs count from 0 and the label from 1: ID 0 reads "Season. 1".
  seasonLabel->SetText(Format("Season. {0}", targetSeasonInfo->ID + 1));
}

void TrialTowerRankMenu::ShowPrevSeasonRank() {
  // At the limit only the arrows and labels are drawn again; the list stays and nothing is
  // requested.
  if (targetSeason <= minTargetSeason) return RefreshBoard();
  --targetSeason;
  targetSeasonInfo = FindByID(MasterTable::Instance().MasterTrialTower, targetSeason);
  RefreshBoard();
  ChooseShownRanking();
}

void TrialTowerRankMenu::ShowNextSeasonRank() {
  if (targetSeason >= info->ID) return RefreshBoard();
  ++targetSeason;
  targetSeasonInfo = FindByID(MasterTable::Instance().MasterTrialTower, targetSeason);
  RefreshBoard();
  ChooseShownRanking();
}

// The newest season comes from `curSeasonRankData`, an earlier one from the kept rankings. One not
// yet kept is requested, and the reply's callback does the last two steps here instead.
void TrialTowerRankMenu::ChooseShownRanking() {
  Ref<SeasonRankData> chosen;
  if (targetSeason == curSeasonRankData->Season) {
    chosen = curSeasonRankData;
  } else {
    chosen = RankDataList.Find([&](const Ref<SeasonRankData>& data) { return data->Season == targetSeason; });
    if (!chosen) return RequestSeason();
  }
  targetSeasonRankData = chosen;
  RefreshList();
}

void TrialTowerRankMenu::RequestSeason() {
  Send(EPopupMsg::WaitBoxOn);
  // The season is copied because `targetSeason` may have moved on by the time the reply comes.
  const int season = targetSeason;
  const Handle<TrialTowerRankMenu> self = this;
  user->CallCloudFunction(
      "ReqTrialTowerSeasonTopRecord", {{"Season", season}}, [self, season](const CloudResult& result) {
        // A board that is gone can't send the message, so the wait box is taken down through the
        // app services.
        if (!self || self->sceneClosed) return AppServices::Get().WaitBoxOff();
        self->Send(EPopupMsg::WaitBoxOff);
        // Nothing is kept on a refusal, so coming back to this season asks again.
        if (!result.Succeeded()) return self->Toast(RefusalText(result));
        const auto top = std::make_shared<List<Ref<TrialTowerRankRecord>>>();
        for (const Value& item : result.reply.GetOr("TopRankUserInfos", List<Value>()).AsList()) {
          top->Add(Util::RecordFrom<TrialTowerRankRecord>(item));
        }
        const Value myRank = result.reply.GetOr("MyRank");
        const Value myRecord = result.reply.GetOr("MyRankRecord");
        const auto data = New<SeasonRankData>();
        // A reply without the player's record gives a blank one, and without a rank gives -1.
        data->Init(season, top,
                   myRecord.IsMap() ? Util::RecordFrom<TrialTowerRankRecord>(myRecord) : New<TrialTowerRankRecord>(),
                   myRank.IsNone() ? -1 : myRank.To<int>());
        RankDataList.Add(data);
        // The ranking is kept in any case but drawn only if its season is still the chosen one: a
        // reply for 14 that arrives while 13 is chosen leaves the list alone.
        if (self->targetSeason != season) return;
        self->targetSeasonRankData = data;
        self->RefreshList();
      });
}

void TrialTowerRankMenu::RefreshList() {
  rankList->Apply(targetSeasonRankData->GetTopRankInfos(), user, this);
  // The rows exist only after Apply, and without `mom` their clicks do nothing.
  for (const Handle<UIListItemTrialTowerRanker>& row : rankList->GetAllItems<UIListItemTrialTowerRanker>()) {
    row->mom = this;
  }
  // Cleared first, so that the tracker doesn't hold on to a row of the ranking shown before.
  if (trackMyRank) trackMyRank->targetObj = {};
  const Ref<TrialTowerRankRecord> mine = targetSeasonRankData->myRecord;
  // A blank or older record fails this season check, and the empty notice is shown in place of the
  // player's row.
  if (mine && mine->Season == targetSeasonRankData->Season) {
    myRank->GetNode()->SetActive(true);
    myRank->mom = this;
    myRank->Apply(mine);
    myRankEmpty->SetActive(false);
    // The tracker follows the player's row within the list, found by owner. If the player is not
    // among the shown leaders, it stays without a target.
    for (const Handle<UIListItemTrialTowerRanker>& row : rankList->GetAllItems<UIListItemTrialTowerRanker>()) {
      if (trackMyRank && row->data && row->data->OwnerID == mine->OwnerID) {
        trackMyRank->targetObj = row->GetNode();
        break;
      }
    }
  } else {
    myRankEmpty->SetActive(true);
    myRank->GetNode()->SetActive(false);
  }
  scrollView->ResetPosition();
}

void TrialTowerRankMenu::ShowRecordDetail(const Handle<UIListItemTrialTowerRanker>& row) {
  // `onLoadData` covers the time from the click until the pop-up is loaded, `openedDetailPop` the
  // time it is open. Every way out after this point must clear the flag, or no further deck could
  // be opened.
  if (onLoadData || openedDetailPop || !row || !row->data) return;
  onLoadData = true;
  const Ref<TrialTowerRankRecord> record = row->data;
  if (const Ref<BattleSeed>* cached = CachedSeedList.Find(record->objectId)) return ShowRecordDetail(*cached);
  Send(EPopupMsg::WaitBoxOn);
  const Handle<TrialTowerRankMenu> self = this;
  user->CallCloudFunction(
      "GetTrialTowerDetailRecord", {{"RecordID", record->objectId}}, [self, record](const CloudResult& result) {
        if (!self || self->sceneClosed) return AppServices::Get().WaitBoxOff();
        self->Send(EPopupMsg::WaitBoxOff);
        if (!result.Succeeded()) {
          self->onLoadData = false;
          return self->Toast(RefusalText(result));
        }
        const auto detail = Util::RecordFrom<TrialTowerRankRecord>(result.reply.GetOr("DetailRecord"));
        // Only decks of earlier seasons are kept; a record of the newest season can still change,
        // so it is asked for each time.
        if (record->Season != self->info->ID && detail->BattleSeed) {
          CachedSeedList.Set(record->objectId, detail->BattleSeed);
        }
        self->ShowRecordDetail(detail->BattleSeed);
      });
}

// Both the kept and the requested deck end here. With no deck to show, the flag set by the row's
// overload is released at once; otherwise it is released when the scene has loaded.
void TrialTowerRankMenu::ShowRecordDetail(const Ref<BattleSeed>& seed) {
  if (openedDetailPop || !seed) {
    onLoadData = false;
    return;
  }
  const Handle<TrialTowerRankMenu> self = this;
  ClientUtil::LoadScene<UserBattleSettingPopup>(
      "UserBattleSettingPopup",
      [self, seed](Handle<UserBattleSettingPopup> view) {
        if (self) {
          self->onLoadData = false;
          self->openedDetailPop = view;
        }
        view->Apply(seed);
      },
      this);
}

void TrialTowerRankMenu::ShowProfile(const Handle<UIListItemTrialTowerRanker>& row) {
  if (!row || !row->data || onLoadProfilePop || openedProfilePop) return;
  onLoadProfilePop = true;
  const std::string owner = row->data->OwnerID;
  // The player's own data is already at hand, guild included, so no request is made.
  if (owner == user->objectId) return OpenProfile(user, user->GuildInfo);
  // A profile fetched earlier by this board is shown again until it expires; after that it is
  // requested and its entry replaced.
  if (const Ref<UserProfileCache>* held = userProfileInfos.Find(owner);
      held && !(*held)->IsExpired(FrameClock::RealNow())) {
    return OpenProfile((*held)->userInfo, nullptr);
  }
  const Handle<TrialTowerRankMenu> self = this;
  user->CallCloudFunction("GetUserProfileInfo", {{"gameUserObjID", owner}}, [self, owner](const CloudResult& result) {
    if (!self || self->sceneClosed) return;
    if (!result.Succeeded()) {
      // Released here because OpenProfile, which otherwise clears it, is not reached.
      self->onLoadProfilePop = false;
      return self->Toast(result.ErrNo());  // the message itself, not looked up
    }
    const Ref<UserBase> shown = FriendManager::ReadPlayer(result.reply.GetOr("UserInfo"));
    self->OpenProfile(shown, nullptr);
    const auto entry = New<UserProfileCache>();
    entry->timeStamp = FrameClock::RealNow();
    entry->userInfo = shown;
    self->userProfileInfos.Set(owner, entry);
  });
}

void TrialTowerRankMenu::OpenProfile(const Ref<UserBase>& shown, const Ref<GuildInfo>& guild) {
  const Handle<TrialTowerRankMenu> self = this;
  ClientUtil::LoadScene<UserProfilePopup>(
      "UserProfilePopup",
      [self, shown, guild](Handle<UserProfilePopup> popup) {
        if (!self) return;
        // The handle is set before the flag is cleared, so ShowProfile stays blocked by one or the
        // other throughout.
        self->openedProfilePop = popup;
        self->onLoadProfilePop = false;
        popup->OnInit(self->user, shown, guild);
      },
      this);
}

/*
 * Ranks a guild's members by their part in a quest record and shows the ranking on the history
 * screen and in the reward pop-up. Both take their order from Ranked, so for the same record a
 * member's place is the same in each. The screen keeps its position as curQuestID: Prev and Next
 * pick a record, point the borrowed viewer at its quest and pass the record to UpdateProgress,
 * which rebuilds the rows and then the buttons. The viewer is requested in Open, and Close sets it
 * back.
 */
#include "features/guild/guild_quest_history.h"

#include "core/server_clock.h"
#include "data/master/master_guild.h"
#include "data/master/master_table.h"
#include "data/player/guild_info.h"
#include "data/player/user_base.h"
#include "data/player/user_info.h"
#include "features/guild/guild_member_row.h"
#include "features/guild/guild_quest_viewer.h"
#include "features/meta/social/profile/user_profile_popup.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/screen.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr Color kBehind{0.66f, 0.66f, 0.66f, 1};
constexpr float kBoardAroundTable = 262;  // the reward pop-up's quest name and guild reward above the table

// The server writes a member's part as decimal text; a missing or unreadable one counts 0.
double Number(const Dict& values, const std::string& key) {
  const Value value = values.GetOr(key);
  if (value.IsNumber()) return value.To<double>();
  return value.IsText() ? Text::TryParseDouble(value.AsText()).value_or(0) : 0;
}

// Null when the guild has no record of the quest; UpdateProgress then shows an empty list.
Ref<GuildQuestInfo> RecordOf(const GuildInfo& guild, int questID) {
  return guild.Quests.Find([&](const Ref<GuildQuestInfo>& kept) { return kept->QuestID == questID; });
}

}  // namespace

namespace GuildQuestShares {

// A part of an element the guild has nothing of counts 0, as the server counts it when it pays by place.
double ShareOf(const GuildQuestInfo& record, const MasterGuildQuest* quest, const Dict& values) {
  const auto part = [&](int element) {
    const double total = static_cast<double>(record.GetProgress(element));
    return total > 0 ? Number(values, "P" + ToText(element)) / total : 0.0;
  };
  // A quest that has left the master table is counted like one with a single count, by "P0" alone.
  if (!quest || !quest->IsByElement()) return part(0);
  // With guild progress of 200, 100 and 50 and a member's parts of 20, 30 and 5, the shares are
  // 0.1, 0.3 and 0.1, and the member counts 0.1. Nothing done for one element means a share of 0,
  // however large the other parts are.
  return std::min({part(0), part(1), part(2)});
}

List<Ref<GuildQuestContribution>> Ranked(const GuildInfo& guild, const GuildQuestInfo& record) {
  const Ref<MasterGuildQuest> quest = record.GetMasterData();
  List<Ref<GuildQuestContribution>> entries;
  for (const auto& [member, values] : record.Contribution) {
    if (!guild.GetGuildUser(member)) continue;  // gone from the guild
    const Ref<GuildQuestContribution> entry = New<GuildQuestContribution>();
    entry->MemberID = member;
    // A value that is not a map leaves Values empty: the member is still listed, with a share of
    // 0.
    if (values.IsMap()) entry->Values = values.AsMap();
    entries.Add(entry);
  }
  entries.SortByDescending([&](const Ref<GuildQuestContribution>& entry) {  // stable: ties keep the map's order
    return ShareOf(record, quest.Get(), entry->Values);
  });
  return entries;
}

}  // namespace GuildQuestShares

// Needs the row's data, so it runs after the list has applied its entries. `gaugeMax` is what
// counts as 100%. For a quest by element that is the smallest of the three sums, so a part in a
// stronger element can pass it: 150 against 100 reads "150 (150%)".
void UIListItemGuildQuestContribution::UpdateGuildInfo(const Ref<GuildInfo>& guild, const Ref<MasterGuildQuest>& quest,
                                                       double gaugeMax, int minIdx) {
  guildInfo = guild;
  const Ref<GuildUser> member = guild->GetGuildUser(data->MemberID);
  // A member may have left since the entry was made. The row is then hidden, and nothing below
  // runs without a member.
  GetNode()->SetActive(member != nullptr);
  if (!member) return;
  user->Apply(member);
  const auto share = [&](double value) { return gaugeMax > 0 ? value / gaugeMax : 0.0; };
  const auto shown = [](double value, double part) { return Format("{0:#,##0} ({1:0%})", value, part); };
  if (quest && quest->IsByElement()) {
    progressBar->SetActive(false);
    for (int i = 0; i < progressBarByElement.Count(); ++i) {
      const double value = Number(data->Values, "P" + ToText(i));
      progressBarByElement[i]->SetActive(true);
      progressBarByElement[i]->SetValue(static_cast<float>(share(value)), false);
      if (const Handle<BasicSprite> fill = progressBarByElement[i]->foreground) fill->SetAlpha(i == minIdx ? 1 : 0.5f);
      if (i < progressByElement.Count()) {
        progressByElement[i]->SetText(shown(value, share(value)));
        progressByElement[i]->SetColor(i == minIdx ? Color{} : kBehind);
      }
    }
    return;
  }
  progressBar->SetActive(true);
  // Each branch switches off the bars of the other kind, so a row shows either the single bar or
  // the element bars.
  for (const Handle<ProgressBar>& bar : progressBarByElement) bar->SetActive(false);
  const double value = Number(data->Values, "P0");
  progress->SetText(shown(value, share(value)));
  progressBar->SetValue(static_cast<float>(share(value)), false);
}

void UIListItemGuildQuestContribution::OnChosen() {
  if (const Handle<GuildQuestHistory> screen = listener.As<GuildQuestHistory>()) screen->OpenUserProfilePopup(this);
}

// The home lends its viewer before it hears that a quest screen covers it.
void GuildQuestHistory::Open(const PopupListener& listener) {
  ScenePopupController::Open(listener);
  Send(EPopupMsg::RequestGuildQuestViewer,
       {CallbackObject<Handle<GuildQuestViewer>>(
           BindWeak([this](Handle<GuildQuestViewer> lent) { OnGuildQuestViewerReceived(lent); }))});
  Send(EPopupMsg::GuildQuestSubMenuOpened);
}

void GuildQuestHistory::OnGuildQuestViewerReceived(const Handle<GuildQuestViewer>& lent) { viewer = lent; }

void GuildQuestHistory::Init(const Ref<UserInfo>& player) {
  user = player;
  UpdateProgress();
  // The viewer calls this back when the running quest's period ends, so the list moves on to the
  // next quest together with the viewer.
  if (viewer) viewer->Init(user, BindWeak([this] { UpdateProgress(); }));
}

void GuildQuestHistory::Close() {
  // The null callback also replaces the one that Init gave the viewer, so the home's viewer no
  // longer calls this screen. A second Close leaves the viewer alone, as does a Close before Init
  // has set the user.
  if (!sceneClosed && viewer && user) viewer->Init(user, nullptr);  // the home's viewer shows the running quest again
  GuildSubMenu::Close();
}

void GuildQuestHistory::UpdateProgress() {
  const Ref<MasterGuildQuest> running = GuildQuestRules::Running(Util::GetServerTime());
  // With no quest running, no guild or no record yet, null is passed on and the list is emptied.
  UpdateProgress(running && user->GuildInfo ? RecordOf(*user->GuildInfo, running->ID) : nullptr);
}

void GuildQuestHistory::UpdateProgress(const Ref<GuildQuestInfo>& record) {
  if (!record || !user->GuildInfo) {
    // kNoQuest is the largest int, so it lies above the recorded ids: Prev then starts from the
    // latest record, and Next is disabled.
    curQuestID = kNoQuest;
    contributionList->Apply(List<Ref<GuildQuestContribution>>());
    return UpdateBtn();
  }
  curQuestID = record->QuestID;
  const Ref<MasterGuildQuest> quest = record->GetMasterData();
  const List<Ref<GuildQuestContribution>> entries = GuildQuestShares::Ranked(*user->GuildInfo, *record);
  double total = quest ? static_cast<double>(quest->Repeat) : 0;
  if (!entries.Empty()) {
    // Only members still in the guild are summed, so the percentages are of their joint work and
    // not of the record's own progress. Two members with 30 and 10 make a total of 40 and read 75%
    // and 25%.
    double sums[3] = {0, 0, 0};
    for (const Ref<GuildQuestContribution>& entry : entries) {
      for (int i = 0; i < 3; ++i) sums[i] += Number(entry->Values, "P" + ToText(i));
    }
    total = quest && quest->IsByElement() ? std::min({sums[0], sums[1], sums[2]}) : sums[0];
  }
  contributionList->Apply(entries, user, this);
  // The weakest element is the guild's, taken from the record, so the same element is highlighted
  // in each row, even where a member's own smallest part is another.
  const int minIdx = record->GetMinProgressIndex();
  const auto rows = contributionList->GetAllItems<UIListItemGuildQuestContribution>();
  for (int i = 0; i < rows.Count(); ++i) {
    rows[i]->UpdateGuildInfo(user->GuildInfo, quest, total, minIdx);
    // The place is the position in the ranking, so members with equal shares still get different
    // numbers.
    rows[i]->rank->SetText(ToText(i + 1));
    const Ref<GuildUser> member = user->GuildInfo->GetGuildUser(rows[i]->GetData()->MemberID);
    // A member whose profile has not been attached cannot be matched to the player, and the row
    // gets the ordinary background.
    const bool mine = member && member->Owner && member->Owner->objectId == user->objectId;
    if (rows[i]->user->background_me) rows[i]->user->background_me->SetActive(mine);
    if (rows[i]->user->background) rows[i]->user->background->SetActive(!mine);
  }
  contributionList->RePositionGrid();
  UpdateBtn();
}

void GuildQuestHistory::UpdateBtn() {
  const List<Ref<GuildQuestInfo>> records = user->GuildInfo ? user->GuildInfo->Quests : List<Ref<GuildQuestInfo>>();
  const Ref<MasterGuildQuest> running = GuildQuestRules::Running(Util::GetServerTime());
  int lowest = kNoQuest;
  int highest = std::numeric_limits<int>::min();
  for (const Ref<GuildQuestInfo>& record : records) {
    lowest = std::min(lowest, record->QuestID);
    highest = std::max(highest, record->QuestID);
  }
  prevBtn->SetInteractable(!records.Empty() && lowest < curQuestID);
  // While a quest is running, Next reaches up to it even if the guild has no record of it. With
  // records 3, 5 and 8 and quest 9 running, Next is still enabled at 8 and leads to the empty list
  // of quest 9. With none running, it stops at the highest record.
  nextBtn->SetInteractable(running ? curQuestID < running->ID : !records.Empty() && highest > curQuestID);
}

// A record whose quest has left the table is passed over.
void GuildQuestHistory::Prev() {
  if (!user->GuildInfo) return;
  const List<Ref<GuildQuestInfo>>& records = user->GuildInfo->Quests;
  // The search goes from the back and takes the first lower id, which is the nearest one only
  // while Quests is in rising order of QuestID. From 8 in 3, 5, 8 it finds 5. When nothing fits,
  // the screen stays as it is.
  for (int i = records.Count() - 1; i >= 0; --i) {
    const Ref<GuildQuestInfo>& record = records[i];
    if (record->QuestID >= curQuestID || !record->GetMasterData()) continue;
    if (viewer) viewer->Apply(user, record->GetMasterData());
    return UpdateProgress(record);
  }
}

void GuildQuestHistory::Next() {
  if (!user->GuildInfo) return;
  // The counterpart of Prev: the first higher id from the front, which relies on the same rising
  // order.
  const Ref<GuildQuestInfo> record = user->GuildInfo->Quests.Find(
      [&](const Ref<GuildQuestInfo>& kept) { return kept->QuestID > curQuestID && kept->GetMasterData(); });
  const Ref<MasterGuildQuest> running = GuildQuestRules::Running(Util::GetServerTime());
  if (!record || (running && record->QuestID == running->ID)) {
    // Init and not Apply for the running quest, since Apply hides the timer and Init shows it
    // again.
    if (viewer) viewer->Init(user, nullptr);
  } else if (viewer) {
    viewer->Apply(user, record->GetMasterData());
  }
  // A null record empties the list and sets curQuestID to kNoQuest, from where Prev leads back to
  // the latest record.
  UpdateProgress(record);
}

void GuildQuestHistory::OpenUserProfilePopup(const Handle<UIListItemGuildQuestContribution>& row) {
  // The member is looked up again at the tap, because the guild may have changed since the rows
  // were filled.
  const Ref<GuildUser> member = user->GuildInfo ? user->GuildInfo->GetGuildUser(row->GetData()->MemberID) : nullptr;
  if (!member || !member->Owner) return;
  ClientUtil::LoadScene<UserProfilePopup>(
      "UserProfilePopup",
      [player = user, owner = member->Owner](auto popup) { popup->OnInit(player, owner, player->GuildInfo); }, this);
}

void UIListItem_GuildQuestContributionReward::OnCreate() {
  UIListItem::OnCreate();
  // Stays hidden until UpdateRankInfo finds the player's place in this bracket, so a player
  // without a place sees no bracket marked.
  box->SetActive(false);
}

void UIListItem_GuildQuestContributionReward::Apply(const Ref<MasterGuildQuestReward>& row) {
  UIListItem::Apply(row);
  guildPoint->SetText(ToText(row->GuildPoint));
  fame->SetText(ToText(row->Fame));
  if (background) background->SetActive(idx % 2 == 0);
  std::string span = ToText(row->MinRank);
  // Places 4 to 10 give "4 ~ 10", and a bracket of a single place gives just that number.
  if (row->MinRank < row->MaxRank) span += " ~ " + ToText(row->MaxRank);
  const List<Ref<MasterGuildQuestReward>>& table = MasterTable::Instance().MasterGuildQuestReward;
  // The table's last bracket is shown as open-ended, "11 ~" for one that starts at 11, whatever
  // its MaxRank says.
  const bool last = !table.Empty() && table.Last() == row;
  rankText =
      last ? Format("{0} ~", GetLocalStr("CODE_RANK", false, row->MinRank)) : GetLocalStr("CODE_RANK", false, span);
  rank->SetText(rankText);
}

void UIListItem_GuildQuestContributionReward::UpdateRankInfo(int myRank) {
  const bool mine = data->MinRank <= myRank && myRank <= data->MaxRank;
  // rankText is kept without the colour code, so the mark can be put on and taken off again
  // without piling up.
  rank->SetText(mine ? "[8CD045]" + rankText : rankText);
  box->SetActive(mine);
}

void GuildQuestRewardPopup::Init(const Ref<UserInfo>& player, const Ref<GuildQuestInfo>& record,
                                 const Ref<MasterGuildQuest>& quest) {
  mgq = quest;
  if (quest) {
    title->SetText(quest->GetName());
    rewardAmount->SetText(ToText(quest->RewardMoney));
  }
  const List<Ref<MasterGuildQuestReward>>& table = MasterTable::Instance().MasterGuildQuestReward;
  ContributionRewardList->Apply(table, player, this);
  // The panel takes the whole table, below its heading and above its close button.
  if (!board) board = GetNode()->FindDeep("dialog")->Get<Widget>();
  // Five cells of 40.5 make 202.5, cut to 202, and the panel becomes 464 high.
  board->SetHeight(std::trunc(grid->cellHeight * static_cast<float>(table.Count())) + kBoardAroundTable);
  // The table is shown to everyone; only marking the player's own bracket needs a record and a
  // guild.
  if (!record || !player->GuildInfo) return;
  const List<Ref<GuildQuestContribution>> ranked = GuildQuestShares::Ranked(*player->GuildInfo, *record);
  const int mine = ranked.FindIndex([&](const Ref<GuildQuestContribution>& entry) {
    const Ref<GuildUser> member = player->GuildInfo->GetGuildUser(entry->MemberID);
    return member && member->Owner && member->Owner->objectId == player->objectId;
  });
  // The player has no part in this record, so no bracket is marked. Otherwise the zero-based index
  // becomes a place: index 3 is place 4, which falls in a bracket of 4 to 10.
  if (mine < 0) return;
  for (const auto& row : ContributionRewardList->GetAllItems<UIListItem_GuildQuestContributionReward>()) {
    row->UpdateRankInfo(mine + 1);
  }
}

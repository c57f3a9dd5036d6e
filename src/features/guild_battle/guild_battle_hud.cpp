/*
 * Turns the guild battle room's state into what the widgets over the map show. The list rows take
 * their record through Apply, and the kill and log rows then work from the stored data.
 * GBTopBar::Init must run before kills are shown, because it keeps the user whose guild decides
 * the colours. The contribution viewer compares the points it last showed with the new ones to
 * choose between moving the gauge and playing a step up. The player list hooks itself into the
 * room's map notice and unhooks in OnDestroy.
 */
#include "features/guild_battle/guild_battle_hud.h"

#include "core/local_text.h"
#include "core/server_clock.h"
#include "core/services/app_util.h"
#include "data/client/rooms/room_client.h"
#include "data/master/master_artifact.h"
#include "data/master/master_guild_battle.h"
#include "data/master/master_table.h"
#include "data/player/guild_info.h"
#include "data/player/user_info.h"
#include "features/guild_battle/guild_battle.h"
#include "features/guild_battle/guild_battle_pointer.h"
#include "features/guild_battle/guild_battle_tile.h"
#include "features/guild_battle/guild_battle_viewers.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"
#include "platform/widgets/widget.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"

namespace {

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};
constexpr const char* kRewardType = "ContributionPoint_Win";

// A name without '#' comes back whole, since find then gives npos and substr takes everything;
// "Ann#12" gives "Ann".
std::string BeforeHash(const std::string& name) { return name.substr(0, name.find('#')); }

// Gives an empty id for a missing user or a user without a guild, so callers compare ids with no
// null checks of their own.
std::string GuildOf(const Ref<UserInfo>& user) { return user && user->GuildInfo ? user->GuildInfo->objectId : ""; }

}  // namespace

// --- a kill ---

void UIListItemKillLog::Apply(const Ref<KillLog>& item) {
  UIListItem::Apply(item);
  killer->SetText(BeforeHash(item->Killer));
  dieUser->SetText(BeforeHash(item->DieUser));
  // The names have just changed width, so the layout is redone after both texts are set.
  if (grid) grid->Reposition();
}

// Any index but 1 and 2 falls to red; UpdateUserInfo passes only 1 and 0.
Color UIListItemKillLog::GetKillLogPlayerColor(int teamIndex) {
  return teamIndex == 2   ? GuildBattleTile::GREEN_NAME
         : teamIndex == 1 ? GuildBattleTile::BLUE_NAME
                          : GuildBattleTile::RED_NAME;
}

// Reads data, so it belongs after Apply; GBTopBar::UpdateKillLogs calls it on the rows once the
// list is filled.
void UIListItemKillLog::UpdateUserInfo(const Ref<UserInfo>& user) {
  // A kill by the player's guild is a win for blue; any other, a third guild's too, a loss of blue.
  const bool ours = data && data->KillerGuildId == GuildOf(user);
  killer->SetColor(GetKillLogPlayerColor(ours ? 1 : 0));
  dieUser->SetColor(GetKillLogPlayerColor(ours ? 0 : 1));
}

// --- a line of the log ---

void UIListItemTextLog::Apply(const Ref<TextLog>& item) {
  UIListItem::Apply(item);
  // Sets the colour on each Apply, so a reused row loses its last one. It comes before UpdateText,
  // which may grey the label for the room's news.
  label->SetColor(_userInfo && item->from == _userInfo->objectId ? myColor : kWhite);
  UpdateText();
}

void UIListItemTextLog::UpdateText() {
  if (!data) return;
  const Handle<GuildBattle> screen = mom ? mom : GetNode()->GetInParents<GuildBattle>();
  const Ref<GuildBattleState> battle = screen ? screen->State() : nullptr;
  const Ref<GuildPlayerState> speaker = battle ? battle->players.GetOr(data->from) : nullptr;
  // A writer who is no longer among the room's players gets an empty name here.
  const Shown shown = TextOf(*data, speaker ? speaker->nickname : "");
  // Only a member's words are shown as typed: a reused row does not keep a chat line's plain text for other news.
  label->markup = shown.markup;
  if (data->type == "UserChat" || data->type == "System") {
    label->SetText(shown.text);
    if (shown.grey) label->SetColor(kGrey);
  }
  // Fitting measures the printed text, so it has to follow SetText.
  FitToList();
  if (time) UpdateTime();
}

namespace {

Handle<Widget> ListOf(const Handle<Widget>& row) {
  const Handle<Node> parent = row->GetNode()->Parent();
  return parent ? parent->Get<Widget>() : Handle<Widget>();
}

}  // namespace

// The list stacks its rows by their heights; a long line wraps, and its row grows to hold it.
void UIListItemTextLog::FitToList() {
  const Handle<Widget> row = GetNode()->Get<Widget>();
  if (!row || !label) return;
  // Taken once, before the row has grown; read again later, the height of a wrapped line would
  // become the minimum for every line.
  if (lineHeight <= 0) lineHeight = row->Height();
  if (const Handle<Widget> list = ListOf(row); list && list->Width() > 0) {
    // Measured before either width changes. With a row of 400, a label of 380 and a list of 500,
    // the margins are 20, so the row becomes 500 and the label 480.
    const float margins = row->Width() - label->Width();
    row->SetWidth(list->Width());
    label->SetWidth(std::max(0.0f, list->Width() - margins));
    fittedWidth = list->Width();
  }
  // The height comes after the width, since the width decides where the text wraps. With a
  // lineHeight of 24, a print 46 high gives a row of 48, while one 20 high keeps 24.
  row->SetHeight(std::max(lineHeight, label->PrintedSize().y + 2));
}

void UIListItemTextLog::OnLateFrame() {
  const Handle<Widget> row = GetNode()->Get<Widget>();
  const Handle<Widget> list = row ? ListOf(row) : Handle<Widget>();
  // FitToList records the width it used, so a fitted row does no more work until the list's width
  // differs again.
  if (!data || !list || list->Width() <= 0 || list->Width() == fittedWidth) return;
  FitToList();
  // Rows may have changed height, so the table has to stack them anew.
  if (const Handle<Table> table = list->GetNode()->Get<Table>()) table->RepositionLater();
}

UIListItemTextLog::Shown UIListItemTextLog::TextOf(const TextLog& line, const std::string& speaker) {
  // A member's words are shown as typed: their codes colour nothing.
  if (line.type == "UserChat") return {"[" + speaker + "] : " + line.value, false, false};
  if (line.type != "System") return {"", true, false};
  // The value is a text key, optionally followed by a comma and an argument. For "Key,Artifact:3"
  // the text of "Key" is formatted with the name of the artifact at index 3, and [Nick] is then
  // replaced by the speaker.
  const List<std::string> parts = Text::Split(line.value, ',');
  std::string argument;
  if (parts.Count() >= 2) {
    const List<std::string> kind = Text::Split(parts[1], ':');
    if (kind[0].starts_with("Artifact") && kind.Count() >= 2) {
      // Text that is no number becomes -1, which the index check below turns away, leaving the
      // argument empty.
      const int index = Text::TryParseInt(kind[1]).value_or(-1);
      const auto& artifacts = MasterTable::Instance().MasterGuildBattleArtifact;
      if (artifacts.HasIndex(index)) argument = artifacts[index]->GetName();
    }
  }
  // The room's news may be coloured. The name goes in as it is: a nickname holds no brackets, so it brings no codes.
  return {Text::Replace(Format(ClientUtil::GetLocalStr(parts[0]), argument), "[Nick]", speaker), true,
          line.value != "FeverTimeStart"};
}

// Uses the largest unit that has passed at least once, cut to a whole number: 90 minutes reads as
// 1 hour, 30 hours as 1 day.
std::string UIListItemTextLog::AgeText(int64_t timeStamp, DateTime now) {
  const TimeSpan age = now - DateTime::UnixEpoch().AddMilliseconds(static_cast<double>(timeStamp));
  if (age.TotalDays() >= 1) return Format(ClientUtil::GetLocalStr("DAYS_AGO"), static_cast<int>(age.TotalDays()));
  if (age.TotalHours() >= 1) return Format(ClientUtil::GetLocalStr("HOURS_AGO"), static_cast<int>(age.TotalHours()));
  if (age.TotalMinutes() >= 1) {
    return Format(ClientUtil::GetLocalStr("MINUTES_AGO"), static_cast<int>(age.TotalMinutes()));
  }
  // Ages under a minute end here, and so do negative ones, when the stamp lies ahead of the given
  // time.
  return ClientUtil::GetLocalStr("JUST_NOW");
}

void UIListItemTextLog::UpdateTime() {
  if (time && data) time->SetText(AgeText(data->timeStamp, Util::GetServerTime()));
}

// --- the top bar ---

void GBTopBar::Init(const Ref<UserInfo>& user, const List<Ref<SimpleGuildInfo>>& guilds) {
  SetActive(true);
  // Kept for UpdateKillLogs, which colours its rows by this user's guild.
  userInfo = user;
  int next = 0;
  for (const Ref<SimpleGuildInfo>& guild : guilds) {
    if (guild->GuildUID == GuildOf(user)) {
      // The player's own guild has a fixed viewer; the others fill otherGuildViews in the order
      // given, and guilds beyond the last view are not shown.
      myGuildViewer->Apply(guild);
    } else if (next < otherGuildViews.Count()) {
      otherGuildViews[next]->SetActive(true);
      otherGuildViews[next++]->Apply(guild);
    }
  }
}

void GBTopBar::UpdateBattleScore(int score, const List<int>& scores) {
  myGuildViewer->UpdateBattleScore(score);
  // Each viewer receives the whole list of scores, not an entry picked for it here.
  for (const Handle<GBGuildViewer>& viewer : otherGuildViews) viewer->UpdateBattleScore(scores);
}

void GBTopBar::UpdateTimer(const std::string& text) { timer->SetText(text); }

void GBTopBar::ActivateKillLog(bool shown) { killLogList->SetActive(shown); }

List<Ref<KillLog>> GBTopBar::LatestKills(const List<Ref<KillLog>>& logs) {
  // Sorting and cutting work on a local list, so the order of the caller's log stays as it is.
  List<Ref<KillLog>> latest = logs;
  latest.SortByDescending([](const Ref<KillLog>& log) { return log->timeStamp; });
  // With kills stamped 1 to 7, the sort gives 7 down to 1, the cut keeps 7, 6, 5, 4, 3, and the
  // reversal returns 3 to 7.
  if (latest.Count() > kShownKills) latest.RemoveRange(kShownKills, latest.Count() - kShownKills);
  latest.Reverse();
  return latest;
}

void GBTopBar::UpdateKillLogs(const List<Ref<KillLog>>& logs, const Handle<GuildBattleOuterTilePointer>& pointers) {
  killLogList->Apply(LatestKills(logs));
  // Applying a kill sets only its names, so the colours are given here, after the rows exist. Each
  // row's background is also handed to the pointers as a widget not to overlap.
  for (const Handle<UIListItemKillLog>& row : killLogList->GetAllItems<UIListItemKillLog>()) {
    row->UpdateUserInfo(userInfo);
    if (pointers) pointers->AddNonOverlapWidget(row->bg);
  }
}

// --- an artifact held ---

void UIListItem_GuildBattleArtifact::Apply(const Ref<GuildBattleArtifactInfo>& item) {
  UIListItem::Apply(item);
  // An id the table lacks leaves mData null, so both uses below check it; the count is shown
  // either way.
  mData = FindByID(MasterTable::Instance().MasterGuildBattleArtifact, item->MasterID);
  artifactImg->SetSprite(mData ? mData->Img : "");
  if (tooltipBtn) tooltipBtn->SetDesc(mData ? mData->GetTooltip() : "");
  count->SetText(ToText(item->Count));
}

// --- the contribution ---

Ref<MasterGuildPvPReward> GuildBattleContributionViewer::NextRewardFor(int points) const {
  // Relies on the rows of this type standing in rising order of MinContribution. With steps at
  // 100, 300 and 600, 100 points give the 300 row, as the limit must be above the points, and 700
  // points give the 600 row. With no such row the result is null.
  Ref<MasterGuildPvPReward> passed;
  for (const Ref<MasterGuildPvPReward>& row : curSeasonRewards) {
    if (row->Type != kRewardType) continue;
    if (row->MinContribution > points) return row;
    passed = row;
  }
  return passed;
}

void GuildBattleContributionViewer::SetTitle(int step) {
  LBTitle->SetText(Format(ClientUtil::GetLocalStr("Title_GuildBattle_Personal_Reward"), step));
}

void GuildBattleContributionViewer::UpdateUI(const Ref<GuildPlayerState>& player, bool init, int newPoint) {
  if (init) {
    // Makes both lookups below agree, so the first showing plays no step up and sends no toast.
    oldPoint = newPoint;
    if (tooltipBtn) tooltipBtn->SetDesc(ClientUtil::GetLocalStr("Tooltip_GuildBattle_Personal_Reward"));
    seasonInfo = GuildInfo::GetGuildBattleSeasonInfo();
    // Must be filled before NextRewardFor, which searches this list.
    curSeasonRewards = MasterTable::Instance().MasterGuildPvPReward;
  }
  // Looked up from the points shown last, the other from the new ones; differing IDs mean that a
  // step was passed in between.
  nextRewardInfo = NextRewardFor(oldPoint);
  newNextRewardInfo = NextRewardFor(newPoint);
  if (!nextRewardInfo || !newNextRewardInfo) {
    // Without a step to work towards there is nothing to show.
    SetActive(false);
    return;
  }
  if (!nextRewardInfo->Rewards.Empty()) nextReward->SetBox(nextRewardInfo->Rewards[0]);
  SetTitle(nextRewardInfo->Step - 1);
  LBOnMax->SetText(Format("{0}(MAX)", newPoint));
  if (newNextRewardInfo->ID == nextRewardInfo->ID) {
    const int goal = nextRewardInfo->MinContribution;
    contiributionProgress->SetGauge(newPoint, goal, init);
    // Reaching the goal without the next reward changing happens only at the last step, as
    // NextRewardFor otherwise moves on. The MAX label then replaces the gauge's text, and the
    // title counts that step as done.
    LBOnMax->SetActive(newPoint >= goal);
    if (contiributionProgress->text) contiributionProgress->text->SetActive(newPoint < goal);
    SetTitle(nextRewardInfo->Step - (newPoint < goal ? 1 : 0));
  } else {
    RestartRoutine(PlayStepUpUIAnim(newPoint), "PlayStepUpUIAnim");
  }
  if (newPoint != oldPoint) {
    // The gain is taken before oldPoint is overwritten: going from 250 to 320 announces 70.
    const int gained = newPoint - oldPoint;
    oldPoint = newPoint;
    if (father) {
      father->Send(EPopupMsg::RequireToastMsg,
                   {Format(ClientUtil::GetLocalStr("Toast_GuildBattle_GetContributionPoint"), gained)});
    }
  }
}

Routine GuildBattleContributionViewer::PlayStepUpUIAnim(int newPoint) {
  // Held locally because UpdateUI may replace both fields while this routine waits.
  const Ref<MasterGuildPvPReward> from = nextRewardInfo;
  const Ref<MasterGuildPvPReward> to = newNextRewardInfo;
  // Fills the passed step first, then starts the next from its limit. With limits of 100 and 300
  // and 120 points, the gauge goes to 100 of 100, waits, restarts at 100 of 300 and moves on to
  // 120 of 300.
  contiributionProgress->SetGauge(from->MinContribution, from->MinContribution);
  co_await Seconds(contiributionProgress->fixedTime);
  contiributionProgress->SetGauge(from->MinContribution, to->MinContribution, true);
  contiributionProgress->SetGauge(newPoint, to->MinContribution);
  SetTitle(to->Step - (newPoint < to->MinContribution ? 1 : 0));
}

int GuildBattleContributionViewer::GetCurStep() const {
  if (!nextRewardInfo) return 0;
  // After a step up, nextRewardInfo still holds the step just passed while oldPoint is already the
  // new total: 320 points against step 2 at 300 gives 2.
  return nextRewardInfo->Step - (oldPoint <= nextRewardInfo->MinContribution ? 1 : 0);
}

// --- the room's players ---

void GuildBattleUserListElement::Apply(const GuildPlayerState& player) { userName->SetText(player.nickname); }

void GuildBattleUserListElement::OnLeave() { userName->SetColor(kGrey); }

// The template serves only to be copied; PlayersOnOnAdd switches each copy on.
void GuildBattleUserList::OnCreate() { elementTemplate->SetActive(false); }

namespace {

// The list's hearing of the room's players. The room's notice of its players' map is shared: the one that was there
// before hears on, and is given back the notice when the list goes.
struct PlayersHeard {
  std::function<void(const std::string&, const std::string&, const Ref<Object>&, RoomMapChange)> before;
  // Tested before each use, because this notice can outlive the list when another one wraps it.
  Handle<GuildBattleUserList> list;
  const GuildBattleUserList* owner = nullptr;  // only compared, to find the list's own notice when it goes

  void operator()(const std::string& field, const std::string& key, const Ref<Object>& entry,
                  RoomMapChange change) const {
    // Passed on before any check, so the earlier hearer gets every field's changes, even after the
    // list is gone.
    if (before) before(field, key, entry, change);
    if (!list || field != "players") return;
    const Ref<GuildPlayerState> player = entry.Cast<GuildPlayerState>();
    if (change == RoomMapChange::Added) list->PlayersOnOnAdd(player, key);
    if (change == RoomMapChange::Changed) list->PlayersOnOnChange(player, key);
    if (change == RoomMapChange::Removed) list->PlayersOnOnRemove(player, key);
  }
};

}  // namespace

void GuildBattleUserList::Apply(const Ref<JoinedRoom>& joined) {
  room = joined;
  RoomStateSync& sync = room->Sync();
  // The current notice is copied into the new one before being replaced, which chains the two.
  sync.onMapChange = PlayersHeard{sync.onMapChange, GetNode()->Get<GuildBattleUserList>(), this};
  const Ref<GuildBattleState> battle = room->State<GuildBattleState>();
  // Players already in the state are added directly; the hook brings those who come later.
  for (const auto& [key, player] : battle->players) PlayersOnOnAdd(player, key);
}

void GuildBattleUserList::PlayersOnOnAdd(const Ref<GuildPlayerState>& player, const std::string& key) {
  // The notice hands over the result of a cast, which may be null.
  if (!player) return;
  const Handle<GuildBattleUserListElement> element = Instantiate(elementTemplate, grid);
  element->GetNode()->ResetLocalPose();
  element->SetActive(true);
  element->Apply(*player);
  grid->Reposition();
  // Kept under the player's key so that a later removal finds the row to grey.
  dic.Set(key, element);
}

void GuildBattleUserList::PlayersOnOnRemove(const Ref<GuildPlayerState>& player, const std::string& key) {
  // The row and its entry both stay; a key without a row is passed over.
  if (const Handle<GuildBattleUserListElement> element = dic.GetOr(key)) element->OnLeave();
}

void GuildBattleUserList::OnDestroy() {
  // The list stops hearing the room; a notice set after it keeps the list's part, which hears nothing once it is gone.
  if (room) {
    RoomStateSync& sync = room->Sync();
    // target gives null when the outermost notice is of another type, and the owner check tells
    // this list's notice from another list's. Only its own is taken off.
    if (const PlayersHeard* heard = sync.onMapChange.target<PlayersHeard>(); heard && heard->owner == this) {
      sync.onMapChange = heard->before;
    }
  }
  room = nullptr;
}

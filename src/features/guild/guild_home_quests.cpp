/*
 * Keeps the ranking in two file-level variables, lastRankInfoTime and rankInfos, which outlive any
 * single home. FetchGuildQuestRank fills them from the server, OnQuestChange has
 * UpdateMyGuildQuestRank work the own guild's new progress into the list, and ShowGuildQuestRank
 * hands a filtered list to the ranking screen. InitLastRankInfoTime clears both variables
 * together. The reward and history screens don't use the ranking.
 */
#include <limits>

#include "core/record_copy.h"
#include "core/server_clock.h"
#include "data/master/master_guild.h"
#include "data/player/guild_info.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/guild/guild_home.h"
#include "features/guild/guild_quest_history.h"
#include "features/guild/guild_quest_rank.h"
#include "features/guild/guild_quest_viewer.h"
#include "platform/scene/clock.h"
#include "platform/scene/tween.h"
#include "platform/widgets/controls.h"
#include "ui/framework/screen.h"

// The guild home's quest: the viewer, and the ranking of the guilds in the running quest, which every home of this run
// shares and asks the server for at most once a minute.

namespace {

constexpr double kRankFreshSeconds = 60;
// The lowest double makes the elapsed time huge whatever the clock says. With 0 instead, a first
// request 5 seconds into the clock would pass for a fresh one.
constexpr double kNeverAsked = std::numeric_limits<double>::lowest();

double lastRankInfoTime = kNeverAsked;
// No value means no answer has come yet; an empty list means the server answered with no guilds.
std::optional<List<Ref<GuildQuestRankInfo>>> rankInfos;

// A quest by element is scored by GetMinProgress; other quests, and those without a master row, by
// Progress0.
int64_t ScoreOf(const GuildQuestInfo& record, const MasterGuildQuest* quest) {
  return quest && quest->IsByElement() ? record.GetMinProgress() : record.Progress0;
}

}  // namespace

void GuildHome::InitLastRankInfoTime() {
  // Resetting the time alone would leave the old list on show until the next answer.
  lastRankInfoTime = kNeverAsked;
  rankInfos.reset();
}

void GuildHome::InitQuest() {
  if (!guildQuest) return;
  guildQuest->Init(user, BindWeak([this] {
                     // Clearing the time first lets this fetch through even if the last one was
                     // seconds ago.
                     lastRankInfoTime = kNeverAsked;
                     FetchGuildQuestRank();
                   }));
  questPanel->SetActive(bool(guildQuest->curQuestInfo));
}

void GuildHome::FetchGuildQuestRank() {
  questRankBtn->SetInteractable(false);
  const double now = FrameClock::RealNow();
  // A list asked for at 100 is still used at 160 and asked for again just after that.
  if (now - lastRankInfoTime <= kRankFreshSeconds) return questRankBtn->SetInteractable(true);
  // Stamped before the call, so a second request is held back even while the first is still
  // unanswered.
  lastRankInfoTime = now;
  user->CallCloudFunction("GetGuildQuestRank", {{"GuildID", user->GuildInfo->objectId}},
                          Bind([this](const CloudResult& result) {
                            if (!result.Succeeded()) {
                              // A failed request doesn't count towards the minute, so the next
                              // call may ask at once. The earlier list stays in place.
                              lastRankInfoTime = kNeverAsked;
                              return SendToFather(EPopupMsg::RequireToastMsg, {RefusalText(result)});
                            }
                            List<Ref<GuildQuestRankInfo>> ranked;
                            const Value top = result.reply.GetOr("TopRank");
                            if (top.IsList()) {
                              for (const Value& entry : top.AsList()) {
                                const Ref<GuildQuestRankInfo> info = Util::RecordFrom<GuildQuestRankInfo>(entry);
                                // The rank follows the order of the reply. Count is read before
                                // the entry is added, so the first one gets 1.
                                info->Rank = ranked.Count() + 1;
                                ranked.Add(info);
                              }
                            }
                            rankInfos = ranked;
                            // The list must be stored before this call, which works on rankInfos.
                            // It brings in the own guild's progress as the client knows it, and
                            // needs at least one entry to take the quest's ID from.
                            if (!ranked.Empty()) UpdateMyGuildQuestRank(ranked[0]->QuestID);
                            if (!sceneClosed) questRankBtn->SetInteractable(true);
                          }));
}

// The own guild's progress, as the room tells it, moves it in the ranking without asking the server.
void GuildHome::UpdateMyGuildQuestRank(int questID) {
  if (!rankInfos || !user->GuildInfo) return;
  const Ref<GuildInfo>& guild = user->GuildInfo;
  const Ref<GuildQuestInfo> record =
      guild->Quests.Find([&](const Ref<GuildQuestInfo>& kept) { return kept->QuestID == questID; });
  if (!record) return;
  const Ref<MasterGuildQuest> quest = record->GetMasterData();
  List<Ref<GuildQuestRankInfo>>& ranking = *rankInfos;
  Ref<GuildQuestRankInfo> entry = ranking.Find([&](const Ref<GuildQuestRankInfo>& kept) {
    return kept->QuestID == questID && kept->GuildID == guild->objectId;
  });
  if (!entry) {
    if (ranking.Empty()) return;  // nothing to measure against
    // A guild not yet listed enters only by beating the lowest score. With 500, 300 and 200
    // listed, a score of 200 stays out, while 250 is added and ends up third, pushing 200 to
    // fourth.
    int64_t lowest = std::numeric_limits<int64_t>::max();
    for (const Ref<GuildQuestRankInfo>& kept : ranking) lowest = std::min(lowest, ScoreOf(*kept, quest.Get()));
    if (ScoreOf(*record, quest.Get()) <= lowest) return;
    entry = New<GuildQuestRankInfo>();
    entry->Guild = guild;
    entry->GuildID = guild->objectId;
    entry->QuestID = questID;  // with no place yet, it goes before those it draws level with
    ranking.Add(entry);
  }
  entry->Progress0 = record->Progress0;
  entry->Progress1 = record->Progress1;
  entry->Progress2 = record->Progress2;
  // On equal scores the earlier rank wins, so a guild that draws level stays behind the one
  // already there: moving from third place up to the leader's 500 makes it second.
  ranking.Sort([&](const Ref<GuildQuestRankInfo>& a, const Ref<GuildQuestRankInfo>& b) {
    const int64_t left = ScoreOf(*a, quest.Get());
    const int64_t right = ScoreOf(*b, quest.Get());
    return left != right ? left > right : a->Rank < b->Rank;
  });
  // The new ranks also serve as the tie-break of the next sort, so they are rewritten each time.
  for (int i = 0; i < ranking.Count(); ++i) ranking[i]->Rank = i + 1;
}

void GuildHome::ShowGuildQuestRank() {
  // Without an answer from the server the screen opens with an empty list. Guilds that have not
  // scored are left out, and the ranks of the others are not renumbered.
  List<Ref<GuildQuestRankInfo>> shown;
  if (rankInfos) {
    shown = rankInfos->Where([](const Ref<GuildQuestRankInfo>& entry) {
      const Ref<MasterGuildQuest> quest = entry->GetMasterData();
      return ScoreOf(*entry, quest.Get()) > 0;
    });
  }
  ClientUtil::LoadScene<GuildQuestRank>(
      "GuildQuestRank", [player = user, shown](auto screen) { screen->Init(player, shown); }, this);
}

void GuildHome::OnQuestChange(const Ref<GuildQuestInfoChange>& change) {
  if (guildQuest) guildQuest->OnChangeInfo(change);
  // Only the quest's ID is taken from the change; the progress itself is read from the guild's own
  // record.
  if (rankInfos) UpdateMyGuildQuestRank(change->QuestID);
}

void GuildHome::ShowGuildQuestHistory() {
  ClientUtil::LoadScene<GuildQuestHistory>(
      "GuildQuestHistory", [player = user](auto screen) { screen->Init(player); }, this);
  for (const Handle<Node>& shown : {chatBox, bottom}) {
    if (shown) Tween::Alpha(shown, 0, 0.2f);
  }
}

// A second tap while the pop-up loads is not a second pop-up.
void GuildHome::ShowGuildQuestReward() {
  if (questRewardIsOpening) return;
  questRewardIsOpening = true;
  ClientUtil::LoadScene<GuildQuestRewardPopup>(
      "GuildQuestRewardPopup", BindWeak([this](Handle<GuildQuestRewardPopup> popup) {
        questRewardIsOpening = false;
        // The running quest is looked up when the pop-up has loaded, not at the tap. The pop-up
        // gets a null quest if none is running, and a null record if the guild has none for that
        // quest.
        const Ref<MasterGuildQuest> quest = GuildQuestRules::Running(Util::GetServerTime());
        const Ref<GuildQuestInfo> record = quest && user->GuildInfo
                                               ? user->GuildInfo->Quests.Find([&](const Ref<GuildQuestInfo>& kept) {
                                                   return kept->QuestID == quest->ID;
                                                 })
                                               : nullptr;
        popup->Init(user, record, quest);
      }),
      this);
}

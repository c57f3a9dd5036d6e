/*
 * Fills one ranking screen in either of two ways, by fame or by guild-battle score. Both start
 * from the same cleared state with the waiting mark on, ask GuildMenu for the guilds, and fill the
 * list when the reply comes. Replies can arrive after the screen has closed, so the callbacks look
 * at sceneClosed before touching a widget. The honour way first needs a season to show, and may
 * correct its title and end date once the guilds are known.
 */
#include "features/guild/guild_rank_menu.h"

#include "data/player/guild_battle_records.h"
#include "data/player/user_info.h"
#include "features/guild/guild_menu.h"
#include "features/guild/guild_row.h"
#include "ui/framework/screen.h"

namespace {

// The pre-season has a fixed title, so `indicated` matters only for a regular season.
std::string SeasonTitle(bool preSeason, int indicated) {
  return preSeason ? ClientUtil::GetLocalStr("Title_GuildBattle_PreSeason")
                   : Format(ClientUtil::GetLocalStr("Form_GuildBattle_SeasonTitle"), indicated);
}

}  // namespace

void GuildRankMenu::OnCreate() {
  ScenePopupController::OnCreate();
  if (myGuildRank) myGuildRank->SetActive(false);
}

void GuildRankMenu::Init(const Ref<UserInfo>& user, RankType kind) {
  // Everything that belongs to one kind alone is hidden here, and InitHonor turns its own parts
  // back on. The fame ranking thus never shows a season, an end date or a reward button.
  waiting->SetActive(true);
  if (rankList->empty) rankList->empty->SetActive(false);
  season->SetActive(false);
  endDate->SetActive(false);
  rewardBtn->SetActive(false);
  // Shared by both fetches: a failure only takes the waiting mark away and leaves the list as it
  // stands.
  const auto failed = BindWeak([this] {
    if (!sceneClosed) waiting->SetActive(false);
  });
  if (kind == RankType::Fame) return InitFame(user, failed);
  InitHonor(user, failed);
}

void GuildRankMenu::InitFame(const Ref<UserInfo>& user, const Callback& failed) {
  title->SetText(ClientUtil::GetLocalStr("LABEL_RANK_FAME"));
  GuildMenu::FetchRankFame(user, BindWeak([this, user](const List<Ref<GuildInfo>>& guilds) {
                             if (sceneClosed) return;
                             waiting->SetActive(false);
                             rankList->Apply(guilds, user, this);
                             GuildMenu::NumberRows(rankList, user,
                                                   [](const GuildInfo& guild) { return guild.GetTotalFame(); });
                             // Rows can carry both numbers, so the one this ranking is not sorted
                             // by is hidden; ShowHonorRanks does the reverse.
                             for (const Handle<UIListItemGuild>& row : rankList->GetAllItems<UIListItemGuild>()) {
                               if (row->totalFame) row->totalFame->SetActive(true);
                               if (row->battleScore) row->battleScore->SetActive(false);
                             }
                           }),
                           failed);
}

void GuildRankMenu::InitHonor(const Ref<UserInfo>& user, const Callback& failed) {
  title->SetText(ClientUtil::GetLocalStr("LABEL_RANK_HONOR"));
  Ref<GuildBattleSeasonInfo> current = GuildInfo::GetGuildBattleSeasonInfo();
  if (!current) current = GuildInfo::GetLastEndGuildBattleSeasonInfo();
  if (!current) {  // no season has been: nothing will come
    waiting->SetActive(false);
    if (rankList->empty) rankList->empty->SetActive(true);
    return;
  }
  season->SetActive(true);
  endDate->SetActive(true);
  rewardBtn->SetActive(true);
  season->SetText(SeasonTitle(current->isPreSeason, current->IndicatedSeason));
  endDate->SetText(
      Format(ClientUtil::GetLocalStr("Form_GuildBattle_SeasonEnd"), current->SeasonEndDate.ToString("yyyy.MM.dd")));
  // Set only once a season is found. Until then, and in the fame ranking, ShowRewardPopup does
  // nothing.
  showRewardPopup = [this] {
    ClientUtil::ScreenRequest request =
        ClientUtil::ScreenRequest::For<ScenePopupController>("GuildBattleRewardPopup", {}, Handle<GuildRankMenu>(this));
    request.fill = [](Handle<ScenePopupController> popup) {
      // The popup is known here only by its base type, so its Init is reached by name, and a
      // screen without one is logged.
      if (!popup->GetNode()->CallByName("Init", {1, -1})) Log::Error("The screen GuildBattleRewardPopup takes no Init");
    };
    ClientUtil::OpenScreen(std::move(request));
  };
  // The callback holds `current` itself, so the season it passes by reference still exists when
  // the reply comes.
  GuildMenu::FetchRankHonor(user, BindWeak([this, user, current](const List<Ref<GuildInfo>>& guilds) {
                              if (!sceneClosed) ShowHonorRanks(guilds, user, *current);
                            }),
                            failed);
}

void GuildRankMenu::ShowHonorRanks(const List<Ref<GuildInfo>>& guilds, const Ref<UserInfo>& user,
                                   const GuildBattleSeasonInfo& current) {
  waiting->SetActive(false);
  rankList->Apply(guilds, user, this);
  // The server ranks the season before while the running one has no scores yet.
  if (guilds.Any([&](const Ref<GuildInfo>& guild) { return guild->Season != current.Season; })) {
    // One guild with another season number is enough to switch the heading: with IndicatedSeason
    // 5, a regular season's title then says 4 and the date is the end of the season before.
    season->SetText(SeasonTitle(current.isPreSeason, current.IndicatedSeason - 1));
    endDate->SetText(Format(ClientUtil::GetLocalStr("Form_GuildBattle_SeasonEnd"),
                            current.PrevSeasonEndDate.ToString("yyyy.MM.dd")));
  }
  GuildMenu::NumberRows(rankList, user, [](const GuildInfo& guild) { return int64_t{guild.BattleScore}; });
  const List<Handle<UIListItemGuild>> rows = rankList->GetAllItems<UIListItemGuild>();
  // The ranks are taken from the rows as listed, so ranks[i] belongs to rows[i]. RankNumbers
  // compares neighbours only, which means equal scores must stand together.
  const List<int> ranks =
      RankNumbers(rows.Select([](const Handle<UIListItemGuild>& row) { return int64_t{row->data->BattleScore}; }));
  for (int i = 0; i < rows.Count(); ++i) {
    if (rows[i]->totalFame) rows[i]->totalFame->SetActive(false);
    if (rows[i]->battleScore) rows[i]->battleScore->SetActive(true);
    // The father hears of a rank only when the player's own guild is among the rows.
    if (user->GuildInfo && rows[i]->data->objectId == user->GuildInfo->objectId) {
      SendToFather(EPopupMsg::GuildRankHonorChanged, {rows[i]->data->objectId, ranks[i]});
    }
  }
}

void GuildRankMenu::ShowRewardPopup() {
  if (showRewardPopup) showRewardPopup();
}

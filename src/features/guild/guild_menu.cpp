/*
 * Shows the guild finder: the terms for founding a guild, the recommended guilds, two rankings and
 * a search by name. The recommended guilds and the rankings live in static caches stamped with the
 * time of their last good fetch, and the server is asked again only when a stamp is too old. In
 * these caches the player's own guild is replaced by the live copy from the player's state, so its
 * numbers match the other screens. Init must store the player before the tabs and fetches are
 * used.
 */
#include "features/guild/guild_menu.h"

#include "core/record_copy.h"
#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "features/guild/create_guild_popup.h"
#include "features/guild/guild_rejoin.h"
#include "features/guild/guild_row.h"
#include "platform/scene/clock.h"
#include "ui/framework/screen.h"

namespace {

// The lists are kept by the wall clock: a frame that stood still while the device slept counts in full.
double Now() { return FrameClock::RealNow(); }

// Empty entries are dropped here, so the code that searches, sorts and draws the lists can use
// each guild without a check.
List<Ref<GuildInfo>> GuildsOf(const Dict& reply) {
  const auto wrapper = New<GuildMenu::GuildWrapper>();
  Util::CopySameNameValues(reply, wrapper);
  return wrapper->guilds.Where([](const Ref<GuildInfo>& guild) { return guild != nullptr; });
}

// The player's own guild in a list stands for itself as the player's state has it now.
bool PutOwnGuild(List<Ref<GuildInfo>>& guilds, const Ref<UserInfo>& user) {
  if (!user->HasGuild()) return false;
  const int index =
      guilds.FindIndex([&](const Ref<GuildInfo>& guild) { return guild->objectId == user->GuildInfo->objectId; });
  // A guild that is not in the list is not added. The result tells the caller whether anything was
  // replaced, and so whether to sort again.
  if (index < 0) return false;
  guilds[index] = user->GuildInfo;
  return true;
}

// Ends in one of three ways: a fresh cache is shown at once, a good reply replaces the cache, and
// a failed one falls back on the old list. The failure callback runs only when there is no old
// list to show.
void FetchRanking(const std::string& function, List<Ref<GuildInfo>>& cache, double& fetched,
                  void (*recalc)(const Ref<UserInfo>&), const Ref<UserInfo>& user, GuildMenu::RankingShown success,
                  Callback failure) {
  // A list fetched at second 1000 is still used at 1300 and asked for again after that. The
  // starting stamp is the lowest double, so the first call goes to the server.
  if (Now() <= fetched + GuildMenu::kRankingKept) {
    recalc(user);
    return success(cache);
  }
  // The cache and its stamp are held by reference, which works because both are static members and
  // outlive the request. The reply therefore fills them even if the screen that asked has closed.
  user->CallCloudFunction(function, {}, [&cache, &fetched, recalc, user, success, failure](const CloudResult& result) {
    if (!result.Succeeded()) {
      if (cache.Empty()) {
        if (failure) failure();
        return;
      }
      // The stamp is left as it was, so the next call tries the server again.
      recalc(user);
      return success(cache);
    }
    cache = GuildsOf(result.reply);
    fetched = Now();
    // Before the list is shown, so that the player's guild appears with its current numbers and in
    // its place.
    recalc(user);
    success(cache);
  });
}

}  // namespace

void GuildMenu::Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) {
  GameModMenu::Init(player, record, locked);
  Init(player);
}

void GuildMenu::Init(const Ref<UserInfo>& player) {
  user = player;
  UpdateGuildInfo();
  SelectTab_Recommend();
  GetRecommendGuildList();
}

DateTime GuildMenu::RejoinTime() const { return GuildRejoin::Time(*user); }

void GuildMenu::UpdateGuildInfo() {
  const Ref<ConstValue> rules = MasterTable::Const();
  // Red marks a term the player falls short of. With level 10 required, a player of level 9 sees
  // it in red and one of level 10 in green.
  const auto colour = [](bool short_) { return std::string(short_ ? "FF0000" : "00EE00"); };
  createGuildDesc->SetText(ClientUtil::GetLocalStr(
      "CODE_CREATE_GUILD_DESC", false, rules->CreateGuildReqLv, rules->CreateGuildGold,
      colour(user->Level < rules->CreateGuildReqLv), colour(user->Gold < rules->CreateGuildGold)));
  // Gold is not part of this test: a player short of it can still press the button, and
  // CreateGuild deals with the cost.
  createBtn->SetInteractable(user->Level >= rules->CreateGuildReqLv && Util::GetServerTime() > RejoinTime());
  // The rejoin time may have moved with the player's state, so the countdown starts over from the
  // present one.
  RestartRoutine(UpdateTimer(), "UpdateTimer");
  // For a player with a guild the founding part goes away and the list takes its space. The anchor
  // is set to a fixed value, so repeated updates do not shift it further.
  if (!user->HasGuild()) return;
  createGuildRoot->SetActive(false);
  guildListRoot->anchors.top.absolute = 0;
  guildListRoot->SetActive(false);
  guildListRoot->SetActive(true);
}

Routine GuildMenu::UpdateTimer() {
  return GuildRejoin::Countdown(timer, RejoinTime(), BindWeak([this] {
                                  // Waiting out the rejoin time is the countdown's part; the level
                                  // is read again here, as it may have risen meanwhile.
                                  createBtn->SetInteractable(user->Level >= MasterTable::Const()->CreateGuildReqLv);
                                }));
}

void GuildMenu::SelectTab(int idx) {
  curIdx = idx;
  for (int i = 0; i < tabPage.Count(); ++i) {
    // The "on" button belongs to a tab that is not chosen, the "off" button to the chosen one.
    if (i < tabButtonOn.Count()) tabButtonOn[i]->SetActive(i != idx);
    if (i < tabButtonOff.Count()) tabButtonOff[i]->SetActive(i == idx);
    tabPage[i]->SetActive(i == idx);
  }
  // The founding part belongs to the first tab alone, and only for a player without a guild.
  // Before Init there is no player to ask about.
  if (user) createGuildRoot->SetActive(idx == 0 && !user->HasGuild());
}

void GuildMenu::SelectTab_Recommend() {
  SelectTab(0);
  searchInput->SetText("", false);
  recommendRoot->SetActive(true);
  searchRoot->SetActive(false);
}

void GuildMenu::SelectTab_RankFame() {
  SelectTab(1);
  ShowRankFame();
}

void GuildMenu::SelectTab_RankHonor() {
  SelectTab(2);
  ShowRankHonor();
}

// The rows alone: a redraw for a request sent or a guild gone leaves a fetch on its way waiting.
void GuildMenu::ShowRecommended() {
  guildList->Apply(recommendGuilds, user, this);
  for (const Handle<UIListItemGuild>& row : guildList->GetAllItems<UIListItemGuild>()) row->UpdateUserInfo(user);
}

void GuildMenu::GetRecommendGuildList() {
  // Recommendations are kept for 60 seconds: fetched at second 100, they are shown again without a
  // request up to 160.
  if (Now() <= lastRecommendGuildList + kRecommendedKept) {
    waiting->SetActive(false);
    return ShowRecommended();
  }
  waiting->SetActive(true);
  // Hides the sign for an empty list while the answer is still on its way.
  if (guildList->empty) guildList->empty->SetActive(false);
  user->CallCloudFunction("FetchRecommendedGuildList", {}, Bind([this](const CloudResult& result) {
                            // The scene may have closed meanwhile. The reply is still stored for
                            // the next visit; only the scene's own nodes are left alone.
                            if (!sceneClosed) waiting->SetActive(false);
                            // The old list and its stamp stay, so the next call asks again.
                            if (!result.Succeeded()) return;
                            recommendGuilds = GuildsOf(result.reply);
                            PutOwnGuild(recommendGuilds, user);
                            lastRecommendGuildList = Now();
                            if (!sceneClosed) ShowRecommended();
                          }));
}

void GuildMenu::NumberRows(const Handle<UIList>& list, const Ref<UserInfo>& user,
                           const std::function<int64_t(const GuildInfo&)>& key) {
  const List<Handle<UIListItemGuild>> rows = list->GetAllItems<UIListItemGuild>();
  // Ranks are worked out from the rows in the order they are shown, so the list must have been
  // filled first, and rank i belongs to row i.
  const List<int> ranks = RankNumbers(rows.Select([&](const Handle<UIListItemGuild>& row) { return key(*row->data); }));
  for (int i = 0; i < rows.Count(); ++i) {
    rows[i]->UpdateUserInfo(user);
    if (rows[i]->rank) rows[i]->rank->SetText(ToText(ranks[i]));
  }
}

void GuildMenu::ShowRanking(const Handle<UIList>& list, const List<Ref<GuildInfo>>& guilds,
                            const std::function<int64_t(const GuildInfo&)>& key) {
  list->Apply(guilds, user, this);
  NumberRows(list, user, key);
}

void GuildMenu::ShowRankFame() {
  // Must come before the fetch: with a fresh cache the success callback runs inside that call, and
  // switching the sign on afterwards would leave it on.
  rankFameWaiting->SetActive(true);
  if (rankFameList->empty) rankFameList->empty->SetActive(false);
  FetchRankFame(user, BindWeak([this](const List<Ref<GuildInfo>>& guilds) {
                  // The screen object can still be there after its scene has closed, so the weak
                  // binding alone is not enough.
                  if (sceneClosed) return;
                  rankFameWaiting->SetActive(false);
                  ShowRanking(rankFameList, guilds, [](const GuildInfo& guild) { return guild.GetTotalFame(); });
                }),
                BindWeak([this] {
                  if (!sceneClosed) rankFameWaiting->SetActive(false);
                }));
}

// Works as the fame tab does, with the guild's battle score as the key for the rank numbers.
void GuildMenu::ShowRankHonor() {
  rankHonorWaiting->SetActive(true);
  if (rankHonorList->empty) rankHonorList->empty->SetActive(false);
  FetchRankHonor(user, BindWeak([this](const List<Ref<GuildInfo>>& guilds) {
                   if (sceneClosed) return;
                   rankHonorWaiting->SetActive(false);
                   ShowRanking(rankHonorList, guilds,
                               [](const GuildInfo& guild) { return int64_t{guild.BattleScore}; });
                 }),
                 BindWeak([this] {
                   if (!sceneClosed) rankHonorWaiting->SetActive(false);
                 }));
}

void GuildMenu::FetchRankFame(const Ref<UserInfo>& user, RankingShown success, Callback failure) {
  FetchRanking("GetTopGuildRankFame", rankFameInfos, lastGetRankFame, &ReCalcRankFame, user, std::move(success),
               std::move(failure));
}

void GuildMenu::FetchRankHonor(const Ref<UserInfo>& user, RankingShown success, Callback failure) {
  FetchRanking("GetTopGuildRankHonor", rankHonorInfos, lastGetRankHonor, &ReCalcRankHonor, user, std::move(success),
               std::move(failure));
}

void GuildMenu::ReCalcRankFame(const Ref<UserInfo>& user) {
  // Sorted again only when the player's guild was replaced, as its live fame may call for another
  // place. Otherwise the list keeps the server's order.
  if (PutOwnGuild(rankFameInfos, user)) rankFameInfos.SortByDescending(&GuildInfo::GetTotalFame);
}

void GuildMenu::ReCalcRankHonor(const Ref<UserInfo>& user) {
  if (PutOwnGuild(rankHonorInfos, user))
    rankHonorInfos.SortByDescending([](const Ref<GuildInfo>& guild) { return guild->BattleScore; });
}

void GuildMenu::InitCache() {
  recommendGuilds.Clear();
  rankFameInfos.Clear();
  rankHonorInfos.Clear();
  // The stamps go back together with the lists; otherwise an emptied list would count as fresh
  // until its time ran out, and nothing would be fetched.
  lastRecommendGuildList = lastGetRankFame = lastGetRankHonor = std::numeric_limits<double>::lowest();
}

void GuildMenu::SearchGuildByName() {
  const std::string text = Text::Trim(searchInput->GetText());
  // An empty search brings the recommended guilds back and forgets the last text, so the same name
  // can be searched again afterwards.
  if (text.empty()) {
    recommendRoot->SetActive(true);
    searchRoot->SetActive(false);
    lastSearch.clear();
    return;
  }
  // The text is noted before the request goes out, so sending the same name twice, even while the
  // first answer is awaited, asks the server once.
  if (text == lastSearch) return;
  lastSearch = text;
  searchWaiting->SetActive(true);
  recommendRoot->SetActive(false);
  searchRoot->SetActive(false);
  user->CallCloudFunction("SearchGuildsByName", {{"Search", text}}, Bind([this](const CloudResult& result) {
                            searchWaiting->SetActive(false);
                            if (!result.Succeeded()) {
                              SendToFather(EPopupMsg::RequireToastMsg,
                                           {ClientUtil::GetLocalStr("FAIL_FETCH_GUILD_LIST")});
                              // Forgotten so that the same name can be tried again after a
                              // failure.
                              lastSearch.clear();
                              return;
                            }
                            // Search results are not cached, and the player's own guild is shown
                            // here as the server sent it.
                            searchList->Apply(GuildsOf(result.reply), user, this);
                            for (const Handle<UIListItemGuild>& row : searchList->GetAllItems<UIListItemGuild>())
                              row->UpdateUserInfo(user);
                            searchRoot->SetActive(true);
                          }));
}

void GuildMenu::CreateGuild() {
  // The cost is checked before the pop-up is loaded; if OnUsing says no, nothing opens.
  if (!user->OnUsing("Gold", MasterTable::Const()->CreateGuildGold, {.listener = Ref<Object>(this)})) return;
  ClientUtil::LoadScene<CreateGuildPopup>(
      "CreateGuildPopup", [player = user](auto popup) { popup->Init(player); }, this);
}

void GuildMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  GameModMenu::OnMessage(sender, msg, param);
  switch (msg) {
    case EPopupMsg::UserInfoUpdated: UpdateGuildInfo(); break;
    case EPopupMsg::GoToGuildHome: GameModMenu::Close(); break;
    case EPopupMsg::RequestedJoinGuild:
      // Redraws from the caches without asking the server. The fame ranking first takes in the
      // player's guild as it is now, so that its rows and rank numbers agree.
      ShowRecommended();
      ReCalcRankFame(user);
      ShowRanking(rankFameList, rankFameInfos, [](const GuildInfo& guild) { return guild.GetTotalFame(); });
      break;
    case EPopupMsg::GuildNotFound: {
      const std::string gone = param.GetOr(0).ToString();
      // Removed from the static cache itself, so the guild does not come back on a second visit
      // while the list is still fresh.
      recommendGuilds.RemoveAll([&](const Ref<GuildInfo>& guild) { return guild->objectId == gone; });
      ShowRecommended();
      break;
    }
    default: break;
  }
}

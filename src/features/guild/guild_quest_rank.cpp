/*
 * Fills the list of ranked guilds and scales their bars to the best score among them. Init hands
 * the entries to the list first and then goes over the rows, as the scale is known only once the
 * whole ranking has been read. Order and place numbers are taken from the entries as they come;
 * nothing is sorted here. A tapped row passes itself to the screen, which opens that guild's
 * pop-up.
 */
#include "features/guild/guild_quest_rank.h"

#include "data/master/master_guild.h"
#include "data/player/user_info.h"
#include "features/guild/guild_quest_viewer.h"
#include "features/guild/guild_row.h"
#include "features/guild/join_guild_popup.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/screen.h"

namespace {

constexpr Color kBehind{0.66f, 0.66f, 0.66f, 1};

}  // namespace

void UIListItemGuildQuestRank::Apply(const Ref<GuildQuestRankInfo>& entry) {
  UIListItem::Apply(entry);
  if (entry->Guild) guildViewer->Apply(entry->Guild);
  if (guildViewer->rank) guildViewer->rank->SetText(ToText(entry->Rank));
}

void UIListItemGuildQuestRank::UpdateProgress(int64_t gaugeMax) {
  const Ref<MasterGuildQuest> quest = data->GetMasterData();
  const auto share = [&](int64_t value) {
    // Divided as doubles, since whole numbers would give 0 for each guild below the maximum: 50 of
    // 200 is 0.25.
    return gaugeMax > 0 ? static_cast<float>(static_cast<double>(value) / static_cast<double>(gaugeMax)) : 0.0f;
  };
  const bool byElement = quest && quest->IsByElement();
  // A row built without element bars falls through to the single bar, even for a quest by element.
  if (byElement && !progressBarByElement.Empty()) {
    progressBar->SetActive(false);
    const int weakest = data->GetMinProgressIndex();
    for (int i = 0; i < progressBarByElement.Count(); ++i) {
      progressBarByElement[i]->SetActive(true);
      progressBarByElement[i]->SetValue(share(data->GetProgress(i)), false);
      if (const Handle<BasicSprite> fill = progressBarByElement[i]->foreground) fill->SetAlpha(i == weakest ? 1 : 0.5f);
      if (i < progressByElement.Count()) {
        progressByElement[i]->SetText(Format("{0:#,##0}", data->GetProgress(i)));
        progressByElement[i]->SetColor(i == weakest ? Color{1, 1, 1, 1} : kBehind);
      }
    }
    return;
  }
  for (const Handle<ProgressBar>& bar : progressBarByElement) bar->SetActive(false);
  progressBar->SetActive(true);
  // The single bar then stands for the weakest element, as the score does: progress of 90, 40 and
  // 70 shows 40.
  const int64_t value = byElement ? data->GetMinProgress() : data->Progress0;
  progress->SetText(Format("{0:#,##0}", value));
  progressBar->SetValue(share(value), false);
}

void UIListItemGuildQuestRank::OnChosen() {
  if (const Handle<GuildQuestRank> screen = listener.As<GuildQuestRank>()) screen->ShowGuildInfoPopup(this);
}

void GuildQuestRank::Init(const Ref<UserInfo>& player, const List<Ref<GuildQuestRankInfo>>& ranking) {
  user = player;
  guildList->Apply(ranking, user, this);
  if (ranking.Empty()) return;
  int64_t gaugeMax = 0;
  for (const Ref<GuildQuestRankInfo>& entry : ranking) {
    const Ref<MasterGuildQuest> quest = entry->GetMasterData();
    // The maximum is taken over scores, so for a quest by element it is the best of the guilds'
    // weakest elements. An entry whose quest is not in the master table does not raise it; if that
    // holds for them all, it stays 0 and the bars are empty.
    if (quest) gaugeMax = std::max(gaugeMax, GuildQuestRules::Score(*quest, *entry));
  }
  const std::string mine = user->HasGuild() ? user->GuildInfo->objectId : "";
  for (const Handle<UIListItemGuildQuestRank>& row : guildList->GetAllItems<UIListItemGuildQuestRank>()) {
    row->UpdateProgress(gaugeMax);
    const bool own = !mine.empty() && row->GetData()->GuildID == mine;
    if (row->guildViewer->backgroundMyGuild) row->guildViewer->backgroundMyGuild->SetActive(own);
    if (row->guildViewer->background) row->guildViewer->background->SetActive(!own);
  }
}

void GuildQuestRank::ShowGuildInfoPopup(const Handle<UIListItemGuildQuestRank>& row) {
  const Ref<UserInfo> player = AppServices::CurrentUser();
  const Ref<GuildQuestRankInfo> entry = row->GetData();
  // The player's own guild is opened from the player's own record, which works even if the ranking
  // entry came without its guild.
  const Ref<GuildInfo> guild =
      player->HasGuild() && player->GuildInfo->objectId == entry->GuildID ? player->GuildInfo : entry->Guild;
  if (!guild) return;
  ClientUtil::LoadScene<JoinGuildPopup>(
      "JoinGuildPopup", [player, guild](auto popup) { popup->Init(player, guild); }, this);
}

void GuildQuestRank::Close() {
  // Read before the base class closes the screen, so that the message goes out for a screen that
  // was open and a repeated Close sends nothing.
  const bool wasOpen = !sceneClosed;
  const Ref<GuildQuestRank> keepAlive = this;  // the unloaded scene lets go of the screen
  ScenePopupController::Close();
  if (wasOpen) Send(EPopupMsg::GuildQuestSubMenuClosed);
}

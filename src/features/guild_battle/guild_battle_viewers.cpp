#include "features/guild_battle/guild_battle_viewers.h"

#include "data/player/guild_battle_records.h"
#include "data/player/user_info.h"
#include "features/guild/guild_mark_viewer.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/widgets/ranks/rank_widgets.h"

void GBRankBar::Apply(int rank) {
  if (rankNumber) rankNumber->Apply(rank);
  if (rank < 1 || rank > rankColors.Count()) return;
  for (const Handle<Sprite>& sprite : rankSprites) {
    if (sprite) sprite->SetColor(rankColors[rank - 1]);
  }
}

void GBGuildViewer::Apply(const Ref<SimpleGuildInfo>& guild) {
  data = guild;
  guildID = guild->GuildUID;
  UpdateUI(guild->GuildName, guild->GuildMark, guild->GuildIdx);
}

void GBGuildViewer::Apply(const Ref<UserInfo>& user, const Ref<GuildBattleGuildInfo>& guild, int rank) {
  const bool mine = user && user->GuildInfo && user->GuildInfo->objectId == guild->objectId;
  if (myGuildFrame) myGuildFrame->SetActive(mine);
  if (rankBar) rankBar->Apply(rank);
  guildID = guild->objectId;
  UpdateUI(guild->Name, guild->Mark, mine ? 1 : 0);
}

void GBGuildViewer::UpdateUI(const std::string& name, int64_t mark, int teamIndex) {
  if (guildName) guildName->SetText(name);
  if (guildMark) guildMark->Apply(mark);
  if (background) background->SetColor(teamIndex == 2 ? greenTeam : teamIndex == 1 ? blueTeam : redTeam);
}

void GBGuildViewer::UpdateBattleScore(int score) {
  if (battleScore) battleScore->SetText(ToText(score));
}

void GBGuildViewer::UpdateBattleScore(const List<int>& scores) {
  // A viewer left hidden, as a third guild's slot in a battle of two, shows nothing; one whose bar is only out of
  // sight for a while (during the map's flight, over a battle) keeps its score up to date for when the bar returns.
  if (!data || !GetNode()->IsActive() || !battleScore) return;
  battleScore->SetText(scores.HasIndex(data->GuildIdx) ? ToText(scores[data->GuildIdx]) : std::string("0"));
}

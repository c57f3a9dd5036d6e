/*
 * Writes a guild into whichever widgets a row's template has, and numbers rows by rank. Apply
 * fills in the guild itself, while UpdateUserInfo adds what depends on the player who looks: the
 * own-guild background and a waiting request. Fame and money go through ShowNumber, which
 * remembers the last value in the row so that a later Apply can show the change.
 */
#include "features/guild/guild_row.h"

#include "data/master/master_guild.h"
#include "data/player/user_info.h"
#include "features/guild/guild_mark_viewer.h"
#include "features/guild/join_guild_popup.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/screen.h"

void UIListItemGuild::OnCreate() {
  // The templates serve only as originals to copy, so they stay hidden and ShowNumber activates
  // each copy.
  for (const Handle<Label>& label :
       {guildMoneyUpTemplate, guildMoneyDownTemplate, totalFameUpTemplate, totalFameDownTemplate}) {
    if (label) label->SetActive(false);
  }
}

void UIListItemGuild::ApplyBase(const Ref<GuildInfoBase>& guild) {
  const std::string level = ClientUtil::GetLocalStr("CODE_LV", false, guild->Level);
  if (guildName) guildName->SetText(guild->Name);
  if (guildLevel) guildLevel->SetText(level);
  if (battleScore) battleScore->SetText(ToText(guild->BattleScore));
  if (guildNameWithLevel) guildNameWithLevel->SetText(level + "  " + guild->Name);
  if (guildMark) guildMark->Apply(guild->Mark);
}

// A change floats up from the label for two seconds; a rolling number rolls to the new value, a plain label jumps.
void UIListItemGuild::ShowNumber(const Handle<Label>& label, int target, int& shown, const Handle<Label>& up,
                                 const Handle<Label>& down) {
  // The lowest int marks a number not shown yet, so the first value brings no floating change.
  const bool first = shown == std::numeric_limits<int>::min();
  if (!first && target != shown && up) {
    const Handle<Label> original = target > shown ? up : down;
    if (original) {
      // Rising and falling copies alike are placed under the parent of the `up` template.
      const Handle<Node> copy = Instantiate(original->GetNode(), up->GetNode()->Parent());
      copy->SetActive(true);
      // Widened before subtracting, since two ints far apart could overflow. From 500 to 350 gives
      // "-150"; only a rise needs its sign added.
      const int64_t difference = int64_t{target} - shown;
      copy->Get<Label>()->SetText(difference > 0 ? "+" + ToText(difference) : ToText(difference));
      DestroyAfter(copy, 2);
    }
  }
  if (const Handle<Count> count = label->GetNode()->Get<Count>()) {
    if (target != shown) {
      count->SetStandardNumericFormat("#,##0");
      count->SetTargetValue(target, first);
    }
  } else {
    label->SetText(Format("{0:#,##0}", target));
  }
  // `shown` refers to the row's own field, so the next call compares with this value.
  shown = target;
}

void UIListItemGuild::Apply(const Ref<GuildInfo>& guild) {
  UIListItem::Apply(guild);
  if (!guild) return;
  ApplyBase(guild);
  if (totalFame) ShowNumber(totalFame, guild->GetTotalFame(), oldTotalFame, totalFameUpTemplate, totalFameDownTemplate);
  if (guildMoney) ShowNumber(guildMoney, guild->Money, oldGuildMoney, guildMoneyUpTemplate, guildMoneyDownTemplate);
  const Ref<MasterGuild> level = guild->GetMasterData();
  if (memberCount) memberCount->SetText(Format("{0}/{1}", guild->GetMembers().Count(), level ? level->MaxMember : 0));
  if (hello) hello->SetText(guild->Hello);
  const Ref<GuildUser> master = guild->GetGuildMaster();
  const std::string name = master ? master->Owner->GetFullname("33BBFF") : "-";
  if (masterName) masterName->SetText(name);
  if (masterNameWithTitle) masterNameWithTitle->SetText(ClientUtil::GetLocalStr("GUILD_ROLE_MASTER") + " : " + name);
  if (joinType) joinType->SetText(ClientUtil::GetLocalStr(guild->ReviewJoin ? "LABEL_REVIEW_JOIN" : "LABEL_FREE_JOIN"));
  // Without master data, or with no experience needed, the gauge is shown full, which also avoids
  // dividing by zero. Otherwise 50 of 200 gives 0.25; the cast keeps the division from being a
  // whole-number one.
  const int needed = level ? level->Exp : 0;
  if (exp) exp->SetText(Format("{0}/{1}", guild->Exp, needed));
  if (expGauge) expGauge->SetValue(needed > 0 ? static_cast<float>(guild->Exp) / needed : 1.0f);
}

void UIListItemGuild::UpdateUserInfo(const Ref<UserInfo>& player) {
  user = player;
  const bool own = data && player->HasGuild() && player->GuildInfo->objectId == data->objectId;
  if (background) background->SetActive(!own);
  if (backgroundMyGuild) backgroundMyGuild->SetActive(own);
  if (!requestedJoin) return;
  // A player's GuildInfo can be set while HasGuild is false. If it names this guild and the guild
  // reviews its joiners, the row shows it as a request still waiting.
  const bool requested = data && !player->HasGuild() && player->GuildInfo &&
                         player->GuildInfo->objectId == data->objectId && data->ReviewJoin;
  requestedJoin->SetActive(requested);
  // The request mark takes the place of the join type. Apply writes that label again, so this has
  // to run after it.
  if (requested && joinType) joinType->SetText("");
}

void UIListItemGuild::ShowJoinGuildPopup() {
  const Handle<ScenePopupController> screen = GetNode()->GetInParents<ScenePopupController>();
  ClientUtil::LoadScene<JoinGuildPopup>(
      "JoinGuildPopup", [player = user, guild = data](auto popup) { popup->Init(player, guild); }, screen);
}

List<int> RankNumbers(const List<int64_t>& keys) {
  List<int> ranks;
  // A key is compared only with the one before it, so the keys must come sorted: 90, 70, 90 would
  // give 1, 2, 3.
  for (int i = 0; i < keys.Count(); ++i) ranks.Add(i > 0 && keys[i] == keys[i - 1] ? ranks[i - 1] : i + 1);
  return ranks;
}

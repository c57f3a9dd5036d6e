/*
 * Turns a finished guild battle's record into the result view and the score board of a guild's
 * players. GuildBattleResult::Init works out the player's guild id once and passes it to three
 * steps, which fill the guilds with the win or place banner, the MVP figures, and the rewards.
 * Place, result word, guild money and reward step come from GuildBattleRewards, so this code only
 * chooses which widgets show them. The score board has two entry points, one for a stored record
 * and one for a room state; both drop guests and meet in a third overload that colours, sorts and
 * lists.
 */
#include "features/guild_battle/guild_battle_result.h"

#include "battle/model/card_info.h"
#include "battle/view/widgets/win_lose.h"
#include "core/rooms/room_states.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_guild_battle.h"
#include "data/master/master_table.h"
#include "data/player/guild_battle_rewards.h"
#include "data/player/user_base.h"
#include "data/player/user_info.h"
#include "features/guild/guild_mark_viewer.h"
#include "features/guild_battle/guild_battle_viewers.h"
#include "platform/widgets/label.h"
#include "ui/framework/characters/character_manager.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"

namespace {

// Without a user or a guild the id is an empty string, which the two-guild banner checks for
// before it can call a win.
std::string OwnGuildId(const Ref<UserInfo>& user) {
  return user && user->GuildInfo ? user->GuildInfo->objectId : std::string();
}

// Box i shows reward i; boxes beyond the rewards are hidden.
void ShowBoxes(const List<Handle<ItemBox>>& boxes, const List<Ref<GeneralReward>>& shown) {
  // The loop runs over the boxes, so rewards beyond the last box are not shown: with 4 boxes and 2
  // rewards, boxes 0 and 1 are on and 2 and 3 off; with 3 boxes and 5 rewards, the last two are
  // left out. A null reward hides its box too.
  for (int i = 0; i < boxes.Count(); ++i) {
    if (!boxes[i]) continue;
    const bool has = shown.HasIndex(i) && shown[i];
    boxes[i]->SetActive(has);
    if (has) boxes[i]->SetBox(shown[i]);
  }
}

}  // namespace

// mvp must not be null, but its UserData may be: then the name is blank and no figure is made,
// while the title and rewards still show.
void GuildBattleMVPViewer::Init(const Ref<MvpInfo>& mvp, bool stopAnim, const std::string& sortingLayerName) {
  const Ref<CardInfo> card = mvp->UserData ? mvp->UserData->RepresentCard : nullptr;
  const Ref<MasterCard> master = card ? card->GetMasterCard() : nullptr;
  // Init may run again on the same viewer, so the former figure goes first; otherwise two would
  // stand under imgRoot. Clearing the handle keeps it from naming the destroyed figure when the
  // new MVP has no card.
  if (charAni) Destroy(charAni->GetNode());
  charAni = {};
  if (master) {
    charAni = CharacterManager::Instance()->CreateCharacter(master->Img);
    if (charAni) {
      charAni->GetNode()->SetName(master->Img);
      charAni->GetNode()->SetParent(imgRoot, Keep::LocalPose);
      charAni->SimpleShadowOn({75, 30, 0});
      charAni->GetNode()->SetLayerWithChildren(GetNode()->Layer());
      charAni->GetNode()->ResetLocalPose();
      // Set after the pose reset, so that the card's own scale is the one that stays.
      charAni->GetNode()->SetLocalScale(master->ImageScale);
      charAni->PlayIdle("stand");
      // Pausing comes after PlayIdle, so a stopped figure is held in its "stand" animation.
      if (stopAnim) charAni->PauseAnimation();
      charAni->SetSort(0, sortingLayerName);
    }
  }
  nickname->SetText(mvp->UserData ? mvp->UserData->Nickname : std::string());
  mvpTitle->SetText(ClientUtil::GetLocalStr("LABEL_MVP_" + mvp->Key));
  if (mvpValue) mvpValue->SetText(ClientUtil::GetLocalStr("LABEL_MVP_" + mvp->Key + "_Value", false, mvp->FieldData));
  // One Key drives all the lookups: Key "X" gives the title LABEL_MVP_X, the value text
  // LABEL_MVP_X_Value and the reward row MVP_X. No row means that all the boxes are hidden.
  const Ref<MasterGuildPvPReward> row = GuildBattleRewards::RowOfType("MVP_" + mvp->Key);
  ShowBoxes(rewards, row ? row->Rewards : List<Ref<GeneralReward>>());
  SetActive(true);
}

void GuildBattleResult::Init(const Ref<UserInfo>& user, const Ref<GuildBattleMatchRecord>& record, bool stopAnim,
                             const std::string& sortingLayerName) {
  const std::string ownId = OwnGuildId(user);
  ShowGuilds(user, *record, ownId);
  // Switched on before ShowMvps, which turns it off once it has an MVP to show; the reverse order
  // would cover a filled list with the empty notice.
  if (mvpEmpty) mvpEmpty->SetActive(true);
  if (battleRewardRuleTooltip) {
    battleRewardRuleTooltip->TOOLTIP_STRING = ClientUtil::GetLocalStr(
        "GuildBattle_Reward_Rule_Tooltip", false, MasterTable::Const()->GBMinTotalContributionPoint);
  }
  ShowMvps(*record, ownId, stopAnim, sortingLayerName);
  ShowRewards(user, *record, ownId);
}

// Chooses between two layouts by the number of guilds in the record: up to two get a win, draw or
// lose banner and an own/opponent pair, three or more get a place and a ranked row of viewers.
void GuildBattleResult::ShowGuilds(const Ref<UserInfo>& user, const GuildBattleMatchRecord& record,
                                   const std::string& ownId) {
  const int count = record.GuildInfos.Count();
  if (guild3Root) guild3Root->SetActive(count > 2);
  if (guild2Root) guild2Root->SetActive(count < 3);
  const Ref<GuildBattleResultPacket>& result = record.BattleResult;
  const List<Ref<GBTileScore>> scores = result ? result->GBTileScores : List<Ref<GBTileScore>>();
  const auto scoreOf = [&](const std::string& guildId) {
    const Ref<GBTileScore> entry = scores.Find([&](const Ref<GBTileScore>& score) { return score->Key == guildId; });
    // A guild with no score entry, or a record with no result, counts as 0.
    return entry ? entry->Value : 0;
  };

  if (count < 3) {
    const bool won = !ownId.empty() && record.WinnerGuild == ownId;
    winLose->Init(won);
    if (!won && winLose->lose) {
      // A draw is either no winner at all or a winner text that holds the own id among other text.
      // With own id "a1", the winner "a1" is a win, "a1,b2" is a draw and "b2" is a loss.
      const bool drawn = record.WinnerGuild.empty() || Text::Contains(record.WinnerGuild, ownId);
      if (const Handle<Label> banner = winLose->lose->Get<Label>()) banner->SetTextKey(drawn ? "DRAW" : "LOSE");
    }
    for (const Ref<GuildBattleGuildInfo>& entry : record.GuildInfos) {
      const bool mine = entry->objectId == ownId;
      const auto guild = New<SimpleGuildInfo>();
      guild->GuildUID = entry->objectId;
      guild->GuildName = entry->Name;
      guild->GuildMark = entry->Mark;
      guild->GuildLevel = entry->Level;
      guild->GuildIdx = mine ? 1 : 0;
      guild->BattleScore = entry->BattleScore;
      const Handle<GBGuildViewer>& viewer = mine ? myGuildViewer : opponentGuildViewer;
      // Without a battle result the guild viewers stay as they were, although the banner above has
      // already been set.
      if (!viewer || !result) continue;
      viewer->Apply(guild);
      viewer->UpdateBattleScore(scoreOf(entry->objectId));
    }
    return;
  }

  winLose->Init(GuildBattleRewards::PlaceOf(scores, ownId));
  // All are hidden first, so a viewer left without a guild this time doesn't keep showing an
  // earlier one.
  for (const Handle<GBGuildViewer>& viewer : guildViewers) viewer->SetActive(false);
  const List<GuildBattleRewards::Placed> placed = GuildBattleRewards::Places(scores);
  // The viewer follows the position in the list, while the place shown is the entry's own. A score
  // whose guild isn't in the record leaves its viewer hidden, and later guilds don't move up.
  for (int i = 0; i < placed.Count() && i < guildViewers.Count(); ++i) {
    const Ref<GuildBattleGuildInfo> entry = record.GuildInfos.Find(
        [&](const Ref<GuildBattleGuildInfo>& guild) { return guild->objectId == placed[i].score->Key; });
    if (!entry) continue;
    guildViewers[i]->SetActive(true);
    guildViewers[i]->Apply(user, entry, placed[i].place);
    guildViewers[i]->UpdateBattleScore(placed[i].score->Value);
  }
}

void GuildBattleResult::ShowMvps(const GuildBattleMatchRecord& record, const std::string& ownId, bool stopAnim,
                                 const std::string& sortingLayerName) {
  const Ref<GuildMvpInfo> own = record.BattleResult
                                    ? record.BattleResult->MvpDatas.Find([&](const Ref<GuildMvpInfo>& entry) {
                                        return entry && entry->GuildID == ownId;
                                      })
                                    : nullptr;
  for (int i = 0; i < mvpViewers.Count(); ++i) {
    const Ref<MvpInfo> mvp = own ? own->MvpList.GetOr(i) : nullptr;
    // A missing MVP and one with an empty PlayerId are treated alike: the viewer is hidden and
    // doesn't count as filling the list.
    if (mvp && !mvp->PlayerId.empty()) {
      mvpViewers[i]->Init(mvp, stopAnim, sortingLayerName);
      if (mvpEmpty) mvpEmpty->SetActive(false);
    } else {
      mvpViewers[i]->SetActive(false);
    }
  }
}

void GuildBattleResult::ShowRewards(const Ref<UserInfo>& user, const GuildBattleMatchRecord& record,
                                    const std::string& ownId) {
  // Stands in for a missing result, so the lookups below run on empty lists and need no separate
  // branch.
  const GuildBattleResultPacket empty;
  const GuildBattleResultPacket& result = record.BattleResult ? *record.BattleResult : empty;
  const std::string myId = user ? user->objectId : std::string();
  const Ref<GuildPlayerState> me =
      result.PlayerStates.Find([&](const Ref<GuildPlayerState>& player) { return player && player->objectId == myId; });
  const std::string word = GuildBattleRewards::ResultWord(record.WinnerGuild, ownId);
  // The boxes depend on the player's own contribution, while the guild money below uses the whole
  // guild's total. A player who isn't in the result is looked up with 0 points.
  const Ref<MasterGuildPvPReward> step = GuildBattleRewards::ContributionStep(word, me ? me->ContributionPoint : 0);
  if (guildReward) {
    guildReward->SetBox("GuildMoney",
                        GuildBattleRewards::GuildMoney(word, GuildBattleRewards::TotalContribution(result, ownId)), -1);
  }
  ShowBoxes(rewards, step ? step->Rewards : List<Ref<GeneralReward>>());
  // No step reached means no boxes, so the empty notice takes their place.
  if (rewardEmpty) rewardEmpty->SetActive(!step);
}

void UIListItem_PlayerState::Apply(const Ref<GuildPlayerState>& player) {
  UIListItem::Apply(player);
  // Shades every other row, starting with the first: idx 0, 2, 4 and so on.
  if (background) background->SetActive(idx % 2 == 0);
  level->SetText(ToText(player->level));
  nickname->SetText(player->nickname);
  contributionPoint->SetText(ToText(player->ContributionPoint));
  actionCount->SetText(ToText(player->UsedActionCount));
  tileClearCount->SetText(ToText(player->TileClearCount));
  artifactCount->SetText(ToText(player->TakeArtifactCount));
  pvpInfo->SetText(Format("{0}/{1}", player->PvPCount, player->PvPWin));
}

void GuildBattleScoreBoard::Apply(const std::string& guildId, const Ref<GuildBattleMatchRecord>& record, bool myTeam) {
  const Ref<GuildBattleGuildInfo> guild =
      record->GuildInfos.Find([&](const Ref<GuildBattleGuildInfo>& entry) { return entry->objectId == guildId; });
  // An id that isn't in the record leaves the board as it was.
  if (!guild) return;
  const List<Ref<GuildPlayerState>> players =
      record->BattleResult ? record->BattleResult->PlayerStates.Where([&](const Ref<GuildPlayerState>& player) {
        return player && player->guildId == guildId && !player->IsGuest;
      })
                           : List<Ref<GuildPlayerState>>();
  Apply(guild, players, myTeam);
}

// Takes the players straight from the room state, without filtering by guild, and always uses the
// own team's colours.
void GuildBattleScoreBoard::Apply(const Ref<GuildInfoBase>& guild, const Ref<GuildBattleState>& state) {
  List<Ref<GuildPlayerState>> players;
  for (const auto& [id, player] : state->players) {
    if (player && !player->IsGuest) players.Add(player);
  }
  Apply(guild, players, true);
}

void GuildBattleScoreBoard::Apply(const Ref<GuildInfoBase>& guild, const List<Ref<GuildPlayerState>>& players,
                                  bool myTeam) {
  SetColor(GetTeamColor(myTeam, false), boardWidgets);
  SetColor(GetTeamColor(myTeam, true), textWidgets);
  guildMark->Apply(guild->Mark);
  guildName->SetText(ClientUtil::GetLocalStr("CODE_LV", false, guild->Level) + "  " + guild->Name);
  List<Ref<GuildPlayerState>> ordered = players;
  // Sorts a copy, since the list passed in is const; the highest contribution comes first.
  ordered.SortByDescending([](const Ref<GuildPlayerState>& player) { return player->ContributionPoint; });
  playerStateUIList->Apply(ordered, nullptr, this);
}

Color GuildBattleScoreBoard::GetTeamColor(bool myTeam, bool isTextColor) const {
  if (isTextColor) return myTeam ? textBlue : textRed;
  return myTeam ? boardBlue : boardRed;
}

void GuildBattleScoreBoard::SetColor(Color color, const List<Handle<Widget>>& widgets) {
  for (const Handle<Widget>& widget : widgets) {
    if (!widget) continue;
    // The team colour brings its own alpha, so each widget's alpha is saved and put back; only the
    // hue changes and translucent parts stay translucent.
    const float alpha = widget->GetAlpha();
    widget->SetColor(color);
    widget->SetAlpha(alpha);
  }
}

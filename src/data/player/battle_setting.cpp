/*
 * Works out a deck's total stats by having GameMaster build the battle user that a fight would
 * start with, then copying the sums out of it. The total comes either from a deck with its player
 * and options, or from a battle seed that already holds all of these. CalcTotalUserStat wraps both
 * ways and stores the result in the preset. The remaining methods serve the preset itself: its
 * shown name, a blank one to start from, and a hash of its contents for telling whether it
 * changed.
 */
#include "battle/engine/game_master.h"
#include "battle/engine/guild_battle_artifact.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_seed.h"
#include "data/player/player_support.h"

namespace {

// Overwrites each field of the total, so nothing from an earlier calculation remains. Attack and
// recovery are summed over the cards, while health is the battle user's own maximum.
void FillFromBattleUser(TotalUserStat& total, const BattleUser& user) {
  total.totalCost = user.TotalCost;
  total.cost = user.CurCost;
  total.preApplySkills = user.userSkills;
  total.atk = ToInt32(user.cardinfos.Sum(&CardInfoInBattle::AtkOrigin));
  total.rcv = ToInt32(user.cardinfos.Sum(&CardInfoInBattle::RcvOrigin));
  total.hth = user.maxHP;
}

}  // namespace

void TotalUserStat::Apply(const Ref<BattleSetting>& deck, const Ref<UserInfo>& user, const DeckStatOptions& options) {
  user->ClearCachedCardInfo();
  // The owned cards take on this deck's transcendence skills only while the total is worked out.
  // A deck that is being built has free places, -1.
  const List<Ref<CardInfo>> cards = deck->CardList.Distinct()
                                        .Select([&](int id) { return user->GetCardInfo(id); })
                                        .Where([](const Ref<CardInfo>& card) { return bool(card); });
  // Read before the next loop replaces the skills. Entry i belongs to cards[i], and the last loop
  // of this method relies on that pairing to put them back.
  const List<int> ownSkills = cards.Select(&CardInfo::GetCurTrSkillIdx);
  for (const Ref<CardInfo>& card : cards) card->UpdateBasicInfo(deck->GetCardTrSkillIdx(card->ID));

  // The guild skills count up to the levels that the player's guild has learnt, as the battles' seeds give them.
  const auto state = New<BattleSnapShot>();
  state->ComfortRatio = user->ComfortLevel;
  state->User = GameMaster::CreateBattleUser(
      user, deck, options.extraCards.Select([](const Ref<CardInfo>& card) { return Ref<CardInfoBase>(card); }), 1.0,
      options.useRunes, false, options.useTeamBonus, options.useOverCostRatio,
      user->HasGuild() ? user->GuildInfo->SkillLevels : List<int>(), options.useAllGuildSkills, 0, {});
  // Has to come between building the user and reading its stats, or the artifacts would be missing
  // from the total.
  if (options.guildBattleArtifacts) GuildBattleArtifact::EquipBeforeBattle(state, *options.guildBattleArtifacts);
  FillFromBattleUser(*this, *state->User);

  for (int i = 0; i < cards.Count(); ++i) cards[i]->UpdateBasicInfo(ownSkills[i]);
}

void TotalUserStat::Apply(const Ref<BattleSeed>& seed) {
  seed->userInfo->ClearCachedCardInfo();
  const Ref<BattleSnapShot> state = seed->battleInfo;
  // Taken from the snapshot's present user before that user is replaced below, so a seed set to
  // fight without runes keeps that setting. With no user yet, runes count.
  const bool useRunes = !state->User || state->User->UseRune;
  // By the seed's own team bonus, as its battle is built: a duel's may have none.
  state->User =
      GameMaster::CreateBattleUser(seed->userInfo, seed->battleSetting, seed->AdditionalCards, 1.0, useRunes, false,
                                   seed->UseTeamBonus, seed->UseOverCostRatio, std::nullopt, seed->UseAllGuildSkills,
                                   seed->IncreaseCardStatRatio, seed->BannedCardList.value_or(List<int>()).Distinct());
  GuildBattleArtifact::EquipBeforeBattle(state, seed->GuildBattleArtifacts);
  FillFromBattleUser(*this, *state->User);
}

// Besides passing the skills on, raises the cost allowance by each player skill of the "MaxCost"
// kind: an allowance of 100 and a parameter of 5 give 105. The amount is added to the current
// value, so a second call with the same skills adds it again.
void TotalUserStat::ApplyPreApplySkills(const List<Ref<PreApplySkill>>& skills) {
  UserInfo::ApplyPreApplySkills(skills);
  for (const Ref<PreApplySkill>& skill : skills) {
    if (skill->UserSkill && skill->Magic == "MaxCost") totalCost += ToInt32(skill->GetParam1());
  }
}

int BattleSetting::GetCardTrSkillIdx(int cardID) const { return NumberUnder(CardTrSkillIdxList, cardID); }

void BattleSetting::CalcTotalUserStat(const Ref<UserInfo>& user, const DeckStatOptions& options) {
  const auto total = New<TotalUserStat>();
  total->Apply(this, user, options);
  // Replaced only once the new total is complete; whoever still holds the former object keeps its
  // old numbers.
  totalUserStat = total;
}

void BattleSetting::CalcTotalUserStat(const Ref<BattleSeed>& seed) {
  const auto total = New<TotalUserStat>();
  total->Apply(seed);
  totalUserStat = total;
}

std::string BattleSetting::GetDeckName(const std::string& name) {
  return name.empty() ? GetLocalStr("DECK_PRESET") : name;
}

std::string BattleSetting::GetDeckName() const { return GetDeckName(CardDeckName); }

// True when even one of the first two equipment slots is free.
bool BattleSetting::IsEmptyStaffOrBook() const {
  return EquippedItems.GetOr(0).empty() || EquippedItems.GetOr(1).empty();
}

Ref<BattleSetting> BattleSetting::NewEmpty(int masterySlots) {
  const auto deck = New<BattleSetting>();
  deck->CardList = List<int>::Filled(DECK_SLOT_COUNT, kEmptySlot);
  deck->Mastery = List<int>::Filled(masterySlots, 0);
  deck->RuneSetting = List<std::string>::Filled(kRuneSlots);
  // Set to -1 here, whereas a plainly constructed preset has 0. Equipment and guild skills need no
  // line, as their member defaults are already the free values.
  deck->MythCard = kEmptySlot;
  deck->UISkinID = kDefaultUISkin;
  return deck;
}

std::string BattleSetting::Fingerprint() const {
  const auto join = [](const auto& items) {
    return Text::Join(items.Select([](const auto& item) { return ToText(item); }), ",");
  };
  // Commas part the items and bars part the fields, so that cards 1,23 and 12,3 give different
  // texts. The cached totalUserStat is left out because it is derived and not a choice of the
  // player.
  std::string text = Format("{0}|{1}|{2}|{3}|{4}|{5}|{6}|{7}|{8}|", join(CardList), MythCard, CardBackID, UISkinID,
                            CardDeckName, join(RuneSetting), join(EquippedItems), join(GuildSkills), join(Mastery));
  for (const auto& [card, slot] : CardTrSkillIdxList) text += Format("{0}:{1},", card, Util::ConvertToInt(slot));
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  // The bytes are read as unsigned because a negative char, as in a deck name outside ASCII, would
  // be sign-extended and flip the upper bits of the hash. The product wraps at 64 bits, as the
  // algorithm expects.
  for (const unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  return Format("{0:x16}", static_cast<int64_t>(hash));
}

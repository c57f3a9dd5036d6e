/*
 * Keeps the player's side of a battle: the cards and how to find them quickly, hit points, buffs,
 * artifacts, and the ratios set up before the first turn. Cards are looked up through a hash index
 * that is only a hint; each hit is checked against the list, and a miss walks the list and
 * rebuilds the index. Flags remember whether cards may be destroyed, hold skills or have attacked,
 * so that frequent questions can skip a walk. They hold only if such changes go through the
 * methods here, which a checking mode verifies by walking after all. Mastery levels must be
 * applied before pre-applied skills, because they reset values that the skills raise.
 */
#include "battle/model/battle_user.h"

#include "base/errors.h"
#include "base/format.h"
#include "battle/engine/game_master.h"
#include "battle/engine/guild_battle_artifact.h"
#include "battle/model/battle_model.h"
#include "battle/model/warm_lines.h"
#include "battle/rules/artifacts/event_artifacts.h"
#include "battle/rules/cards/card_vocabulary.h"
#include "battle/rules/monsters/monster_info.h"
#include "core/util.h"
#include "data/master/master_artifact.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"

namespace {

// FindCard returns a reference, so a miss needs an empty one that outlives the call.
const Ref<CardInfoInBattle> kNoCard;  // made before the program starts: finding a card asks no guard

// A pre-applied skill that changes the player's side once. `amount` is the sum of its two parameters.
using UserStatChange = void (*)(BattleUser& user, const PreApplySkill& skill, double amount);

template <double BattleUser::* stat>
void Raise(BattleUser& user, const PreApplySkill&, double amount) {
  user.*stat += amount;
}

template <double BattleUser::* stat, double BattleUser::* source>
void RaiseByShareOf(BattleUser& user, const PreApplySkill&, double amount) {
  // The source is read at this moment, so the order of the skills matters. With AtkRatio at 0.2 an
  // amount of 0.5 adds 0.1 to MaxHPRatio, and a later rise of AtkRatio adds nothing more.
  user.*stat += amount * (user.*source);
}

template <int BattleUser::* points>
void GrantPoints(BattleUser& user, const PreApplySkill& skill, double) {
  // Points use the first parameter alone and ignore the summed amount.
  user.*points += ToInt32(skill.GetParam1());
}

void RaiseCombination(BattleUser& user, const PreApplySkill& skill, double amount) {
  // ExtraParam names the combination, whose entry must already exist; ApplyMasteryLevel makes the
  // entries.
  user.BaseMultiplier[static_cast<int>(Util::StringToEnum<CardCombinationType>(skill.ExtraParam))] += amount;
}

void RaiseMaxCost(BattleUser& user, const PreApplySkill&, double amount) { user.TotalCost += ToInt32(amount); }

// Maps a skill's Magic to its one-time change. A name listed here is applied at once and never
// becomes a buff, and PreBattleUserMagics reports the same names.
const Map<std::string, UserStatChange>& UserStatChanges() {
  static const Map<std::string, UserStatChange> kChanges = {
      {"IncreaseMaxHPRatio", Raise<&BattleUser::MaxHPRatio>},
      {"IncreaseAtkRatio", Raise<&BattleUser::AtkRatio>},
      {"IncreaseRcvRatio", Raise<&BattleUser::RcvRatio>},
      {"IncreaseMaxHPRatioByAtkRatio", RaiseByShareOf<&BattleUser::MaxHPRatio, &BattleUser::AtkRatio>},
      {"IncreaseMaxHPRatioByRcvRatio", RaiseByShareOf<&BattleUser::MaxHPRatio, &BattleUser::RcvRatio>},
      {"IncreaseAtkRatioByHPRatio", RaiseByShareOf<&BattleUser::AtkRatio, &BattleUser::MaxHPRatio>},
      {"IncreaseAtkRatioByRcvRatio", RaiseByShareOf<&BattleUser::AtkRatio, &BattleUser::RcvRatio>},
      {"IncreaseRcvRatioByHPRatio", RaiseByShareOf<&BattleUser::RcvRatio, &BattleUser::MaxHPRatio>},
      {"IncreaseRcvRatioByAtkRatio", RaiseByShareOf<&BattleUser::RcvRatio, &BattleUser::AtkRatio>},
      {"IncreaseTrickPoint", Raise<&BattleUser::TrickPoint>},
      {"ExtraBaseMasteryPoint", GrantPoints<&BattleUser::ExtraBaseMasteryPoint>},
      {"ExtraMasteryPoint", GrantPoints<&BattleUser::ExtraMasteryPoint>},
      {"CombinationMultiplier", RaiseCombination},
      {"MaxCost", RaiseMaxCost},
  };
  return kChanges;
}

// Healing pays off the curses: a death curse ends once it is paid, a cursed immortality only loses its sting.
void PayOffCurses(List<Ref<UserBuff>>& buffs, double heal) {
  // Each curse is paid with the whole heal; it is not shared out among them. A death curse of 50
  // healed by 30 stays with 20, and a second heal of 30 removes it. A cursed immortality stops at
  // 0 and stays, and Damage still honours it because it looks for the buff, not its value.
  for (const auto& buff : buffs) {
    if (buff->buffType == BuffType::CursedImmortal) buff->value = std::max(0.0, buff->value - heal);
    if (buff->buffType == BuffType::DeathCurse) buff->value -= heal;
  }
  buffs.RemoveAll([](const Ref<UserBuff>& buff) { return buff->buffType == BuffType::DeathCurse && buff->value <= 0; });
}

Ref<GuildBattleArtifactExtension> MakeExtension(const Dict& settings) {
  // Type names the class to create; each other entry is written to the field of its name.
  auto extension = CreateByName<GuildBattleArtifactExtension>(settings["Type"].AsText());
  for (const auto& [name, value] : settings) {
    if (name != "Type") SetField(*extension, name, value);
  }
  return extension;
}

}  // namespace

// Looks the id up by linear probing. The result may be out of date, since the list can change
// after the index was built, so callers must check the card at that place. Null means that the
// index is not built or does not hold the id.
const BattleUser::IndexEntry* BattleUser::IndexedPlace(int cardID) const {
  if (cardIndex_.empty()) return nullptr;
  const size_t mask = cardIndex_.size() - 1;
  // Ids are mostly consecutive, which the multiplier spreads over the table.
  for (size_t at = (static_cast<uint32_t>(cardID) * 0x9E3779B1u) & mask;; at = (at + 1) & mask) {
    const IndexEntry& entry = cardIndex_[at];
    // A free slot ends the search. One can always be reached, because IndexCards leaves at least
    // half of the table free.
    if (entry.place < 0) return nullptr;
    if (entry.cardID == cardID) return &entry;
  }
}

// A replay asks for some eighty cards an action: a hit makes no call, and only the walk after a miss holds registers.
const Ref<CardInfoInBattle>& BattleUser::FindCard(int cardID) const {
  const auto& cards = cardinfos.Items();
  if (const IndexEntry* entry = IndexedPlace(cardID)) {
    const size_t place = entry->place;
    // Guards against an old index: if the card at place 2 was removed, the one at place 5 is now
    // at 4, the id no longer matches, and the walk takes over.
    if (place < cards.size() && cards[place] && cards[place]->ID == cardID) return cards[place];
  }
  return FindCardByWalk(cardID);
}

const Ref<CardInfoInBattle>& BattleUser::FindCardIn(const BattleUser& clone, int cardID) const {
  // A clone's index is built at its first question: this player's, which is built already, spares it.
  const auto& cards = clone.cardinfos.Items();
  if (const IndexEntry* entry = IndexedPlace(cardID)) {
    const size_t place = entry->place;
    // The clone usually holds its cards at the same places. Where it does not, the test fails and
    // the clone is asked itself.
    if (place < cards.size() && cards[place] && cards[place]->ID == cardID) return cards[place];
  }
  return clone.FindCard(cardID);
}

// Finding a card here means that the index was missing or wrong, so it is rebuilt. An unknown id
// leaves it alone, or each question about an empty slot would rebuild it for nothing. The
// reference points into the card list; take a copy before changing that list.
const Ref<CardInfoInBattle>& BattleUser::FindCardByWalk(int cardID) const {
  for (const Ref<CardInfoInBattle>& card : cardinfos.Items()) {
    if (card->ID != cardID) continue;
    IndexCards();
    return card;
  }
  return kNoCard;
}

void BattleUser::WarmCards(const List<int>& ids) const {
  const auto& cards = cardinfos.Items();
  for (const int id : ids) {
    if (id == EMPTY_ID) continue;
    // A card that moved since the index was built is only not asked for: the move finds it as ever.
    const IndexEntry* entry = IndexedPlace(id);
    if (entry && static_cast<size_t>(entry->place) < cards.size()) {
      WarmLines::AskFor(static_cast<const CardInfoInBattle*>(cards[entry->place].Target()));
    }
  }
}

// The new card may arrive with skills, destroyed or with attacks already counted, so whatever was
// remembered about the cards is widened or dropped.
void BattleUser::AddCard(const Ref<CardInfoInBattle>& card) {
  cardinfos.Add(card);
  if (card && !card->skills->Empty()) skillsInEffect_ = true;
  if (card && card->Destroyed) cardsDestroyed_ = true;
  statsAtRest_ = false;
  // Makes the next ResetAttackCounts walk all cards instead of trusting the list of attackers.
  attackersKnown_ = false;
  SkillIndex::Changed();
}

// Skills in effect must be given through here; otherwise MayHoldSkillsInEffect could still answer
// false.
void BattleUser::GiveSkillInEffect(CardInfoInBattle& card, const Ref<Skill>& skill) {
  card.AddSkillInEffect(skill);
  skillsInEffect_ = true;
  statsAtRest_ = false;
}

void BattleUser::CountAttack(CardInfoInBattle& card) {
  card.Set(&CardInfoInBattle::AttackedCountInTurn, card.AttackedCountInTurn + 1);
  // Each attacker is noted once, however often it attacks. While the attackers are not known
  // nothing is noted, since the next reset walks all cards anyway.
  if (attackersKnown_ && std::ranges::find(attackers_, card.ID) == attackers_.end()) attackers_.push_back(card.ID);
}

// Clears the counts of the noted attackers only, or of all cards when the attackers are not known.
void BattleUser::ResetAttackCounts() {
  const auto& cards = cardinfos.Items();
  if (!attackersKnown_) {
    for (const Ref<CardInfoInBattle>& card : cards) card->Set(&CardInfoInBattle::AttackedCountInTurn, 0);
    AttackCountsReset();
    return;
  }
  for (const int id : attackers_) {
    // An attacker may have left the list since its attack; the lookup then gives an empty
    // reference and it is skipped.
    if (const auto& card = FindCard(id)) card->Set(&CardInfoInBattle::AttackedCountInTurn, 0);
  }
  attackers_.clear();
  // In the checking mode a count left over shows that it was raised without CountAttack.
  if (SkillIndex::ChecksAgainstWalk()) {
    const auto counted = [](const Ref<CardInfoInBattle>& card) { return card->AttackedCountInTurn != 0; };
    if (const auto card = std::ranges::find_if(cards, counted); card != cards.end()) {
      throw Error(Format("An attack was counted past the model: card {0}", (*card)->ID));
    }
  }
}

// False is a promise that no card holds a skill; true is only a possibility, because removing a
// skill does not lower the flag.
bool BattleUser::MayHoldSkillsInEffect() const {
  if (skillsInEffect_) return true;
  if (SkillIndex::ChecksAgainstWalk()) {
    for (const Ref<CardInfoInBattle>& card : cardinfos.Items()) {
      if (card && !card->skills->Empty()) {
        throw Error(Format("A skill took effect past the model: card {0} holds {1}", card->ID,
                           card->skills->First()->CardMagic.str()));
      }
    }
  }
  return false;
}

// The card stays in the list, and can still be found, until RemoveDestroyedCards runs. Setting the
// field without the flag would leave it there.
void BattleUser::DestroyCard(CardInfoInBattle& card) {
  card.Set(&CardInfoInBattle::Destroyed, true);
  cardsDestroyed_ = true;
}

void BattleUser::RemoveDestroyedCards() {
  // Asked after every action, when a card is seldom destroyed: the list is built again only when one was, and walked
  // only when one may have been.
  const auto& cards = cardinfos.Items();
  const auto destroyed = [](const Ref<CardInfoInBattle>& card) { return card->Destroyed; };
  if (!cardsDestroyed_) {
    if (SkillIndex::ChecksAgainstWalk()) {
      if (const auto card = std::ranges::find_if(cards, destroyed); card != cards.end()) {
        throw Error(Format("A card was destroyed past the model: card {0}", (*card)->ID));
      }
    }
    return;
  }
  cardsDestroyed_ = false;
  if (std::none_of(cards.begin(), cards.end(), destroyed)) return;
  // The cards behind a removed one move forward. The id index is not rebuilt here, as FindCard
  // notices a wrong place and repairs it.
  if (cardinfos.RemoveAll(&CardInfoInBattle::Destroyed) > 0) SkillIndex::Changed();
}

bool BattleUser::IsDueAt(int cardID, SkillTiming timing) const {
  const std::vector<int>& due = CardsDueAt(timing);
  return std::ranges::find(due, cardID) != due.end();
}

void BattleUser::IndexCards() const {
  const auto& cards = cardinfos.Items();
  // The size is a power of two so that a mask can replace a division, and at least twice the
  // number of cards so that probing stays short and ends: 20 cards get 64 slots.
  size_t size = 16;
  while (size < 2 * cards.size()) size *= 2;
  cardIndex_.assign(size, {});
  const size_t mask = size - 1;
  for (size_t place = 0; place < cards.size(); ++place) {
    if (!cards[place]) continue;
    const int cardID = cards[place]->ID;
    // Must use the same hash and step as IndexedPlace, or stored cards would not be found.
    size_t at = (static_cast<uint32_t>(cardID) * 0x9E3779B1u) & mask;
    while (cardIndex_[at].place >= 0 && cardIndex_[at].cardID != cardID) at = (at + 1) & mask;
    // For a repeated id this agrees with the walk, which also returns the first card.
    if (cardIndex_[at].place < 0) cardIndex_[at] = {cardID, static_cast<int>(place)};  // the first place stays
  }
}

// Immortality saves the player only from the hit that would kill: 100 hit points minus 250 become
// 1 with the buff and stay at -150 without it. A player who was already down is not raised, and a
// forced hit ignores the buffs.
void BattleUser::Damage(int64_t damage, bool force) {
  const bool wasAlive = currentHP > 0;
  currentHP -= damage;
  if (force || !wasAlive || currentHP > 0) return;
  if (HasBuff(BuffType::Immortal) || HasBuff(BuffType::CursedImmortal)) currentHP = 1;
}

Ref<GameMessage> BattleUser::Heal(GameMaster& master, int64_t heal, bool fromSystem) {
  auto result = New<GameMessage>(master);
  currentHP += heal;
  // Reaching full health ends bleeding, even when the heal came from the system or was 0.
  if (currentHP >= maxHP) {
    currentHP = maxHP;
    const auto isBleeding = [](const Ref<UserBuff>& buff) { return buff->buffType == BuffType::Bleeding; };
    if (userBuffList.RemoveAll(isBleeding) > 0) result->Add(master.MakeUserBuffPacket());
  }
  // Only a real heal that is not from the system pays off curses and wakes the monsters' skills.
  if (heal <= 0 || fromSystem) return result;

  // The full heal counts, including what went over the maximum: 950 of 1000 healed by 200 ends at
  // 1000, but curses drop by 200.
  PayOffCurses(userBuffList, static_cast<double>(heal));
  result->Add(master.MakeUserBuffPacket());
  if (const Ref<StageInfo> stage = master.CurrentStage()) {
    const List<Ref<MonsterInfo>> monsters = stage->Monsters;  // their skills may summon more
    for (const auto& monster : monsters) {
      // Tested as each monster's turn comes, so a change made by an earlier monster's skill is
      // seen.
      if (!monster->treated) master.HandleMonsterSkill(monster, MonsterEvent::AfterUserHeal, result);
    }
  }
  return result;
}

int64_t BattleUser::GetShieldValue() const {
  int64_t generated = 0;
  for (const auto& artifact : Artifacts) {
    // Only this very class counts, not classes derived from it.
    if (artifact.IsExactly<ShieldGenerator>()) generated += artifact.As<ShieldGenerator>()->ShieldAmount;
  }
  // Shield buffs are fractional, so the sum is converted once, at the end.
  return ToInt64(SumOfBuffs(BuffType::Shield) + static_cast<double>(generated));
}

bool BattleUser::HasBuff(BuffType type) const {
  return std::ranges::any_of(userBuffList.Items(),
                             [type](const Ref<UserBuff>& buff) { return buff->buffType == type; });
}

double BattleUser::SumOfBuffs(BuffType type) const {
  double sum = 0;
  for (const Ref<UserBuff>& buff : userBuffList.Items()) {
    if (buff->buffType == type) sum += buff->value;
  }
  return sum;
}

bool BattleUser::HasArtifact(const std::type_info& type) const {
  return Artifacts.Any([&type](const Ref<Artifact>& artifact) {
    const Artifact& held = *artifact;
    // Through a reference typeid gives the class of the object itself, so a derived artifact does
    // not match its base.
    return typeid(held) == type;
  });
}

double BattleUser::MasteryValue(std::string_view typeName, int level) {
  const auto row = FindRow(MasterTable::Instance().MasterMastery, [&](const MasterCardCombination& mastery) {
    return mastery.Level == level && mastery.Type == typeName;
  });
  // A level without a row is an error, not a bonus of zero; this holds for level 0 too.
  if (!row) throw KeyError(Format("no mastery {0} of level {1}", typeName, level));
  return row->Value;
}

// The levels are indexed by MasteryType, the eight combinations first. Exactly eight levels set
// only the multipliers, and fewer leave the multipliers empty. A longer list must also reach Trick
// and Health.
void BattleUser::ApplyMasteryLevel(const List<int>& levels) {
  constexpr int kCombinationMasteries = 8;
  const auto valueOf = [&levels](MasteryType type) {
    return MasteryValue(EnumName(type), levels[static_cast<int>(type)]);
  };

  // Starts from zero again, which also discards what earlier skills added.
  MaxHPRatio = 0;
  if (levels.Count() > kCombinationMasteries) {
    MaxSwapChance = StartSwapChance = ToInt32(valueOf(MasteryType::Trick));
    MaxHPRatio = valueOf(MasteryType::Health);
  }
  BaseMultiplier.Clear();
  if (levels.Count() < kCombinationMasteries) return;
  for (int type = 0; type < kCombinationMasteries; ++type) BaseMultiplier.Add(valueOf(static_cast<MasteryType>(type)));
}

// Sorts each skill into one of four uses: the stats of its target cards, a one-time change of the
// player's side, a skill kept for its timing, or a buff. The first that fits wins, so a Magic in
// the table is applied at once even if it has a timing.
void BattleUser::ApplyPreApplySkills(const List<Ref<PreApplySkill>>& skills, bool ignoreUserSkills) {
  CardStatsChanged();  // the cards' skills raise their stats
  for (const auto& skill : skills) {
    if (!skill->UserSkill) {
      // Skills for cards are applied even when the player's own are ignored.
      UserInfo::ApplyPreApplySkillToCards(skill, skill->targetCards);
    } else if (ignoreUserSkills) {
      continue;
    } else if (const UserStatChange change = UserStatChanges().GetOr(skill->Magic)) {
      change(*this, *skill, skill->GetParam1() + skill->GetParam2());
    } else if (!skill->ActivateTiming.empty()) {
      userSkills.Add(skill);
    } else if (const auto buff = New<UserBuff>(skill); buff->buffType != BuffType::NONE) {
      // A skill that maps to no buff type is dropped without an error.
      userBuffList.Add(buff);
    }
  }
}

void BattleUser::ApplyEquipAbilities(const Ref<CardInfo>& card) {
  // Clones of the battle share the abilities, so their targets must not outlast this call.
  const ScopeExit clearTargets([this] {
    for (const auto& ability : equipAbilities) ability->targetCards.Clear();
  });
  for (const auto& ability : equipAbilities)
    ability->targetCards = UserInfo::GetTargetCardList(ability->Target, {card});
  // Passing true leaves out abilities for the player's side, which would otherwise count again for
  // each card equipped.
  ApplyPreApplySkills(equipAbilities, true);
}

void BattleUser::AddGBArtifact(const Ref<MasterGuildBattleArtifact>& row) {
  // A repeated grant of the same row raises the stack of the artifact held instead of adding a
  // second one.
  auto artifact = GBArtifacts.Find([&row](const Ref<GuildBattleArtifact>& held) { return held->MasterID == row->ID; });
  if (artifact) {
    ++artifact->Stack;
  } else {
    artifact = CreateByName<GuildBattleArtifact>(row->Type);
    artifact->MasterID = row->ID;
    artifact->ActiveOrder = row->ActiveOrder;
    artifact->Value = row->Value;
    artifact->ActivateCondition = row->ActivateCondition;
    Util::Copy2(row->ExtraParams, artifact);
    if (row->Extension) artifact->Extensions.AddRange(row->Extension->Select(MakeExtension));
    GBArtifacts.Add(artifact);
  }
  // Runs for new and held artifacts alike, so the extensions always carry the stack just reached.
  for (const auto& extension : artifact->Extensions) extension->ArtifactStack = artifact->Stack;
}

// Defined here because the table of changes is local to these functions; a name added there is
// reported without further work.
List<std::string> CardVocabulary::PreBattleUserMagics() { return UserStatChanges().Keys(); }

void BattleUser::Warm() const {
  WarmLines::AskFor(this);
  const auto& cards = cardinfos.Items();
  WarmLines::AskForItems(cards);
  // A lookup reads the id index before the card list, so both are asked for.
  WarmLines::AskForItems(cardIndex_);
  skillIndex_.Warm();
  WarmLines::AskForItems(userBuffList.Items());
}

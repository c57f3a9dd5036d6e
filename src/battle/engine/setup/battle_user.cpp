// Builds the player's side of a battle from their collection and one deck preset.

#include "battle/engine/setup/setup_steps.h"
#include "data/master/const_value.h"
#include "data/master/extra_ability.h"
#include "data/master/master_equipment.h"
#include "data/master/master_guild_skill.h"
#include "data/master/master_rune.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"

using namespace BattleSetup;

namespace {

constexpr int kStartingHandCount = 3;
// Sizes BaseMultiplier so that Special is its last index. GameMaster::ApplyOverrideStatus writes
// that list by position in the enum's value list, so a combination type added after Special needs
// this count raised too.
constexpr int kMultiplierCount = static_cast<int>(CardCombinationType::Special) + 1;

// A rune that wears out fills only as many slots as the player has copies of it.
List<Ref<RuneInfo>> ResolveRunes(const UserInfo& user, const BattleSetting& setting) {
  List<Ref<RuneInfo>> slots;
  for (const std::string& runeID : setting.RuneSetting) {
    const Ref<RuneInfo> rune = user.GetRuneInfo(runeID);
    // Reads `rune` without a null check of its own, so it may run only after the `rune &&` test
    // below has passed.
    const auto isSameRune = [&rune](const Ref<RuneInfo>& placed) {
      return placed && placed->objectId == rune->objectId;
    };
    // A UseCount of 0 or less marks a rune that does not wear out. For the others, the slots
    // filled so far are compared with the copies owned: with a Count of 2 and the same rune set in
    // three slots, the slots see 0, 1 and 2 placed, so the third stays empty.
    const bool usable = rune && (rune->GetMasterRune()->UseCount <= 0 || slots.Count(isSameRune) < rune->Count);
    // An unusable rune still adds a null, which keeps each slot at the same index as in
    // RuneSetting.
    slots.Add(usable ? rune : nullptr);
  }
  return slots;
}

// Gives one entry per equipped id, in order, and null where the player has no such item.
// EquipmentSkills takes the index as the slot number, so empty entries must not be dropped.
List<Ref<EquipmentInfo>> ResolveEquipment(const UserInfo& user, const BattleSetting& setting) {
  return setting.EquippedItems.Select([&user](const std::string& itemID) {
    return user.allEquipItems.Find([&itemID](const Ref<EquipmentInfo>& item) { return item->objectId == itemID; });
  });
}

// Type 5 passes in slot 5 by the first test and in slot 6 by the second; type 3 passes in slot 3
// alone.
bool FitsSlot(const MasterEquipment& equipment, int slot) {
  constexpr int kPairedType = 5;  // worn twice: in its own slot and in the one after it
  return equipment.EquipType == slot || (equipment.EquipType == kPairedType && slot == kPairedType + 1);
}

// One other worn piece of the required base type is enough. Comparing objectId keeps a piece from
// serving as its own partner, and the null test passes over empty slots.
bool CompletesSet(const EquipmentInfo& piece, const SetEquipInfo& set, const List<Ref<EquipmentInfo>>& worn) {
  return worn.Any([&](const Ref<EquipmentInfo>& other) {
    return other && other->objectId != piece.objectId && other->GetMasterEquip()->BaseType == set.RequiredBaseType;
  });
}

List<Ref<PreApplySkill>> EquipmentSkills(const List<Ref<EquipmentInfo>>& worn) {
  List<Ref<PreApplySkill>> skills;
  for (int slot = 0; slot < worn.Count(); ++slot) {
    const Ref<EquipmentInfo>& item = worn[slot];
    const Ref<MasterEquipment> row = item ? item->GetMasterEquip() : nullptr;
    // The null test must come first, because `row` is null for an empty slot. A piece in a slot of
    // the wrong type gives nothing, neither its own abilities nor its set's.
    if (!item || !FitsSlot(*row, slot)) continue;
    const auto add = [&](const List<Ref<EquipAbility>>& abilities, const std::string& name) {
      for (const auto& ability : abilities)
        skills.Add(New<PreApplySkill>(ability, item->Level, name, ESkillFrom::Equipment));
    };
    add(row->Abilities, row->Name);
    const Ref<SetEquipInfo>& set = row->SetEquipInfo;
    // Asked for each piece on its own, so two pieces that complete each other's sets each add the
    // abilities of their own row's set.
    if (set && CompletesSet(*item, *set, worn)) add(set->Abilities, set->SetName);
    // Negative ids are unused places. The item's additional abilities are looked up only if at
    // least one id is 0 or more.
    if (!item->AdditionalAbility.Any([](int id) { return id >= 0; })) continue;
    for (const auto& additional : item->GetAdditionalAbility()) add(additional->Abilities, row->Name);
  }
  return skills;
}

List<Ref<PreApplySkill>> GuildSkills(const UserInfo& user, const List<int>& skillIDs,
                                     const std::optional<List<int>>& guildLevels) {
  List<Ref<PreApplySkill>> skills;
  for (const int id : skillIDs) {
    if (id < 0) continue;
    int level = user.GetGuildSkillLevel(id);
    // The guild's levels, indexed by skill id, can only lower the player's own: level 5 against a
    // guild level of 3 counts as 3, and level 2 against 3 stays 2.
    if (guildLevels) level = std::min(level, guildLevels->GetOr(id));
    // Levels count from 1 while Values is indexed from 0, so level 3 reads Values[2]. Without this
    // check, level 0 would read index -1.
    if (level < 1) continue;
    const Ref<MasterGuildSkill> row = MasterTable::Instance().MasterGuildSkill[id];
    for (const auto& ability : row->Abilities) {
      skills.Add(New<PreApplySkill>(ability, row->Values[level - 1], row->Name, ESkillFrom::GuildSkill));
    }
  }
  return skills;
}

// Card skills first, then runes, collections, equipment and the guild: later bonuses build on earlier ones.
void ApplyPassives(BattleUser& player, const UserInfo& user, const List<Ref<ICardInfo>>& deck,
                   const List<Ref<PreApplySkill>>& gearAndGuildSkills) {
  // Gear and guild skills are built without knowledge of the deck, so their targets are settled
  // here, before they are applied.
  for (const auto& skill : gearAndGuildSkills) skill->targetCards = UserInfo::GetTargetCardList(skill->Target, deck);
  List<Ref<PreApplySkill>> skills = UserInfo::GetPreApplySkills(deck);
  player.equipAbilities = user.GetPreApplySkillFromRune(player.RuneInfos, deck);
  skills.AddRange(player.equipAbilities);
  skills.AddRange(user.GetPreApplySkillsFromCollection(deck));
  skills.AddRange(gearAndGuildSkills);
  // The player keeps the rune, gear and guild skills as equipAbilities. Card and collection skills
  // are applied with the rest but not kept there.
  player.equipAbilities.AddRange(gearAndGuildSkills);

  player.ApplyPreApplySkills(skills, false);
  // These are the same objects that `skills` refers to, so their targets may be cleared only after
  // ApplyPreApplySkills has run.
  for (const auto& ability : player.equipAbilities) ability->targetCards.Clear();
}

void ApplyMastery(BattleUser& player, const List<int>& levels) {
  // Without mastery levels, the swap chances come from the trick points, up to MaxTrickPoint, and
  // the attack, recovery and HP ratios stay as the passives left them.
  if (levels.Empty()) {
    const int tricks = ToInt32(RoundHalfAway(player.TrickPoint, 2));
    player.MaxSwapChance = player.StartSwapChance = std::min(MasterTable::Const()->MaxTrickPoint, tricks);
    return;
  }
  const double bonusHPRatio = player.MaxHPRatio;  // from runes and equipment; the mastery adds to it
  player.ApplyMasteryLevel(levels);
  player.MaxHPRatio += bonusHPRatio;

  // One test on Health decides for Attack and Recover too: a list too short to reach Health counts
  // as level 0 for both. This relies on neither having a higher index than Health.
  const bool hasStatMasteries = levels.HasIndex(static_cast<int>(MasteryType::Health));
  const auto valueOf = [&](MasteryType type) {
    return BattleUser::MasteryValue(EnumName(type), hasStatMasteries ? levels[static_cast<int>(type)] : 0);
  };
  player.AtkRatio += valueOf(MasteryType::Attack);
  player.RcvRatio += valueOf(MasteryType::Recover);
}

void ScaleCards(BattleUser& player, double comfortRatio, double increaseCardStatRatio) {
  // With an increase of 0.1 and an over-cost ratio of 0.9 the scale is 0.99, so an attack of 205
  // becomes 202.95 and is floored to 202. The player's ratios and the comfort ratio go onto the
  // card before this scale does.
  const double scale = (1 + increaseCardStatRatio) * player.OverCostStatRatio;
  player.CardStatsChanged();
  for (const auto& card : player.cardinfos) {
    card->ApplyAtkRatio(player.AtkRatio);
    card->ApplyRcvRatio(player.RcvRatio);
    card->ApplyComfortRatio(comfortRatio);
    card->Set(&CardInfoInBattle::AtkOrigin, FloorToInt(scale * card->AtkOrigin));
    // Copied from the scaled origin, so that the card enters battle with its current attack equal
    // to its base; recovery follows the same way.
    card->Set(&CardInfoInBattle::AtkCurrent, card->AtkOrigin);
    card->Set(&CardInfoInBattle::RcvOrigin, FloorToInt(scale * card->RcvOrigin));
    card->Set(&CardInfoInBattle::RcvCurrent, card->RcvOrigin);
    card->Set(&CardInfoInBattle::HthOrigin, FloorToInt(scale * card->HthOrigin));
  }
}

}  // namespace

// Puts the deck together as the player's own cards in preset order, then the borrowed ones, then
// the myth card, and leaves the rest to _CreateBattleUser. It changes the cards inside `user`, so
// a caller that needs them untouched must pass a copy.
Ref<BattleUser> GameMaster::CreateBattleUser(const Ref<UserInfo>& user, const Ref<BattleSetting>& setting,
                                             const List<Ref<CardInfoBase>>& extraCardInfos, double comfortRatio,
                                             bool useRune, bool initCardBasicInfo, bool useTeamBonus,
                                             bool useOverCostRatio,
                                             const std::optional<List<int>>& guildGuildSkillLevels,
                                             bool useAllGuildSkills, double increaseCardStatRatio,
                                             const List<int>& bannedList) {
  if (initCardBasicInfo) PrepareOwnedCards(*user, *setting, bannedList);

  const auto placeInDeck = [&setting](const Ref<CardInfo>& card) { return setting->CardList.IndexOf(card->ID); };
  List<Ref<CardInfo>> deck = user->allCards.Where([&](const Ref<CardInfo>& card) { return placeInDeck(card) >= 0; });
  // The filter keeps the order of the collection, so the cards must be sorted into the preset's
  // order before the slots are numbered.
  deck.SortBy(placeInDeck);
  for (int slot = 0; slot < deck.Count(); ++slot) {
    deck[slot]->SetTempCardIndex(slot);
    if (useTeamBonus) deck[slot]->CalcTeamBonus(user);
  }
  deck.AddRange(BorrowCards(extraCardInfos, user, {.useTeamBonus = useTeamBonus, .bannedCards = bannedList}));

  const Ref<CardInfo> myth = setting->MythCard > 0 ? user->GetCardInfo(setting->MythCard) : nullptr;
  // A card of another tier in the myth place is ignored. The myth card joins after the numbering
  // and the team bonuses, so it gets neither here.
  if (myth && myth->tier() == MYTH_TIER) {
    myth->UpdateBasicInfo(0, bannedList.Contains(myth->MasterCardID));
    deck.Add(myth);
  }
  return _CreateBattleUser(user, deck, setting, comfortRatio, useRune, useOverCostRatio, guildGuildSkillLevels,
                           useAllGuildSkills, increaseCardStatRatio);
}

// The order of steps matters: passives set the player's ratios, mastery adds to them, the summed
// cost decides the over-cost ratio, and only then are the cards scaled and the HP set. The
// corridor set-up enters here directly with a deck of its own.
Ref<BattleUser> GameMaster::_CreateBattleUser(const Ref<UserInfo>& user, const List<Ref<CardInfo>>& usingCardInfos,
                                              const Ref<BattleSetting>& setting, double comfortRatio, bool useRune,
                                              bool useOverCostRatio,
                                              const std::optional<List<int>>& guildGuildSkillLevels,
                                              bool useAllGuildSkills, double increaseCardStatRatio) {
  auto player = New<BattleUser>();
  player->Nickname = user->Nickname;
  player->objectId = user->objectId;
  player->UserLevel = user->Level;
  player->TotalCost = user->GetTotalCost();
  player->ArtifactHistory = user->GetArtifactHistory();
  player->CardBackID = setting->CardBackID;
  player->UISkinID = setting->UISkinID;
  player->HandCount = kStartingHandCount;
  player->maxMP = kStartingMaxMana;
  player->BaseMultiplier = List<double>::Filled(kMultiplierCount, 1.0);
  player->UseDefaultTrickPoint = user->UseDefaultTrickPoint();
  if (player->UseDefaultTrickPoint) player->TrickPoint += MasterTable::Const()->DefaultTrickPoint;
  player->UseRune = useRune;
  if (useRune) player->RuneInfos = ResolveRunes(*user, *setting);
  player->EquipInfos = ResolveEquipment(*user, *setting);

  // Taking the whole table does not grant every skill: GuildSkills still drops those in which the
  // player has no level.
  const List<int> guildSkillIDs =
      useAllGuildSkills ? MasterTable::Instance().MasterGuildSkill.Select(&MasterGuildSkill::ID) : setting->GuildSkills;
  List<Ref<PreApplySkill>> gearAndGuildSkills = EquipmentSkills(player->EquipInfos);
  gearAndGuildSkills.AddRange(GuildSkills(*user, guildSkillIDs, guildGuildSkillLevels));
  ApplyPassives(*player, *user, AsICardInfos(usingCardInfos), gearAndGuildSkills);

  for (const auto& source : usingCardInfos) {
    auto card = New<CardInfoInBattle>(source, setting);
    card->Set(&CardInfoInBattle::CardBackID, player->CardBackID);
    player->AddCard(card);
    // A negative id marks a borrowed card.
    if (source->ID >= 0) player->CurCost += card->Cost;  // borrowed cards are free
  }
  ApplyMastery(*player, setting->Mastery);
  // Needs the complete CurCost, so it follows the loop, and it must precede ScaleCards, which
  // multiplies by this ratio.
  if (useOverCostRatio) player->OverCostStatRatio = UserInfo::GetOverCostStatRatio(player->CurCost, player->TotalCost);
  ScaleCards(*player, comfortRatio, increaseCardStatRatio);
  SetStartingHP(*player);
  return player;
}

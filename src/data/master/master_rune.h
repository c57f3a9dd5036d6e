#pragma once

#include "data/master/master_data.h"

struct BattleUser;
struct RuneGacha;
struct RuneAbility;

// A rune for a deck's rune board.
struct MasterRune : MasterData {
  int SellPrice = 0;
  int Exp = 0;  // given as material
  int Tier = 0;
  int ReqLv = 0;
  int Type = 0;
  int UseCount = 0;  // above 0 the rune is consumable and owned in counted stacks
  List<Ref<RuneAbility>> Ability;
  std::string Color;
  std::string EquipEff;
  std::string CollectionBuff;  // the verb of its collection bonus
  double PvPScore = 0;
  int SortOrder = -1;
  bool Gachable = false;

  bool IsArtificialRune() const;
  bool IsExpRune() const;
  bool ShowReqLevel() const;

  std::string GetName() const override;  // in the tier's colour
  std::string GetTierString() const;
  std::string GetTypeString() const;
  std::string GetRequireLevelString() const;
  std::string GetDesc() const override;
  std::string GetDesc(const Ref<BattleUser>& user, double comfortRatio) const;
  std::string GetTooltip() const;
  std::string StoneImg() const;
};

// The odds of composing runes of a tier at a compose level.
struct MasterRuneCompose : MasterData {
  int Tier = 0;
  int Level = 0;
  int PriceBase = 0;
  int ReqLevel = 0;
  List<double> Chances;  // by resulting tier
};

// The composition of three runes of one tier. The screen shows these figures and the server charges and draws by them.
namespace RuneComposing {

// The row of chances for runes of `tier` at composition level `level`; nothing when there is none.
Ref<MasterRuneCompose> Row(int tier, int level);
int HighestLevel(int tier);  // 0 when the tier cannot be composed

// The mean requirement level of the inputs plus the constant lift.
double ResultLevel(const List<Ref<MasterRune>>& inputs);

// The gold price: two significant digits of the base above 100, doubled by every level over the first.
int Price(const List<Ref<MasterRune>>& inputs, int level);

// Each rune the composition can give, with the chance of exactly that rune: the tier's chance shared evenly among the
// enabled, gachable, non-experience runes of that tier whose requirement level lies nearest the result level. Tiers
// without such a rune are left out, so the chances may add up to less than a whole.
struct Odds {
  Ref<MasterRune> rune;
  double chance = 0;
};
List<Odds> Candidates(const Ref<MasterRuneCompose>& row, double resultLevel);

}  // namespace RuneComposing

// The premium price of the next places of a rune bag of `bagSize`: one step more for every expansion already bought,
// up to the cap. The screens show it and the server charges it.
int RuneBagExpansionPrice(int bagSize);

// What a rune summon gives. Its odds pop-up lists these groups and the server draws by them: a group by its chance,
// then one of its runes evenly.
namespace RuneGachaOdds {

// The runes of one tier and requirement level, or one experience rune alone.
struct Group {
  int tier = 0;
  int level = 0;
  double chance = 0;  // of drawing any rune of the group
  bool experience = false;
  List<Ref<MasterRune>> runes;  // in table order, each once
};

// Each tier's ordinary share (its chance less the experience share) is split evenly among its requirement levels,
// whatever the number of runes at each; every experience rune has its tier's chance times the experience share. The
// summon gives enabled, gachable runes up to its highest level, ordinary groups tier by tier and in the order their
// levels first occur, the experience runes after them. A tier beyond the summon's odds gives nothing. The chances are
// shares of what is listed, so that they add up to a whole even where a tier has no experience rune. The server draws
// from enabled runes only; the odds pop-up lists the disabled ones too, as its rows stand.
List<Group> Groups(const RuneGacha& gacha, bool withDisabled = false);

}  // namespace RuneGachaOdds

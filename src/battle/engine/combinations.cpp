// The combinations that the field cards form, and the multiplier they give.

#include <array>
#include <vector>

#include "battle/engine/engine_support.h"
#include "core/text_util.h"
#include "data/master/master_artifact.h"

using namespace EngineSupport;

namespace {

using Combos = List<Ref<CardCombinationInfo>>;

bool AnswersTo(const CardCombinationInfo& combo, const std::string& name) {
  return name == EnumName(combo.Type) || name == EnumName(combo.jobCategory) || name == EnumName(combo.job);
}

// The distinct values among a few, in the order first met: a field's three live within the record, not on the heap.
template <class T>
class FewDistinct {
 public:
  bool Add(T value) {  // false when it was there already
    if (Contains(value)) return false;
    if (count_ < kKept) {
      kept_[count_] = value;
    } else {
      more_.push_back(value);
    }
    ++count_;
    return true;
  }
  bool Contains(T value) const {
    for (int i = 0; i < count_; ++i) {
      if (At(i) == value) return true;
    }
    return false;
  }
  int Count() const { return count_; }
  T First() const { return kept_[0]; }

 private:
  static constexpr int kKept = 8;
  T At(int i) const { return i < kKept ? kept_[i] : more_[i - kKept]; }

  std::array<T, kKept> kept_{};
  std::vector<T> more_;
  int count_ = 0;
};

// A wild or absent element counts as one of its own and spoils both patterns.
std::optional<CardCombinationType> ElementPattern(const FewDistinct<CardAttribute>& elements) {
  const bool fire = elements.Contains(CardAttribute::Fire);
  const bool water = elements.Contains(CardAttribute::Water);
  const bool earth = elements.Contains(CardAttribute::Earth);
  if (elements.Count() == 3 && fire && water && earth) return CardCombinationType::AllElement;
  if (elements.Count() != 1) return std::nullopt;
  if (fire) return CardCombinationType::Fire;
  if (water) return CardCombinationType::Water;
  return earth ? std::optional(CardCombinationType::Earth) : std::nullopt;
}

// Its job and category stay Knight and Sword, and buffs that name those match it: replays count on it.
Ref<CardCombinationInfo> SpecialEntry(std::string title, double factor, double addend, int casterMasterID,
                                      int skillID) {
  const auto entry = New<CardCombinationInfo>();
  entry->Type = CardCombinationType::Special;
  entry->SetName(std::move(title));
  entry->ValueToMul = factor;
  entry->ValueToAdd = addend;
  entry->CasterMasterID = casterMasterID;
  entry->SkillID = skillID;
  return entry;
}

Ref<CardCombinationInfo> BuffEntry(const UserBuff& buff, double factor, double addend) {
  return SpecialEntry(buff.name, factor, addend, buff.ownerCardMasterID, buff.skillID);
}

Ref<CardCombinationInfo> ArtifactEntry(const Artifact& artifact) {
  const auto row = FindByID(MasterTable::Instance().MasterLabArtifact, artifact.MasterID);
  const auto entry = SpecialEntry(row->Name, artifact.Value, 0, EMPTY_ID, EMPTY_ID);
  entry->MasterArtifactID = artifact.MasterID;
  return entry;
}

}  // namespace

const List<GameMaster::JobTriple>& GameMaster::CombinationList() {
  static const List<JobTriple> table = SetCombinationList();
  return table;
}

List<GameMaster::JobTriple> GameMaster::SetCombinationList() {
  // The jobs that a card can really have: not those that stand for a category.
  const auto jobs = EnumValues<Job>().Where([](Job job) { return !TryParseEnum<JobCategory>(EnumName(job)); });
  List<JobTriple> table;
  for (int a = 0; a < jobs.Count(); ++a) {
    for (int b = a; b < jobs.Count(); ++b) {
      for (int c = b; c < jobs.Count(); ++c) {
        const List<Job> triple{jobs[a], jobs[b], jobs[c]};
        table.Add({triple, GetJobCombination(triple)});
      }
    }
  }
  return table;
}

CardCombinationType GameMaster::GetJobCombination(const List<Job>& jobs) {
  if (jobs.Count() != 3) return CardCombinationType::DefaultCombi;
  const auto categories = jobs.Select([](Job job) { return CardInfoInBattle::GetJobCategory(job); });
  const bool oneCategory = categories.Distinct().Count() == 1;
  switch (jobs.Distinct().Count()) {
    case 1: return CardCombinationType::Triple;
    case 2: return oneCategory ? CardCombinationType::Flush : CardCombinationType::Double;
    default: return oneCategory ? CardCombinationType::Straight : CardCombinationType::DefaultCombi;
  }
}

List<Job> GameMaster::GetBestJobCombination(const List<Job>& jobs) const {
  if (jobs.Count() != 3 || !jobs.Contains(Job::Wild)) return jobs;
  const auto fixedJobs = jobs.Where([](Job job) { return job != Job::Wild; });
  const auto canBecome = [&](List<Job> triple) { return fixedJobs.All([&](Job job) { return triple.Remove(job); }); };

  List<Job> best = jobs;
  double bestValue = 1.0;
  for (const JobTriple& entry : CombinationList().Items()) {
    if (entry.type == CardCombinationType::DefaultCombi || !canBecome(entry.jobs)) continue;
    const double value = battleStatus->User->BaseMultiplier[static_cast<int>(entry.type)];
    if (value > bestValue) {
      best = entry.jobs;
      bestValue = value;
    }
  }
  return best;
}

Combos GameMaster::CalcCombination(const List<Ref<ICardInfo>>& cards, bool onlyCardCombination) const {
  if (cards.Contains(nullptr)) return {};
  const auto sources = cards.Select([&](const Ref<ICardInfo>& card) {
    return CombinationSource{card->GetAtb(battleStatus), card->GetJob(), card->GetClass()};
  });
  return CalcCombination(sources, User()->BaseMultiplier, onlyCardCombination ? nullptr : User());
}

// The rules count the cards that are there, not three: a lone card is a straight.
Combos GameMaster::CalcCombination(const List<CombinationSource>& sources, const List<double>& baseMultiplier,
                                   const Ref<BattleUser>& user) {
  Combos combos;
  const auto add = [&](CardCombinationType type, Job job, JobCategory category) {
    combos.Add(GetCardCombination(type, baseMultiplier[static_cast<int>(type)], user, job, category));
  };
  FewDistinct<CardAttribute> elements;
  FewDistinct<Job> jobs;
  FewDistinct<JobCategory> categories;
  Job repeated = Job::None;
  for (const CombinationSource& source : sources) {
    elements.Add(source.atb);
    if (!jobs.Add(source.job)) repeated = source.job;
    categories.Add(source.jobCategory);
  }
  if (const auto type = ElementPattern(elements)) add(*type, Job::None, JobCategory::None);

  if (categories.Count() == 1 && categories.First() != JobCategory::Wild) {
    if (jobs.Count() == sources.Count()) {
      add(CardCombinationType::Straight, Job::None, categories.First());
    } else if (jobs.Count() == 1) {
      add(CardCombinationType::Triple, jobs.First(), categories.First());
    } else {
      add(CardCombinationType::Flush, Job::None, categories.First());
    }
  } else if (repeated != Job::Wild && jobs.Count() == 2) {
    // By the job's number, which files a pair of wolves under Wild: the data is written to that.
    add(CardCombinationType::Double, repeated, static_cast<JobCategory>(static_cast<int>(repeated) / 3));
  }
  return combos;
}

Ref<CardCombinationInfo> GameMaster::GetCardCombination(CardCombinationType type, double mul,
                                                        const Ref<BattleUser>& user, Job j, JobCategory jc) {
  const auto combo = New<CardCombinationInfo>(type, mul);
  combo->job = j;
  combo->jobCategory = jc;
  combo->SkillID = EMPTY_ID;
  if (!user) return combo;
  for (const auto& buff : user->userBuffList) {
    if (buff->buffType != BuffType::IncreaseMultiplier || !AnswersTo(*combo, buff->extraParam)) continue;
    combo->ValueToMul += buff->value;
    combo->Tier = buff->tier;
  }
  return combo;
}

double GameMaster::GetMultiplier(const List<Ref<ICardInfo>>& cards, bool onlyCardCombination) const {
  return GetMultiplier(CalcCombination(cards, onlyCardCombination));
}

double GameMaster::GetMultiplier(const Combos& combos) {
  double multiplier = 1.0;
  for (const auto& combo : combos.Items()) multiplier *= combo->ValueToMul;
  for (const auto& combo : combos.Items()) multiplier += combo->ValueToAdd;
  return RoundHalfAway(multiplier, 2);
}

Ref<GameMessage> GameMaster::CombinationMessage() const {
  return ScreenMessage(MessageType::NewCombination)->Set("Combos", battleStatus->combos);
}

Ref<GameMessage> GameMaster::UpdateCombination() {
  const auto message = ScreenMessage(MessageType::NewCombination);
  const auto state = battleStatus;
  const Combos previous = std::exchange(state->combos, {});
  Combos& combos = state->combos;

  for (const auto& buff : BuffsOfType(BuffType::BaseMultiplier)) combos.Add(BuffEntry(*buff, buff->value + 1, 0));
  const auto fieldCards = CardsOf(*this, state->field);
  for (const auto& artifact : OfKind<BaseMultiplierArtifact>(state->User->Artifacts)) {
    if (artifact->CheckCondition(*this, fieldCards)) combos.Add(ArtifactEntry(*artifact));
  }
  for (const auto& rule : ComponentsOfType(state->DungeonInfo->ExtraComponents, ComponentType::BaseMultiplier)) {
    combos.Add(SpecialEntry("", rule->Param2 + 1, 0, 0, 0));
  }

  const Combos ofCards = CalcCombination(AsICardInfos(fieldCards), false);
  // These only show which card raised a combination; the raise itself is in that combination.
  for (const auto& buff : BuffsOfType(BuffType::IncreaseMultiplier)) {
    const auto isRaised = [&](const auto& combo) { return EnumName(combo->Type) == buff->extraParam; };
    if (buff->ownerCardID >= 0 && ofCards.Any(isRaised)) combos.Add(BuffEntry(*buff, 1, 0));
  }
  combos.AddRange(ofCards);
  for (const auto& buff : BuffsOfType(BuffType::ExtraMultiplier)) {
    const auto isNamed = [&](const auto& combo) { return AnswersTo(*combo, buff->extraParam); };
    if (Util::IsNullOrEmptyOrNone(buff->extraParam) || combos.Any(isNamed))
      combos.Add(BuffEntry(*buff, 1, buff->value));
  }

  message->Set("Combos", combos);
  const auto isKnown = [&](const auto& combo) {
    return previous.Any([&](const auto& old) { return old->Type == combo->Type && old->Tier == combo->Tier; });
  };
  if (!combos.All(isKnown)) AttachStatMap(message, state->field);
  return message;
}

void GameMaster::AttachStatMap(const Ref<GameMessage>& m, const List<int>& cards) {
  // Built as the Value that the screen reads back as a Map<int, Map<std::string, int>>, without the walk of a typed
  // map that would make it.
  if (!m->Shown()) {
    // Only the screen reads the map, but reading the stats sorts the card's skills, which the battle keeps: a replay
    // that no screen watches sorts them all the same. Reading them changes no card of an id.
    for (const int id : cards) {
      if (const auto card = GetBCB(id)) card->ReadStatsUnread(battleStatus);
    }
    return;
  }
  Dict stats;
  const List<Ref<CardInfoInBattle>> shown = CardsOf(*this, cards);
  stats.Reserve(shown.Count());
  std::optional<double> fieldMultiplier;
  for (const auto& card : shown) {
    const bool attacks = battleStatus->field.Contains(card->ID) || forceAttackCardId.Contains(card->ID);
    // Reading stats leaves the combination as it is: its multiplier is worked out once for the map.
    if (attacks && !fieldMultiplier) fieldMultiplier = battleStatus->currentMultiplier();
    const double multiplier = attacks ? *fieldMultiplier : 1;
    const int attack = SaturateToInt32(std::floor(card->GetAtk(battleStatus) * multiplier));
    const int recovery = SaturateToInt32(std::floor(card->GetRcv(battleStatus) * multiplier));
    Dict stat;  // filled one by one: an initialiser list would make every entry twice
    stat.Reserve(3);
    stat.Set("Atk", attack);
    stat.Set("Rcv", recovery);
    stat.Set("Extra1", card->Extra1);
    stats.Set(std::to_string(card->ID), std::move(stat));
  }
  m->SetShown("StatMap", [&] { return Value(std::move(stats)); });
}

#include "battle/rules/components/extra_component.h"

#include <algorithm>

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "core/util.h"

namespace {

constexpr int kCandidatesPerPage = 3;

const std::vector<EnumInfo::Entry>& Kinds() {
  static const std::vector<EnumInfo::Entry>& kinds = TypeOf<ComponentType>().Enum().entries;
  return kinds;
}

// The name of a kind, which no other kind shares, by the kind's number.
std::string_view NameOf(ComponentType type) {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> byNumber;
    for (const EnumInfo::Entry& kind : Kinds()) {
      if (kind.value < 0) continue;
      const auto number = static_cast<size_t>(kind.value);
      if (number >= byNumber.size()) byNumber.resize(number + 1);
      if (byNumber[number].empty()) byNumber[number] = kind.name;
    }
    return byNumber;
  }();
  const auto number = static_cast<size_t>(type);
  return number < names.size() ? names[number] : std::string_view();
}

}  // namespace

ComponentKindTest::ComponentKindTest(ComponentType type) : type_(type), name_(NameOf(type)) {}

ExtraComponent::ExtraComponent(ComponentType type) : Type(EnumName(type)) {}

Ref<GameMessage> ExtraComponent::OnStart(GameMaster& master) {
  const Ref<ExtraComponent> keepAlive(this);  // a card skill may end it and drop it from its list
  isStarting = true;
  const ScopeExit started([this] { isStarting = false; });

  SetState(UpdateState::Start);
  const Ref<GameMessage> message = MakeMessage(master);
  ActivateCardSkills(master, "OnExtraComponentStarted:", message);
  if (GetState() == UpdateState::End) {
    const Ref<GameMessage> ending = master.NewMessage();
    ActiveOnEndSkill(master, ending);
    message->Set("OnEndMessage", ending);
  }
  return message;
}

Ref<GameMessage> ExtraComponent::OnProceedTurn(GameMaster& master, std::string_view timing) {
  if (ActTiming != timing) return nullptr;
  if (!isEternal) --LifeTime;
  return GetUpdateMessage(master);
}

void ExtraComponent::OnEvent(GameMaster&, const Ref<GameMessage>&, std::string_view) {}

Ref<GameMessage> ExtraComponent::GetUpdateMessage(GameMaster& master) {
  if (GetCompoType() == ComponentType::CardCandidate) extraData = GetCardCandidate(master, kCandidatesPerPage);
  if (GetState() != UpdateState::End) SetState(UpdateState::Updated);
  return MakeMessage(master);
}

Ref<GameMessage> ExtraComponent::OnEnd(GameMaster& master, std::string_view timing) {
  if (GetState() == UpdateState::End || !EndsAt(timing)) return nullptr;
  SetState(UpdateState::End);
  const Ref<GameMessage> message = MakeMessage(master);
  // An end in the middle of the start leaves the card skills to OnStart.
  if (!isStarting) ActiveOnEndSkill(master, message);
  return message;
}

Ref<GameMessage> ExtraComponent::OnStageClear(GameMaster&) { return nullptr; }

ComponentType ExtraComponent::GetCompoType() const {
  if (Type.empty()) return ComponentType::Null;
  const auto& kinds = Kinds();
  const int seen = kindRead_.place.load(std::memory_order_relaxed);
  if (seen >= 0 && kinds[seen].name == Type) return static_cast<ComponentType>(kinds[seen].value);
  const auto kind = Util::StringToEnum<ComponentType>(Type);  // an unknown name is logged, and reads as Null
  for (size_t place = 0; place < kinds.size(); ++place) {
    if (kinds[place].name != Type) continue;
    kindRead_.place.store(static_cast<int>(place), std::memory_order_relaxed);
    break;
  }
  return kind;
}

bool ExtraComponent::IsKind(ComponentType type) const { return ComponentKindTest(type)(*this); }

void ExtraComponent::SetState(UpdateState newState) { State = EnumName(newState); }

UpdateState ExtraComponent::GetState() const {
  return State.empty() ? UpdateState::Start : Util::StringToEnum<UpdateState>(State);
}

bool ExtraComponent::GetBoolParam(const std::string& key) const { return Params.GetOr(key, false).As<bool>(); }

void ExtraComponent::ActiveOnEndSkill(GameMaster& master, const Ref<GameMessage>& parent) {
  if (!GetBoolParam("BlockOnEndedSkill")) ActivateCardSkills(master, "OnExtraComponentEnded:", parent);
}

List<Ref<CardInfoInBattle>> ExtraComponent::GetCardCandidate(GameMaster& master, int count) const {
  const Ref<BattleSnapShot> battle = master.battleStatus;
  const int redrawsUsed = ToInt32(Param2 - Param1);
  const int first = std::max(0, redrawsUsed * kCandidatesPerPage);

  List<Ref<CardInfoInBattle>> cards;
  for (int i = first; i < IntParams.Count() && cards.Count() < count; ++i) {
    const int cardID = battle->GetNextID();
    const auto card = New<CardInfoInBattle>(CardInfo::CreateMockCardInfo(cardID, IntParams[i]));
    card->Set(&CardInfoInBattle::ID, cardID);
    card->ApplyComfortRatio(battle->ComfortRatio);
    card->Set(&CardInfoInBattle::CardBackID, battle->User->CardBackID);
    cards.Add(card);
  }
  return cards;
}

List<Ref<CardInfoInBattle>> ExtraComponent::OfferedCards() const {
  if (extraData.IsNone()) return {};
  return extraData.As<List<Ref<CardInfoInBattle>>>();
}

bool ExtraComponent::EndsAt(std::string_view timing) const { return timing.empty() || timing == ActTiming; }

Ref<GameMessage> ExtraComponent::MakeMessage(GameMaster& master) {
  const Ref<GameMessage> message = master.NewMessage(MessageType::ExtraComponent);
  return message->Numbers(ToInt32(Param1), ToInt32(Param2))->SetShown("ExtraComponent", [&] { return Clone(); });
}

void ExtraComponent::ActivateCardSkills(GameMaster& master, std::string_view prefix,
                                        const Ref<GameMessage>& parent) const {
  const std::string timing = std::string(prefix) + EnumName(GetCompoType());
  // Seldom does a card wait for a component's start or end: the battle's index says so without a look at each card.
  if (!master.AnyCardDueAt(timing)) return;
  List<int> cardIds = master.battleStatus->deck;
  cardIds.AddRange(master.battleStatus->hand);
  cardIds.AddRange(master.battleStatus->field);
  cardIds.AddRange(master.battleStatus->used);
  master.EachCardSkillActivate(cardIds, timing, parent);
}

int ExtraComponent::CasterCardID() const { return Params["CardID"].As<int>(); }

// The walks below read the kinds and change nothing, so they go over the components where they lie, without a count
// taken on each: the rules ask them several times for every card's attack.
// Most battles hold no components at all: an empty list is answered before the kind's name is looked up.
List<Ref<ExtraComponent>> ComponentsOfType(const List<Ref<ExtraComponent>>& components, ComponentType type) {
  if (components.Empty()) return {};
  const ComponentKindTest isKind(type);
  List<Ref<ExtraComponent>> found;
  for (const Ref<ExtraComponent>& component : components.Items()) {
    if (isKind(*component)) found.Add(component);
  }
  return found;
}

bool HasComponent(const List<Ref<ExtraComponent>>& components, ComponentType type) {
  if (components.Empty()) return false;
  const ComponentKindTest isKind(type);
  return std::ranges::any_of(components.Items(),
                             [&isKind](const Ref<ExtraComponent>& component) { return isKind(*component); });
}

// In the order of the list, as a sum of the components of that kind would add them.
double SumParam2(const List<Ref<ExtraComponent>>& components, ComponentType type) {
  double sum = 0;
  if (components.Empty()) return sum;
  const ComponentKindTest isKind(type);
  for (const Ref<ExtraComponent>& component : components.Items()) {
    if (isKind(*component)) sum += component->Param2;
  }
  return sum;
}

#include <cmath>

#include "battle/model/game_message.h"
#include "battle/view/scene/board_places.h"
#include "battle/view/widgets/monster_viewer.h"
#include "battle/view/widgets/swap_chance_view.h"
#include "core/colors.h"
#include "core/services/object_pool.h"
#include "platform/widgets/label.h"
#include "ui/framework/counters/num_effect.h"
#include "ui/framework/display/small_widgets.h"
#include "ui/framework/popup_msg.h"
#include "ui/widgets/boxes/talk_balloon.h"
#include "ui/widgets/runes/rune_board.h"

namespace {

constexpr float kNumberSeconds = 2;
constexpr float kRolledNumberSeconds = 2.3f;
constexpr float kStringEffectSeconds = 2.3f;
constexpr float kDeathShake = 0.08f;
// A number's height and a little: the next number over the same target stands so much higher.
constexpr float kNumberStep = 52;

// Whether a damage kind takes its attribute's colour and the pop of its relation.
bool IsAttributeKind(int damageAtb) { return damageAtb >= -1 && damageAtb <= 2; }

float PopScale(int relation, int damageAtb) {
  if (!IsAttributeKind(damageAtb)) return 1;
  return relation == 1 ? 1.33f : relation == 2 ? 0.75f : 1.f;
}

// A floating number on the overlay, over the target; shown, so that it is ready to be filled. The number may sit
// below the template's own node, which is the one that goes when the number is done.
Handle<Node> MakeNumber(const Handle<Node>& original, const Handle<Node>& overlay, const Handle<Node>& target,
                        Vec3 offset) {
  const Handle<Node> node = Instantiate(original, overlay);
  node->SetLayerWithChildren(overlay->Layer());
  ClientUtil::InitTransform(node);
  // A monster stands on its feet, where the card that strikes it lands: its numbers rise from its body instead, clear
  // of the card's own.
  const Handle<MonsterViewer> monster = target ? target->Get<MonsterViewer>() : Handle<MonsterViewer>();
  const Handle<Node> spot = monster && monster->particlePivot ? monster->particlePivot : target;
  if (spot) node->SetWorldPosition(spot->WorldPosition());
  node->SetLocalPosition(node->LocalPosition() + offset);
  node->SetActive(true);
  return node;
}

// Digits as dark as the Water colour vanish in a dark rim on a blue monster or the board: they get a light rim, set
// off from what lies behind by a dark shadow.
constexpr Color kLightRim{0xf6 / 255.f, 0xef / 255.f, 0xe0 / 255.f, 1};
constexpr Color kRimShadow{0x14 / 255.f, 0x10 / 255.f, 0x1f / 255.f, 0.9f};
constexpr float kDarkLuminance = 0.18f;

float Linear(float channel) {
  return channel <= 0.04045f ? channel / 12.92f : std::pow((channel + 0.055f) / 1.055f, 2.4f);
}

bool IsDark(Color color) {
  return 0.2126f * Linear(color.r) + 0.7152f * Linear(color.g) + 0.0722f * Linear(color.b) < kDarkLuminance;
}

void LightRim(Label& label) {
  label.outline = kLightRim;
  label.shadow = kRimShadow;
  label.shadowOffset = {0, -3};
}

// Attribute colours for the attributes and plain damage, magenta and white for the two special kinds; any other kind
// keeps the number's own colour unless `always`, which makes it white.
void ColourNumber(const Handle<NumEffect>& number, int relation, int damageAtb, bool always) {
  if (number->label && (always || IsAttributeKind(damageAtb) || damageAtb == 4 || damageAtb == 5)) {
    const Color color = ClientUtil::GetDamageColorForFont(damageAtb);
    number->SetFontColor(color.r, color.g, color.b, color.a);
    if (IsDark(color)) LightRim(*number->label);
  }
  if (number->scaleAnim) number->SetScaleAnim(PopScale(relation, damageAtb));
}

}  // namespace

Handle<Node> GameView::AddEffect_(Handle<Node> position, Handle<Node> parent, const std::string& effect, float scale) {
  if (sceneClosed) return nullptr;
  const Handle<Node> original = Resources::LoadTemplate(effect);
  if (!original) return nullptr;  // an effect that the game lacks is left out
  const Handle<Node> instance = PoolManager::Instance()->Instantiate(original);
  if (parent) {
    instance->SetParent(parent);
    instance->SetLocalScale(1);
  }
  instance->SetWorldPosition(position->WorldPosition());
  instance->SetWorldRotation(position->WorldRotation());
  if (scale != 1) instance->SetLocalScale(scale);
  return instance;
}

Handle<Node> GameView::AddEffect(Handle<Node> target, const std::string& effect, float scale) {
  return AddEffect_(target, target, effect, scale);
}

Handle<Node> GameView::AddEffect(Handle<Node> target, Handle<Node> parent, const std::string& effect, float scale) {
  return AddEffect_(target, parent, effect, scale);
}

Handle<Node> GameView::AddEffect(const std::string& path, const Handle<Node>& target, float scale,
                                 const Handle<Node>& parent) {
  return AddEffect_(target, parent ? parent : target, path, scale);
}

void GameView::AddNumEffect(const Handle<Node>& target, int64_t value, int relation, bool trace, int damageAtb) {
  int64_t first = value;
  if (damageAtb >= 0) {
    // An advantage shows half and rolls up to the hit; a disadvantage shows double and rolls down.
    if (relation == 2) first = value * 2;
    if (relation == 1) first = value / 2 + value % 2 * (value > 0 ? 1 : 0);
  }
  StartRoutine(AddNumEffect(target, first, value, relation, trace, damageAtb, Vec3{0, 0, 0}));
}

// Hits in quick succession would put their numbers on one another: the spread of a moving bar is only a few units.
// A number made while others still show over the same target takes the lowest step above it that none of them holds.
Handle<Node> GameView::MakeFloatingNumber(const Handle<Node>& target, Vec3 offset) {
  floatingNumbers_.RemoveAll([](const FloatingNumber& shown) { return !shown.target || !shown.number; });
  int step = 0;
  while (
      floatingNumbers_.Any([&](const FloatingNumber& shown) { return shown.target == target && shown.step == step; }))
    ++step;
  offset.y += kNumberStep * static_cast<float>(step);
  const Handle<Node> made = MakeNumber(numEffectPrefab, overlayLayer, target, offset);
  floatingNumbers_.Add({target, made, step});
  return made;
}

Routine GameView::AddNumEffect(Handle<Node> target, int64_t firstValue, int64_t realValue, int relation, bool trace,
                               int damageAtb, Vec3 offset) {
  if (!target || !numEffectPrefab) co_return;
  const Handle<Node> made = MakeFloatingNumber(target, offset);
  const Handle<NumEffect> number = made->GetInChildren<NumEffect>(Search::WithInactive);
  number->SetValue(firstValue);
  ColourNumber(number, relation, damageAtb, false);
  if (trace) StartRoutine(TraceNumEffect(made, target));
  const bool rolls = firstValue != realValue;
  DestroyAfter(made, rolls ? kRolledNumberSeconds : kNumberSeconds);
  // Rolls to the negated value, heals too; the template prints no sign.
  if (rolls) co_await NumEffectStatic::AnimateNum(number, firstValue, realValue);
}

Handle<NumEffect> GameView::AddNumEffectObj(const Handle<Node>& target, int64_t value, int relation, bool trace,
                                            int damageAtb) {
  return AddNumEffectObj(target, value, relation, trace, damageAtb, Vec3{0, 0, 0});
}

Handle<NumEffect> GameView::AddNumEffectObj(Handle<Node> target, int64_t value, int relation, bool trace, int damageAtb,
                                            Vec3 offset) {
  if (!numEffectPrefab) return nullptr;
  const Handle<Node> made = MakeFloatingNumber(target, offset);
  const Handle<NumEffect> number = made->GetInChildren<NumEffect>(Search::WithInactive);
  number->SetValue(value);
  ColourNumber(number, relation, damageAtb, true);
  if (trace && target) StartRoutine(TraceNumEffect(made, target));
  DestroyAfter(made, kRolledNumberSeconds);
  return number;
}

void GameView::AddStringEffect(const std::string& kind, const Handle<Node>& target) {
  AddStringEffect(target, kind, 0, "");
}

void GameView::AddStringEffect(Handle<Node> target, const std::string& kind, float delay, const std::string& text) {
  const Handle<Node>* original = strEffs.Find(kind);
  if (!original || !*original || !target) return;
  const Handle<Node> node = Instantiate(*original, target);
  ClientUtil::InitTransform(node);
  if (!text.empty()) {
    if (const Handle<Label> label = node->GetInChildren<Label>()) label->SetText(text);
  }
  if (delay <= 0) {
    node->SetActive(true);
    DestroyAfter(node, kStringEffectSeconds);
    return;
  }
  node->SetActive(false);
  After(delay, [node] {
    if (!node) return;
    node->SetActive(true);
    DestroyAfter(node, kStringEffectSeconds);
  });
}

std::string GameView::GetStringEffectValue(const std::string& key, double ratio, double amount) {
  const std::string name = ClientUtil::GetLocalStr(key);
  if (ratio != 0) return Format("{0} {1}{2:0%}", name, ratio >= 0 ? "+" : "", ratio);
  return Format("{0}{1}{2}", name, amount >= 0 ? "+" : "", amount);
}

Handle<TalkBalloon> GameView::AddTalk(Handle<Node> target, const List<std::string>& keys, float time, float scale,
                                      float x, float y) {
  List<std::string> pieces;
  for (const std::string& key : keys) pieces.AddRange(Text::Split(key, ','));
  if (pieces.Count() == 0 || !talkBalloonPrefab || !target) return nullptr;
  const int pick = std::min(static_cast<int>(Util::RandomUnit() * pieces.Count()), pieces.Count() - 1);
  const Handle<Node> node = Instantiate(talkBalloonPrefab, target);
  ClientUtil::InitTransform(node);
  node->SetLocalScale(scale);
  node->SetLocalPosition({x, y, 0});
  node->SetActive(true);
  const Handle<TalkBalloon> balloon = node->Get<TalkBalloon>();
  balloon->Show(ClientUtil::GetLocalStr(pieces[pick]), time, true);
  return balloon;
}

List<Handle<Node>> GameView::MakeParticle(const Ref<GameMessage>& message) {
  const std::string target = message->GetString("Target", "");
  List<Handle<Node>> targets;
  float scale = 1;
  if (target == "Cards") {
    for (const int id : message->Get<List<int>>("TargetIDs", {})) {
      if (const Handle<CardViewer>* card = cardMap.Find(id); card && *card) targets.Add((*card)->GetNode());
    }
  } else if (target == "Monsters") {
    for (const int id : message->Get<List<int>>("TargetIDs", {})) {
      if (const Handle<MonsterViewer>* view = monsterMap.Find(id); view && *view) {
        targets.Add((*view)->particlePivot);
      }
    }
  } else {
    const Handle<CardViewer>* card = cardMap.Find(message->CardID);
    const Handle<Node> cardNode = card && *card ? (*card)->GetNode() : nullptr;
    targets.Add(target.empty() || Text::EqualsIgnoreCase(target, "none") || target == "Me" ? cardNode
                                                                                           : GetPivot(target));
    if (cardNode && cardNode->Parent()) {
      const Handle<Node> parent = cardNode->Parent();
      scale = (parent == deckInsertPos ? deckPos : parent)->LocalScale().x;
    }
    if (message->Has("OverideScale")) scale = message->GetFloat("OverideScale");
  }
  const Handle<CardViewer>* card = cardMap.Find(message->CardID);
  const std::string atb = card && *card ? EnumName((*card)->currentAtb) : std::string();
  const std::string effect = Format(message->GetString("Particle", ""), atb);
  List<Handle<Node>> made;
  for (const Handle<Node> each : targets) {
    if (each) made.Add(AddEffect_(each, each, effect, scale));
  }
  return made;
}

Handle<Node> GameView::GetPivot(const std::string& pivot) {
  if (pivot == "Field") return fieldPos;
  if (pivot == "Deck") return deckEffPos;
  if (pivot == "RuneBoard") return runeBoard && runeBoard->IsActiveInScene() ? runeBoard->GetNode() : artifactBagBtn;
  if (pivot == "Sky") return skyPos;
  if (pivot == "LastSwapChance") {
    const Handle<Node> ball = swapChanceView->LastShownBall();
    return ball ? ball : swapChanceView->manaGrid->GetNode();
  }
  if (pivot == "EnemyField") return monsterAttackPos;
  if (pivot == "SwapChanceView") return swapChanceView->GetNode();
  if (pivot == "Used") return usedPos;
  if (pivot == "Highlight") return attackPos;
  return GetNode();
}

void GameView::UserDead() {
  OnMessage(this, EPopupMsg::ShakeCamera, {Value(kDeathShake)});
  for (const auto& [id, card] : cardMap) {
    if (!card) continue;
    const Handle<Node> node = card->GetNode();
    // A card held by a bound place stays where it is.
    const bool bound = cardPlaces.Any([&](const Handle<CardPlace>& place) {
      return place && place->cardddd == node && place->bind && place->bind->IsActive();
    });
    if (!bound) card->Die();
  }
}

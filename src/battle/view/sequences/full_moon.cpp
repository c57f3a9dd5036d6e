// The full moon: many cards react at once when it rises. Its routine shows the moon and then plays the reactions
// itself, card by card side by side, in four phases: transformations, card creations, the attacks they bring, the rest.
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/game_message.h"
#include "battle/model/skill.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/scene/routine_rows.h"
#include "battle/view/sequences/rule_icons.h"

namespace {

const RoutineRows rules{{ComponentType::FullMoon, &GameView::FullMoon}};

constexpr float kStagger = 0.1f;  // between two chains started side by side
constexpr int kCreationBaseOrder = 120;
const Vec3 kSideBySideOffset{0, -110, 0};

std::string MagicOf(const Ref<GameMessage>& message) {
  const auto skill = message->Get<Ref<Skill>>("Skill", Ref<Skill>());
  return skill ? skill->CardMagic.str() : std::string();
}

// Each card's reactions in their order, the cards in the order they are first met.
struct CardChains {
  List<int> order;
  Map<int, List<Ref<GameMessage>>> chains;

  void Add(const Ref<GameMessage>& message) {
    if (!chains.Contains(message->CardID)) {
      order.Add(message->CardID);
      chains.Set(message->CardID, {});
    }
    chains[message->CardID].Add(message);
  }
};

Routine WaitForAll(List<RoutineHandle> started) {
  for (const RoutineHandle& running : started) co_await running;
}

// What the moon's phases hand on to each other: the chains not played yet, how many cards have transformed, and the
// attacks put aside for their own phase.
struct MoonRise : Object {
  CardChains cards;
  int transforms = 0;
  List<Ref<GameMessage>> attacks;
};

// Transformations: each card's chain up to and including its first transformation.
Routine PlayTransformations(GameView& view, Ref<MoonRise> rise) {
  CardChains& cards = rise->cards;
  List<RoutineHandle> waiting;
  for (const int card : cards.order) {
    for (const Ref<GameMessage>& reaction : List<Ref<GameMessage>>(cards.chains[card])) {
      const bool transform = MagicOf(reaction) == "Transform";
      if (transform) reaction->Set("HighlightOrder", rise->transforms++);
      cards.chains[card].Remove(reaction);
      waiting.Add(view.StartRoutine(view.HandleMessage(reaction)));
      co_await Seconds(kStagger);
      if (transform) break;
    }
  }
  co_await WaitForAll(std::move(waiting));
}

// Creations: the new cards come out side by side; what follows a creation waits for the attack phase.
Routine PlayCreations(GameView& view, Ref<MoonRise> rise) {
  List<RoutineHandle> waiting;
  int creations = 1;
  for (const int card : rise->cards.order) {
    List<Ref<GameMessage>>& chain = rise->cards.chains[card];
    const int creating = chain.FindIndex([](const Ref<GameMessage>& m) { return MagicOf(m) == "CreateCard"; });
    if (creating < 0) {
      rise->attacks.AddRange(chain);
      chain.Clear();
      continue;
    }
    const Ref<GameMessage> ready = chain[creating]->children.Find(
        [](const Ref<GameMessage>& child) { return child && child->Type == MessageType::CreateCardReady; });
    if (ready) {
      ready->Set("SortingOrder", kCreationBaseOrder + creations++);
      List<Ref<GameMessage>> aside;
      for (const Ref<GameMessage>& made : List<Ref<GameMessage>>(ready->children)) {
        if (made && made->Type == MessageType::MakeCard) continue;
        aside.Add(made);
        ready->children.Remove(made);
      }
      if (rise->transforms > 1) {
        for (const Ref<GameMessage>& made : ready->children) {
          made->Set("OffsetPos", kSideBySideOffset)->Set("Depth", rise->transforms++);
        }
      }
      rise->attacks.AddRange(aside);
    }
    List<Ref<GameMessage>> upToCreation;
    for (int i = 0; i <= creating; ++i) upToCreation.Add(chain[i]);
    chain.RemoveRange(0, creating + 1);
    waiting.Add(view.StartRoutine(view.Act(std::move(upToCreation))));
    co_await Seconds(kStagger);
  }
  co_await WaitForAll(std::move(waiting));
}

// Attacks: those that may play beside others do; the rest play alone, in order.
Routine PlayAttacks(GameView& view, Ref<MoonRise> rise) {
  List<RoutineHandle> waiting;
  for (const Ref<GameMessage>& attack : rise->attacks) {
    if (!attack) continue;
    if (view.IsParallelizable(attack)) {
      waiting.Add(view.StartRoutine(view.HandleMessage(attack)));
      co_await Seconds(kStagger);
    } else {
      co_await view.HandleMessage(attack);
    }
  }
  co_await WaitForAll(std::move(waiting));
}

// The rest, and the skills of a moon that set while it rose.
Routine PlayTheRest(GameView& view, Ref<MoonRise> rise, Ref<GameMessage> message) {
  List<RoutineHandle> waiting;
  for (const int card : rise->cards.order) {
    for (const Ref<GameMessage>& rest : List<Ref<GameMessage>>(rise->cards.chains[card])) {
      waiting.Add(view.StartRoutine(view.HandleMessage(rest)));
      co_await Seconds(kStagger);
    }
  }
  if (message->Has("OnEndMessage")) {
    const auto ending = message->Get<Ref<GameMessage>>("OnEndMessage");
    for (const Ref<GameMessage>& skill : List<Ref<GameMessage>>(ending->children)) {
      if (!skill) continue;
      waiting.Add(view.StartRoutine(view.HandleMessage(skill)));
      co_await Seconds(kStagger);
    }
  }
  co_await WaitForAll(std::move(waiting));
}

}  // namespace

Routine GameView::FullMoon(Ref<GameMessage> message) {
  const Ref<ExtraComponent> rule = message->Get<Ref<ExtraComponent>>("ExtraComponent");
  // A red moon has a look of its own.
  const std::string day = master->battleStatus->isRedMoonDay ? "2" : "";
  const std::string fieldKey = "FieldEffect" + day;
  const std::string iconKey = "BuffIcon" + day;

  switch (rule->GetState()) {
    case UpdateState::Updated: RuleIcons::Update(*this, rule); co_return;
    case UpdateState::End:
      RuleIcons::FieldEffectOff(*this, rule, fieldKey, true);
      RuleIcons::Remove(*this, rule, iconKey);
      co_await Seconds(0.3f);
      co_return;
    case UpdateState::Start: break;
  }

  RuleIcons::FieldEffectOn(*this, rule, fieldKey, true);
  if (rule->Params.Contains(iconKey))
    RuleIcons::Pulse(*this, rule, iconKey, RuleIcons::ValueText(rule->Param2, RuleIcons::kPercentValue));
  co_await Seconds(0.3f);

  // The reactions are played here, so the message loop finds none left after this routine.
  const Ref<MoonRise> rise = New<MoonRise>();
  for (const Ref<GameMessage>& child : List<Ref<GameMessage>>(message->children)) {
    if (child) rise->cards.Add(child);
  }
  message->children.Clear();
  co_await PlayTransformations(*this, rise);
  co_await PlayCreations(*this, rise);
  co_await PlayAttacks(*this, rise);
  co_await PlayTheRest(*this, rise, message);
}

#include "battle/engine/battle_bots.h"

#include "battle/engine/game_master.h"
#include "battle/engine/in_game_popup_box.h"
#include "battle/model/battle_model.h"
#include "battle/rules/components/extra_component.h"
#include "battle/rules/monsters/monster_info.h"

namespace {

using Card = Ref<CardInfoInBattle>;
using Cards = List<Card>;

// Weighs up cards on a copy of the battle, because asking a card for its stats can change it.
class Board {
 public:
  explicit Board(const BattleSnapShot& battle) : state_(battle.PreviewCopy()) {}

  // Of equally good choices it always takes the same, wherever the cards lie: otherwise the swaps would never end.
  // A card in a bound slot stays where it lies: one on the field is in every trio, one in the hand in none.
  Cards BestTrio() const {
    Cards cards = CardsIn(state_->field);
    const Cards stuck = cards.Where([this](const Card& card) {
      return !card->OkayToBeInHand || card->HasSkill("HeavyCard") || IsBound(state_->field.IndexOf(card->ID));
    });
    for (int slot = 0; slot < state_->hand.Count(); ++slot) {
      if (state_->hand[slot] != EMPTY_ID && !IsBound(slot + FIELD_SIZE)) cards.Add(state_->GetBCB(state_->hand[slot]));
    }
    cards.SortBy(&CardInfoInBattle::ID);

    Cards best;
    double bestDamage = -1;
    for (int a = 0; a < cards.Count(); ++a) {
      for (int b = a + 1; b < cards.Count(); ++b) {
        for (int c = b + 1; c < cards.Count(); ++c) {
          const Cards trio{cards[a], cards[b], cards[c]};
          if (!stuck.All([&](const Card& card) { return trio.Contains(card); })) continue;
          const double damage = Multiplier(trio) * trio.Sum([this](const Card& card) { return Damage(card); });
          if (damage <= bestDamage) continue;
          best = trio;
          bestDamage = damage;
        }
      }
    }
    return best;
  }

  // The hardest hitter, or the best healer once the player is in trouble, of the cards that can be taken up.
  int LeaderSlot() const {
    const bool inTrouble = state_->User->currentHP * 2 < state_->User->maxHP;
    Cards cards = CardsIn(state_->field);
    const Cards free = cards.Where([this](const Card& card) { return !IsBound(state_->field.IndexOf(card->ID)); });
    if (!free.Empty()) cards = free;
    cards.SortByDescending([&](const Card& card) { return inTrouble ? card->GetRcv(state_) : Damage(card); });
    return state_->field.IndexOf(cards.First()->ID);
  }

  bool IsBound(int slot) const { return GameMaster::IsSlotBound(*state_, slot); }

 private:
  Cards CardsIn(const List<int>& zone) const {
    return zone.Where([](int id) { return id != EMPTY_ID; }).Select([this](int id) { return state_->GetBCB(id); });
  }

  double Damage(const Card& card) const {
    const int64_t attack = ToInt64(card->GetAtk(state_));
    const auto target = state_->DungeonInfo->GetCurrentStage()->GetTargetMonster(state_->firstTargetID);
    return target ? GameMaster::DamageOnAtb(attack, card->GetAtb(state_), target->GetAtb()) : attack;
  }

  double Multiplier(const Cards& trio) const {
    const auto sources = trio.Select([this](const Card& card) {
      return GameMaster::CombinationSource{card->GetAtb(state_), card->GetJob(), card->GetClass()};
    });
    return GameMaster::GetMultiplier(GameMaster::CalcCombination(sources, state_->User->BaseMultiplier, state_->User));
  }

  const Ref<BattleSnapShot> state_;
};

// The first field slot whose card a player can take up, or the first slot when every one is bound.
int FirstFreeSlot(const BattleSnapShot& battle) {
  for (int slot = 0; slot < battle.field.Count(); ++slot) {
    if (battle.field[slot] != EMPTY_ID && !GameMaster::IsSlotBound(battle, slot)) return slot;
  }
  return 0;
}

}  // namespace

Ref<UserAction> BestCombinationBot(const BattleSnapShot& battle) {
  const Board board(battle);
  const List<int> wanted = board.BestTrio().Select(&CardInfoInBattle::ID);
  const int fieldSlot = battle.field.FindIndex([&](int id) { return !wanted.Contains(id); });
  const int handSlot = battle.hand.FindIndex([&](int id) { return wanted.Contains(id); });
  if (fieldSlot >= 0 && handSlot >= 0) return New<UserAction>("SwapCard", fieldSlot, handSlot);
  return New<UserAction>("Attack", board.LeaderSlot());
}

Ref<UserAction> BlindBot(const BattleSnapShot& battle) { return New<UserAction>("Attack", FirstFreeSlot(battle)); }

Ref<UserAction> DiscardBot(const BattleSnapShot& battle) { return New<UserAction>("Discard", FirstFreeSlot(battle)); }

bool PlayOut(GameMaster& engine, Bot bot, int turnLimit) {
  while (!engine.battleStatus->Clear && engine.IsUserAlive() && engine.battleStatus->turn < turnLimit) {
    // A page of a story waits for a tap, as a player would give it.
    const Ref<InGamePopupBox> page = engine.battleStatus->currentPopupBox;
    // A hero on offer is taken before the next move: the first of the three, as a draft's first pick.
    const Ref<ExtraComponent> offer = engine.battleStatus->DungeonInfo->ExtraComponents.Find(
        [](const Ref<ExtraComponent>& rule) { return !rule->OfferedCards().Empty(); });
    const Ref<UserAction> move = page && page.Is<IGPB_Story>() ? New<UserAction>("StartClose", 0, page->ID)
                                 : offer                       ? New<UserAction>("PickExtraCard", 0, offer->IDInBattle)
                                                               : bot(*engine.battleStatus);
    if (!engine.Action(move)) throw ArgumentError(Format("the battle refused a bot's {0}", move->Action));
  }
  return engine.battleStatus->Clear;
}

#include "battle/engine/battle_bots.h"

#include "battle/engine/game_master.h"
#include "battle/engine/in_game_popup_box.h"
#include "battle/model/battle_model.h"
#include "battle/rules/monsters/monster_info.h"

namespace {

using Card = Ref<CardInfoInBattle>;
using Cards = List<Card>;

// Weighs up cards on a copy of the battle, because asking a card for its stats can change it.
class Board {
 public:
  explicit Board(const BattleSnapShot& battle) : state_(battle.PreviewCopy()) {}

  // Of equally good choices it always takes the same, wherever the cards lie: otherwise the swaps would never end.
  Cards BestTrio() const {
    Cards cards = CardsIn(state_->field);
    const Cards stuck =
        cards.Where([](const Card& card) { return !card->OkayToBeInHand || card->HasSkill("HeavyCard"); });
    cards.AddRange(CardsIn(state_->hand));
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

  // The hardest hitter, or the best healer once the player is in trouble.
  int LeaderSlot() const {
    const bool inTrouble = state_->User->currentHP * 2 < state_->User->maxHP;
    Cards cards = CardsIn(state_->field);
    cards.SortByDescending([&](const Card& card) { return inTrouble ? card->GetRcv(state_) : Damage(card); });
    return state_->field.IndexOf(cards.First()->ID);
  }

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

}  // namespace

Ref<UserAction> BestCombinationBot(const BattleSnapShot& battle) {
  const Board board(battle);
  const List<int> wanted = board.BestTrio().Select(&CardInfoInBattle::ID);
  const int fieldSlot = battle.field.FindIndex([&](int id) { return !wanted.Contains(id); });
  const int handSlot = battle.hand.FindIndex([&](int id) { return wanted.Contains(id); });
  if (fieldSlot >= 0 && handSlot >= 0) return New<UserAction>("SwapCard", fieldSlot, handSlot);
  return New<UserAction>("Attack", board.LeaderSlot());
}

Ref<UserAction> BlindBot(const BattleSnapShot&) { return New<UserAction>("Attack", 0); }

Ref<UserAction> DiscardBot(const BattleSnapShot&) { return New<UserAction>("Discard", 0); }

bool PlayOut(GameMaster& engine, Bot bot, int turnLimit) {
  while (!engine.battleStatus->Clear && engine.IsUserAlive() && engine.battleStatus->turn < turnLimit) {
    // A page of a story waits for a tap, as a player would give it.
    const Ref<InGamePopupBox> page = engine.battleStatus->currentPopupBox;
    const Ref<UserAction> move =
        page && page.Is<IGPB_Story>() ? New<UserAction>("StartClose", 0, page->ID) : bot(*engine.battleStatus);
    if (!engine.Action(move)) throw ArgumentError(Format("the battle refused a bot's {0}", move->Action));
  }
  return engine.battleStatus->Clear;
}

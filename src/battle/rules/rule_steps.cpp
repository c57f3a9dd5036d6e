/*
 * Gives battle rules their shared steps: some helpers pick monsters out of the stage, others
 * change the battle and build the messages that tell of it. Messages form a tree, so a helper that
 * takes a parent hangs its results there, while one that returns a message leaves that to its
 * caller. New cards are prepared as a group before each is stowed, and discarding drives shuffles
 * and card use in one loop.
 */
#include "battle/rules/rule_steps.h"

#include "battle/model/battle_model.h"
#include "battle/rules/monsters/monster_info.h"
#include "data/master/master_card.h"

Ref<GameMessage> SelfOrChild(const Ref<GameMessage>& parent, MessageType type) {
  if (parent->Is(type)) return parent;
  return parent->children.Find([type](const Ref<GameMessage>& child) { return child->Is(type); });
}

List<Ref<MonsterInfo>> LivingMonsters(const GameMaster& master) {
  List<Ref<MonsterInfo>> living = master.UntreatedMonsters();
  // Untreated monsters can include some that are no longer living, so the list is filtered a
  // second time.
  std::erase_if(living.Items(), [](const Ref<MonsterInfo>& monster) { return !monster->IsLiving(); });
  return living;
}

List<int> IdsOf(const List<Ref<MonsterInfo>>& monsters) { return monsters.Select(&MonsterInfo::ID); }

// Searches outwards from the monster's place in the whole row, stepping over treated ones. In a
// row A, B, C, D with B treated, the neighbours of C are A and D. Only the treated flag counts
// here, not hit points, and a monster that is not in the row gets two empty neighbours.
Neighbours NeighboursOf(const GameMaster& master, const Ref<MonsterInfo>& mi) {
  const Ref<StageInfo> stage = master.CurrentStage();
  const List<Ref<MonsterInfo>>& row = stage->Monsters;
  const int index = row.FindIndex([&](const Ref<MonsterInfo>& monster) { return monster->ID == mi->ID; });
  if (index < 0) return {};

  const auto nearest = [&](int step) -> Ref<MonsterInfo> {
    for (int i = index + step; row.HasIndex(i); i += step) {
      if (!row[i]->treated) return row[i];
    }
    return nullptr;
  };
  return {nearest(-1), nearest(+1)};
}

Ref<GameMessage> MakeDebuffsMessage(const GameMaster& master, const Ref<MonsterInfo>& mi) {
  return master.ScreenMessage(MessageType::UpdateMonsterDebuffs)
      ->Show(RuleValue::MonID, mi->ID)
      ->Show("MonsterInfo", mi);
}

Ref<GameMessage> MakeRetreatMessage(const GameMaster& master, const Ref<MonsterInfo>& mi,
                                    const List<Ref<MonsterInfo>>& remaining) {
  return master.NewMessage(MessageType::RetreatMonster)->Numbers(mi->ID)->Set("Order", IdsOf(remaining));
}

Ref<GameMessage> HitByMonster(GameMaster& master, const Ref<MonsterInfo>& target, int64_t damage, bool selfDamage) {
  // The mark goes on before AfterDamage receives the same message, so the follow-up can already
  // see that a monster dealt the hit.
  const Ref<GameMessage> hit = target->OnFixedDamage(master, damage)->Set(RuleValue::DamagedByMonster, true);
  target->AfterDamage(master, hit, nullptr, selfDamage);
  return hit;
}

void StripDeathDefences(const Ref<MonsterInfo>& target) {
  target->RemoveSkill(SkillType::Invincibility);
  target->RemoveSkill(MonsterEvent::BeforeDie);
  target->RemoveSkill(MonsterEvent::Die);
}

Ref<CardInfoInBattle> CreateFullyGrownCard(GameMaster& master, const Ref<MasterCard>& masterCard) {
  return master.CreateCardDuringBattle(masterCard->ID, masterCard->MaxLv, masterCard->LvLimit.Count(), false);
}

void ImprintCard(GameMaster& master, const Ref<CardInfoInBattle>& card, const Ref<MonsterInfo>& maker) {
  card->Set(&CardInfoInBattle::attribute, maker->atb);
  card->Set(&CardInfoInBattle::job,
            static_cast<Job>(master.RandomRange(static_cast<int>(Job::Knight), static_cast<int>(Job::Priest) + 1)));
  card->Set(&CardInfoInBattle::madeByMonster, true);
  card->Set(&CardInfoInBattle::MadeBy, maker->MasterMonsterID);
}

void AnnounceNewCard(const Ref<GameMessage>& message, const Ref<CardInfoInBattle>& card, int index, int count) {
  message->Numbers(count)->Show("CardInfo", card)->Set("Depth", index);
  // Only the last card carries the delay: of three cards with depths 0, 1 and 2, it is the one
  // with depth 2.
  if (index == count - 1) message->Set("Delay", 0.5f);
}

void DealNewCards(GameMaster& master, const List<Ref<CardInfoInBattle>>& cards, bool toDeck,
                  const Ref<GameMessage>& parent) {
  // The new cards may already be among the player's cards, so they are taken out here; otherwise
  // they would be passed as old and new at once.
  const auto oldCards =
      master.User()->cardinfos.Where([&](const Ref<CardInfoInBattle>& card) { return !cards.Contains(card); });
  master.ApplyPreApplySkillsInBattle(oldCards, cards, parent);
  for (const auto& card : cards) parent->Add(StowCard(master, card, toDeck));
}

Ref<GameMessage> StowCard(GameMaster& master, const Ref<CardInfoInBattle>& card, bool toDeck) {
  return toDeck ? master.InsertIntoDeck(card, false) : master.UseCard(card, false);
}

void DiscardFromDeck(GameMaster& master, double count, int sourceID, const Ref<GameMessage>& parent) {
  const Ref<GameMessage> ready = master.NewMessage(MessageType::DiscardDeckReady)->Numbers(sourceID);
  int shuffles = 0;
  int indexSinceShuffle = 0;
  // The count may be fractional and then rounds up: 2.5 discards three cards, at 0, 1 and 2. Zero
  // or less discards none, yet the ready message is still added to the parent.
  for (int discarded = 0; discarded < count; ++discarded) {
    // A deck that has run out is shuffled even when the trash gives it nothing: the shuffle still grants its swap
    // chances and wakes the monsters. Only the discards stop when no card came.
    // The discard's message comes first and takes its id before the shuffle's, but stands after it in the tree.
    const Ref<GameMessage> discard = master.NewMessage(MessageType::DiscardDeck);
    if (master.battleStatus->deck.Empty()) {
      ready->Add(master.Shuffle(false));
      ++shuffles;
      // The index counts from the last shuffle. With two cards in the deck and three to discard,
      // the messages carry 0, 1 and, after the shuffle, 0 again.
      indexSinceShuffle = 0;
    }
    if (master.battleStatus->deck.Empty()) break;

    // The end of the list is the top of the deck. It is read anew each time round, so the loop
    // relies on UseCard having taken the previous card out.
    const Ref<CardInfoInBattle> top = master.GetBCB(master.battleStatus->deck.Last());
    discard->Set("Index", indexSinceShuffle++);
    discard->Add(master.UseCard(top, false));
    discard->Set("DiscardedCardID", top->ID);
    ready->Add(discard);
  }
  parent->Add(ready);

  for (int i = 0; i < shuffles; ++i) {
    // The monsters are fetched again for each shuffle, since their reaction to one may change who
    // is still in play for the next.
    for (const auto& monster : master.UntreatedMonsters()) {
      master.OnMonsterEvent(monster, MonsterEvent::UserCardShuffle, parent);
    }
  }
}

List<int> FieldAndHand(const Ref<BattleSnapShot>& battleStatus) {
  List<int> slots = battleStatus->field;
  slots.AddRange(battleStatus->hand);
  return slots;
}

#pragma once

#include "battle/engine/game_master.h"

struct MasterCard;

// Steps that monster skills, battle rules and artifacts have in common.

// The parent itself when it is of that type, else its first direct child that is; empty when there is none.
Ref<GameMessage> SelfOrChild(const Ref<GameMessage>& parent, MessageType type);

// The monsters of the current stage that are in play and have hit points left, in stage order.
List<Ref<MonsterInfo>> LivingMonsters(const GameMaster& master);
List<int> IdsOf(const List<Ref<MonsterInfo>>& monsters);

// The nearest monsters in play on each side of one monster; empty where there is none.
struct Neighbours {
  Ref<MonsterInfo> left;
  Ref<MonsterInfo> right;
};
Neighbours NeighboursOf(const GameMaster& master, const Ref<MonsterInfo>& mi);

// The screen's update of a monster's debuffs: a leaf that no rule reads back.
Ref<GameMessage> MakeDebuffsMessage(const GameMaster& master, const Ref<MonsterInfo>& mi);
// `remaining` are the monsters that the view lines up afterwards.
Ref<GameMessage> MakeRetreatMessage(const GameMaster& master, const Ref<MonsterInfo>& mi,
                                    const List<Ref<MonsterInfo>>& remaining);

// Fixed damage from a monster's skill, with all that follows a hit. The caller appends the message.
Ref<GameMessage> HitByMonster(GameMaster& master, const Ref<MonsterInfo>& target, int64_t damage,
                              bool selfDamage = true);
// Takes away whatever could save the monster from the next hit or answer its death.
void StripDeathDefences(const Ref<MonsterInfo>& target);

// A new card at its highest level and grade.
Ref<CardInfoInBattle> CreateFullyGrownCard(GameMaster& master, const Ref<MasterCard>& masterCard);
// Gives a monster-made card the monster's element and a random class job.
void ImprintCard(GameMaster& master, const Ref<CardInfoInBattle>& card, const Ref<MonsterInfo>& maker);
// Fills in the message that shows card `index` of `count` new ones.
void AnnounceNewCard(const Ref<GameMessage>& message, const Ref<CardInfoInBattle>& card, int index, int count);
// Applies the deck's passive skills to new cards, then stows each.
void DealNewCards(GameMaster& master, const List<Ref<CardInfoInBattle>>& cards, bool toDeck,
                  const Ref<GameMessage>& parent);
// Puts a card at a random place in the deck, or on the used pile without running its skills.
Ref<GameMessage> StowCard(GameMaster& master, const Ref<CardInfoInBattle>& card, bool toDeck);

// Discards from the top of the deck, reshuffling when it runs out; the monsters hear of each shuffle afterwards.
// `sourceID` tells the view what caused it. Nothing happens when deck and used pile are both empty.
void DiscardFromDeck(GameMaster& master, double count, int sourceID, const Ref<GameMessage>& parent);
// The field's slots followed by the hand's, empty ones included.
List<int> FieldAndHand(const Ref<BattleSnapShot>& battleStatus);

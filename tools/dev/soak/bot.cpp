/*
 * Rolls the user actions that a soak battle is played with. NextMove goes by the state of the
 * engine to move: not begun, player fallen, a box waiting, or free play, with AnswerBox and
 * PlayCards settling the last two. Junk makes malformed actions, and Look reads a battle or tries
 * moves on a copy. NextMove and Junk just return an action, which the caller has to apply. One
 * bot's rolls come from a single Dice, so adding, dropping or reordering a roll shifts the later
 * choices of the same seed.
 */
#include "dev/soak/bot.h"

#include "battle/engine/engine_support.h"
#include "battle/engine/in_game_popup_box.h"
#include "battle/model/battle_model.h"
#include "battle/model/endless_rule_error.h"
#include "battle/rules/components/extra_component.h"
#include "battle/rules/monsters/monster_info.h"
#include "data/master/master_data.h"
#include "dev/soak/vocabulary.h"

namespace Soak {
namespace {

// Leaves UserId unset; NextMove fills it in before it returns a move.
Ref<UserAction> Say(const char* verb, int param1 = 0, int param2 = 0, int param3 = 0) {
  const auto action = New<UserAction>(verb, param1, param2);
  action->Param3 = param3;
  return action;
}

// Fills the selector slot by slot: -1 marks a free slot, and Confirm is sent when none is left.
// With Selected {4, -1, -1} freeSlot is 1, so the rolled candidate goes to slot 1.
Ref<UserAction> PickCards(Dice& dice, const BigCardSelectorData& offer, int boxID) {
  const int freeSlot = offer.Selected.IndexOf(-1);
  const int candidate = dice.Between(0, offer.CandidateCnt - 1);
  if (dice.Percent(10)) return Say(dice.Percent(50) ? "Mulligan" : "AdMulligan", 0, boxID);
  // Sends what slot 0 holds, not the slot's number. With nothing chosen yet that is -1.
  if (dice.Percent(5)) return Say("Unselected", offer.Selected[0], boxID, 0);
  return freeSlot < 0 ? Say("Confirm", 0, boxID) : Say("Selected", candidate, boxID, freeSlot);
}

}  // namespace

Ref<UserAction> Bot::NextMove(const Match& match) {
  const GameMaster& engine = *match.EngineToMove();
  const BattleSnapShot& state = *engine.battleStatus;
  Ref<UserAction> move;
  if (!state.Initialized) {
    move = Say("GameStart");
  } else if (!engine.IsUserAlive()) {
    // A replay skips whatever else a fallen player sends.
    const bool offered =
        state.currentPopupBox.Is<IGPB_DefeatPopup>() || state.currentPopupBox.Is<IGPB_MineContinuePopup>();
    // The roll comes last, so it is spent only on an offer that may be taken. From a continueCnt
    // of 2 on the bot ends the battle, which keeps it from resurrecting without end.
    const bool goesOn = offered && resurrects && state.continueCnt < 2 && dice_.Percent(70);
    move = goesOn ? Say("Resurrect", 100, state.currentPopupBox->ID) : Say("ActBattleEnd");
  } else {
    move = state.currentPopupBox ? AnswerBox(*state.currentPopupBox) : PlayCards(engine);
  }
  move->UserId = state.User->objectId;
  return move;
}

Ref<UserAction> Bot::AnswerBox(const InGamePopupBox& box) {
  if (const auto* selector = dynamic_cast<const IGPB_BigCardSelector*>(&box))
    return PickCards(dice_, *selector->data, box.ID);
  if (const auto* waves = dynamic_cast<const IGPB_NextMonsterPopup*>(&box)) {
    if (dice_.Percent(25)) return Say("NextMonsterMulligan", 0, box.ID);
    return Say("NextMonsterSelect", dice_.Between(0, waves->infos.Count() - 1), box.ID);
  }
  if (dynamic_cast<const IGPB_MastersLabArtifact*>(&box)) return Say("Select", 0, box.ID, dice_.Between(0, 1));
  // Boxes of all other kinds get this pair. givesUp is tested before the roll, so turning it off
  // also changes the later rolls of that seed.
  return Say(givesUp && dice_.Percent(15) ? "Stop" : "Continue", 0, box.ID);
}

// The tests run in order, and each takes its share of what the earlier ones left, so moving one
// changes how often the rest come up. With no offer and no myth card, half of the calls end at
// Attack or PassMyTurn.
Ref<UserAction> Bot::PlayCards(const GameMaster& engine) {
  const BattleSnapShot& state = *engine.battleStatus;
  const int field = dice_.Between(0, FIELD_SIZE - 1);
  const int hand = dice_.Between(0, state.hand.Count() - 1);
  const int other = dice_.Between(0, FIELD_SIZE - 1);

  const auto offer = state.DungeonInfo->ExtraComponents.Find([](const auto& rule) { return rule->extraData.IsList(); });
  if (offer && dice_.Percent(30))
    return Say(dice_.Percent(50) ? "PickExtraCard" : "ExtraCardMulligan", other, offer->IDInBattle);
  if (state.myth != EMPTY_ID && dice_.Percent(20)) {
    return dice_.Percent(50) ? Say("DropMythCardInField", field) : Say("DropMythCardInHand", hand);
  }
  if (dice_.Percent(50)) return state.field.Contains(EMPTY_ID) ? Say("PassMyTurn") : Say("Attack", field);
  // One in 200 of the calls that get this far, so about one in 400 of all when there is neither an
  // offer nor a myth card.
  if (givesUp && dice_.Between(0, 199) == 0) return Say("ActBattleEnd");
  if (dice_.Percent(4))
    return Say(dice_.Pick<const char*>({"GameResume", "AddHand", "CheatUseCard", "OnMyTurn"}), field);

  const List<Ref<MonsterInfo>> monsters = engine.UntreatedMonsters();
  // With no untreated monster left, -1 is sent as the target, and Pick is not asked to choose from
  // an empty list.
  const int target = monsters.Empty() ? -1 : dice_.Pick(monsters)->ID;
  // All eleven actions are built and one is kept. SwapCard stands twice, so it comes up 2 times in
  // 11. A roll written inside this list would be spent whichever verb wins.
  const auto move = dice_.Pick<Ref<UserAction>>(
      {Say("SwapCard", field, hand), Say("SwapCard", field, hand), Say("SwapCardInField", field, other),
       Say("SwapCardInHand", hand, other), Say("SetFirstTarget", target), Say("Discard", field),
       Say("SuperSwap", hand, field), Say("SuperDiscard", field), Say("ThreeDiscardTrick"), Say("FlipTop"),
       Say("PassMyTurn")});
  move->ExtraBool = dice_.Percent(50);
  return move;
}

Ref<UserAction> Bot::Junk(const Match& match) {
  static const List<int> kNumbers = {
      -1, -99, 0, 3, 7, 100000, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
  // Besides odd words the list holds verbs that NextMove sends too, so that a known verb meets
  // wild numbers. The second entry differs from Attack by its case alone.
  static const List<std::string> kVerbs = {"",
                                           "attack",
                                           "BattleEnd",
                                           "PvpAddMonster",
                                           "OpponentDie",
                                           "Attack",
                                           "SwapCard",
                                           "SwapCardInField",
                                           "SwapCardInHand",
                                           "SetFirstTarget",
                                           "Discard",
                                           "SuperSwap",
                                           "SuperDiscard",
                                           "DropMythCardInHand",
                                           "DropMythCardInField",
                                           "PickExtraCard",
                                           "ExtraCardMulligan",
                                           "CheatUseCard",
                                           "Selected",
                                           "Unselected",
                                           "Confirm",
                                           "NextMonsterSelect"};
  const GameMaster& engine = *match.EngineToMove();
  // A battle that has not begun or that waits for a fallen player records things that no replay applies.
  if (!engine.battleStatus->Started || !engine.IsUserAlive()) return New<UserAction>("Nonsense", 0, -1);

  const auto junk = New<UserAction>(dice_.Pick(kVerbs));
  for (int* param : {&junk->Param1, &junk->Param2, &junk->Param3}) *param = dice_.Pick(kNumbers);
  // One in five names a stranger. The others name some player of the match, who need not be the
  // one to move.
  junk->UserId = dice_.Percent(20) ? "Stranger" : dice_.Pick(match.engines)->User()->objectId;
  return junk;
}

void Bot::Look(const Match& match) {
  // Any engine of the match may be asked, not just the one to move.
  const GameMaster& engine = *dice_.Pick(match.engines);
  if (!engine.battleStatus->Started || !engine.IsUserAlive()) return;
  const int question = dice_.Between(0, 3);
  const int slot = dice_.Between(0, FIELD_SIZE - 1);
  // EndlessRuleError alone is caught; another exception from a preview or a description goes on to
  // the caller.
  try {
    if (question == 0) return Describe(engine);
    // The whole engine is copied, so that even a travel in time stays within the preview.
    const auto preview = CopyGraph(engine, &ClassOf<MasterData>()).Cast<GameMaster>();
    if (question == 1) preview->GetActivatableSkills(slot);
    if (question == 2) preview->Action(Say("Attack", slot));
    if (question == 3) preview->Action(Say("SwapCard", slot, 0));
  } catch (const EndlessRuleError&) {
    // The move would have run away. It was only a thought, so the battle goes on.
  }
}

// The answers are dropped, as the calls are made for what might fail on the way. They run on the
// live engine and not on a copy, so a call added here must leave the battle as it is.
void Bot::Describe(const GameMaster& engine) {
  const Ref<BattleSnapShot> state = engine.battleStatus;
  Clone(state);
  for (const auto& monster : engine.UntreatedMonsters()) {
    for (const auto& row : monster->GetSkills()) row->GetName(monster);
    for (const auto& skill : monster->GetActivatableSkills(state)) skill->GetName(monster), skill->GetDesc();
  }
  for (const auto& combination : state->combos) combination->GetTitle();
  const auto card = engine.GetBCB(dice_.Pick(engine.FieldAndHand()));
  if (!card) return;
  card->GetName();
  for (const auto& slot : card->SkillMetaDatas) engine.GetDummySkill(card->ID, slot->MasterSkillID)->GetDesc(state);
  for (const auto& skill : card->skills) skill->GetExtraStr(state);
}

}  // namespace Soak

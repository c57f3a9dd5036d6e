#include <map>

#include "battle/engine/in_game_popup_box.h"
#include "battle/model/battle_user.h"
#include "battle/model/card_combination_info.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/model/dungeon_info.h"
#include "battle/model/user_buff.h"
#include "battle/rules/components/extra_component.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/view/game_view_fixture.h"
#include "battle/view/widgets/card_control_center.h"
#include "battle/view/widgets/extra_component_icon.h"
#include "battle/view/widgets/in_game_popup_view.h"
#include "battle/view/widgets/monster_viewer.h"
#include "data/master/general_reward.h"
#include "data/master/master_records.h"
#include "data/master/master_table.h"
#include "data/master/master_ui_skin.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/widget.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/counters/num_effect.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/widgets/results/reward_bar.h"
#include "ui/widgets/runes/rune_board.h"

namespace {

// Where a card stands, as a player would tell it: a pile and a place in it, a slot, or nowhere.
std::string SpotOf(const GameView& view, const Handle<CardViewer>& card) {
  const Handle<Node> node = card->GetNode();
  if (!node->IsActive()) return "hidden";
  for (int i = 0; i < view.fieldPlaces.Count(); ++i) {
    if (view.fieldPlaces[i]->realCard == card) return Format("field {0}", i);
  }
  for (int i = 0; i < view.handPlaces.Count(); ++i) {
    if (view.handPlaces[i]->realCard == card) return Format("hand {0}", i);
  }
  if (view.ccc->myth && view.ccc->myth->cardddd == node) return "myth";
  const Handle<Node> parent = node->Parent();
  const bool faceUp = card->showFrontSide;
  if (parent == view.deckPos) return Format("deck {0}{1}", ToInt32(node->LocalPosition().y), faceUp ? " up" : "");
  if (parent == view.usedPos)
    return Format("used {0}{1}", card->panelDepth() - GameView::USED_BASE_DEPTH, faceUp ? " up" : "");
  if (parent == view.previewGrid->GetNode()) return "deck top";
  return "elsewhere";
}

// Where the battle state puts each card.
std::map<int, std::string> SpotsInState(const BattleSnapShot& state) {
  std::map<int, std::string> spots;
  for (int i = 0; i < state.deck.Count(); ++i) spots[state.deck[i]] = Format("deck {0}", i);
  for (int i = 0; i < state.used.Count(); ++i) spots[state.used[i]] = Format("used {0}", i);
  for (int i = 0; i < state.field.Count(); ++i) {
    if (state.field[i] != EMPTY_ID) spots[state.field[i]] = Format("field {0}", i);
  }
  for (int i = 0; i < state.hand.Count(); ++i) {
    if (state.hand[i] != EMPTY_ID) spots[state.hand[i]] = Format("hand {0}", i);
  }
  for (const int id : state.deckFlipped) spots[id] = "deck top";
  if (state.myth != EMPTY_ID) spots[state.myth] = "myth";
  return spots;
}

std::map<int, std::string> SpotsOnScreen(const GameView& view) {
  std::map<int, std::string> spots;
  for (const auto& [id, card] : view.cardMap) {
    const std::string spot = SpotOf(view, card);
    if (spot != "elsewhere" && spot != "hidden") spots[id] = spot;
  }
  return spots;
}

Ref<CardCombinationInfo> Combination(CardCombinationType type, const std::string& title, double add, int skill) {
  const Ref<CardCombinationInfo> combination = New<CardCombinationInfo>(type, 2.0);
  combination->SetName(title);
  combination->ValueToAdd = add;
  combination->SkillID = skill;
  return combination;
}

}  // namespace

// The board as a resumed battle shows it, rebuilt from the state, so that every view stands where it belongs.
class BoardHelpersTest : public GameViewTest {
 protected:
  BoardHelpersTest() {
    view->ForceUpdateBattleScene();
    Settle();
  }

  // The views that a rebuild leaves, as their places and piles, with the monsters' slots and the texts.
  std::string Board() {
    std::string board;
    for (const auto& [id, spot] : SpotsOnScreen(*view)) board += Format("card {0}: {1}\n", id, spot);
    for (const auto& [id, monster] : view->monsterMap) {
      board += Format("monster {0} at {1}\n", id, ToInt32(monster->GetNode()->LocalPosition().x));
    }
    board += view->currentTurnText->GetText() + "\n" + view->combinationText->GetText();
    return board;
  }
};

TEST_F(BoardHelpersTest, RebuildingPutsEveryCardAndMonsterWhereTheStateHasThem) {
  Act("SwapCard", 0, 0);
  Act("Attack", 1);
  const Ref<BattleSnapShot> state = master->battleStatus;
  view->ForceUpdateBattleScene();
  Settle();
  EXPECT_EQ(SpotsOnScreen(*view), SpotsInState(*state));
  Shot("battle-rebuilt");
  const List<Ref<MonsterInfo>> monsters = master->UntreatedMonsters();
  ASSERT_EQ(view->monsterMap.Count(), monsters.Count());
  for (int i = 0; i < monsters.Count(); ++i) {
    const Handle<MonsterViewer> shown = view->monsterMap[monsters[i]->ID];
    EXPECT_TRUE(shown->IsActive());
    EXPECT_EQ(shown->GetNode()->LocalPosition(), GameView::GetMonsterPos(i, monsters.Count()));
  }
  // Rebuilding again gives the same board, and the myth place is listed once however often it is shown.
  const std::string first = Board();
  const int places = view->cardPlaces.Count();
  for (int i = 0; i < 3; ++i) view->SetActiveMythPlace(true);
  EXPECT_EQ(view->cardPlaces.Count(), places + (state->AppearedMyth ? 0 : 1));
  view->ForceUpdateBattleScene();
  view->ForceUpdateBattleScene();
  Settle();
  EXPECT_EQ(view->cardPlaces.Count(), places);
  EXPECT_EQ(Board(), first);
  ExpectBoardMatchesEngine();
}

TEST_F(BoardHelpersTest, AnExchangeIsPreviewedOnACopyAndTheCardUnderTheHeldOneMakesWay) {
  const Ref<BattleSnapShot> state = master->battleStatus;
  ASSERT_GT(state->hand.Count(), 1);
  const Handle<CardViewer> fieldCard = view->cardMap[state->field[1]];
  const Handle<CardViewer> handCard = view->cardMap[state->hand[1]];
  const uint64_t before = state->Digest();
  const Vec3 fieldAt = fieldCard->GetNode()->LocalPosition();
  const Vec3 handAt = handCard->GetNode()->LocalPosition();

  view->SwapPreview(4, 1);  // a hand card held over the middle field card
  engine->StepFor(0.1f);
  Shot("battle-swap-preview");
  EXPECT_EQ(state->Digest(), before);
  EXPECT_EQ(master->battleStatus, state);
  EXPECT_NEAR(fieldCard->GetNode()->LocalPosition().y, fieldAt.y - 50, 0.01);
  EXPECT_EQ(handCard->GetNode()->LocalPosition(), handAt);
  view->CancelPreview(0.15f);
  engine->StepFor(0.2f);
  EXPECT_NEAR((fieldCard->GetNode()->WorldPosition() - view->fieldPlaces[1]->GetNode()->WorldPosition()).Length(), 0,
              0.01);

  view->SwapPreview(1, 4);  // and the other way round
  engine->StepFor(0.1f);
  EXPECT_NEAR(handCard->GetNode()->LocalPosition().y, handAt.y + 50, 0.01);
  view->RollbackCombination();
  view->CancelPreview(0.15f);
  engine->StepFor(0.2f);
  EXPECT_EQ(state->Digest(), before);
}

TEST_F(BoardHelpersTest, PreviewsOfEmptySlotsAndStrayCodesDoNothing) {
  const Ref<BattleSnapShot> state = master->battleStatus;
  const uint64_t before = state->Digest();
  const int kept = state->hand[0];
  // An empty hand slot has no card to push aside.
  state->hand[0] = EMPTY_ID;
  view->PreviewMythCardOnHand(0);
  view->SwapPreview(3, 0);
  state->hand[0] = kept;
  view->PreviewMythCardOnHand(40);
  view->PreviewMythCardOnField(0);  // no myth card is held
  view->DiscardPreview(7);
  engine->StepFor(0.2f);
  EXPECT_EQ(state->Digest(), before);
  for (const auto& [id, card] : view->cardMap) EXPECT_FALSE(Tween::IsAnyRunning(card)) << id;
}

TEST_F(BoardHelpersTest, TitlesOfOneSkillShowOnceWithTheirCountAndAddingOnesFollowAfterABlankLine) {
  const List<Ref<CardCombinationInfo>> combinations{
      Combination(CardCombinationType::Double, "Pair", 0, EMPTY_ID),
      Combination(CardCombinationType::Special, "War cry", 0, 12),
      Combination(CardCombinationType::Special, "War cry", 0, 12),
      Combination(CardCombinationType::Classic, "", 0, EMPTY_ID),
      Combination(CardCombinationType::Fire, "Embers", 40, EMPTY_ID),
  };
  view->UpdateCombinationText(1.236, combinations, CardViewer::StatAniType::None);
  EXPECT_EQ(view->combinationText->GetText(), "Pair\nWar cry x2\n\n+Embers");
  EXPECT_FLOAT_EQ(static_cast<float>(view->totalMulText->getTargetValue()), 1.24f);
  view->UpdateCombinationText(2, {combinations[4]}, CardViewer::StatAniType::SwapPreview);
  EXPECT_EQ(view->combinationText->GetText(), "+Embers");
  EXPECT_EQ(GameView::MakeComboStr(combinations.GetRange(0, 2)), "Double,Special");
  EXPECT_EQ(GameView::MakeComboStr({}), "");
  view->RollbackCombination();
}

TEST_F(BoardHelpersTest, RulesShareABoardEffectAndShowTheirValuesByKind) {
  const auto rule = [&](ComponentType type, double param2, Dict params) {
    const Ref<ExtraComponent> component = New<ExtraComponent>(type);
    component->Param2 = param2;
    component->Params = std::move(params);
    component->IDInBattle = view->extraComponentIconController->GetIconCount() + 900;
    return component;
  };
  const Dict poison{{"FieldEffect", "Fx/Smoke"}, {"BuffIcon", "icon_skull"}};
  view->UpdateExtraComponent(rule(ComponentType::DamageAll, 7, poison));
  view->UpdateExtraComponent(rule(ComponentType::AllEnemyDamageOnTime, 7, poison));
  EXPECT_EQ(view->fieldEffUsingCount["Fx/Smoke"], 2);
  const Handle<Node> shared = view->fieldEffs["Fx/Smoke"];
  view->ResetExtraComponents();
  EXPECT_EQ(view->fieldEffUsingCount["Fx/Smoke"], 0);
  EXPECT_FALSE(shared->IsActive());
  view->UpdateExtraComponent(rule(ComponentType::DamageAll, 7, poison));
  EXPECT_NE(view->fieldEffs["Fx/Smoke"], shared);  // a new one after the reset

  struct Case {
    ComponentType type;
    double value;
    Dict params;
    std::string shown;  // empty: no icon
  };
  for (const Case& c : List<Case>{
           {ComponentType::IncreaseAttackRatio, 0.25, {{"BuffIcon", "icon_sword"}}, "25%"},
           {ComponentType::IncreaseAttackFixed, 3, {{"BuffIcon", "icon_sword"}}, "+3"},
           {ComponentType::IncreaseAttackFixed, -3, {{"BuffIcon", "icon_sword"}}, "-3"},
           {ComponentType::IncreaseAttackCnt, 0, {{"BuffIcon", "icon_sword"}}, "0"},
           {ComponentType::RaiseDead, 2, {{"BuffIcon", "icon_skull"}}, ""},
           {ComponentType::RaiseDead, 2, {{"BuffIcon", "icon_skull"}, {"IconValueFormat", "x{0}"}}, "x2"},
       }) {
    view->ResetExtraComponents();
    const Ref<ExtraComponent> component = rule(c.type, c.value, c.params);
    view->UpdateExtraComponent(component);
    const Handle<ExtraComponentIcon> icon = view->extraComponentIconController->iconList.Find(
        [&](const Handle<ExtraComponentIcon>& each) { return each && each->ID == component->IDInBattle; });
    if (c.shown.empty()) {
      EXPECT_FALSE(icon) << EnumName(c.type);
    } else {
      ASSERT_TRUE(icon) << EnumName(c.type);
      EXPECT_EQ(icon->LB_Value->GetText(), c.shown) << EnumName(c.type);
    }
  }
  view->ResetExtraComponents();
}

TEST_F(BoardHelpersTest, TheNexusHidesAtItsEndARedMoonReadsItsOwnKeysAndARewardBoxPastTheCoinsStandsAlone) {
  const auto rule = [&](ComponentType type, double param1, double param2, Dict params) {
    const Ref<ExtraComponent> component = New<ExtraComponent>(type);
    component->Param1 = param1;
    component->Param2 = param2;
    component->Params = std::move(params);
    component->IDInBattle = 950;
    return component;
  };
  // A nexus that has fallen is hidden, yet its hit points are still written.
  const Ref<ExtraComponent> nexus = rule(ComponentType::PvPNexus, 4321, 0, {});
  view->UpdateExtraComponent(nexus);
  ASSERT_TRUE(view->nexusObj);
  EXPECT_TRUE(view->nexusObj->IsActive());
  nexus->SetState(UpdateState::End);
  nexus->Param1 = 0;
  view->UpdateExtraComponent(nexus);
  EXPECT_FALSE(view->nexusObj->IsActive());
  EXPECT_EQ(view->nexusHP->GetText(), "0");

  // On a red-moon day only the keys ending in 2 count.
  master->battleStatus->isRedMoonDay = true;
  view->ResetExtraComponents();
  view->UpdateExtraComponent(rule(ComponentType::FullMoon, 0, 0.5,
                                  {{"FieldEffect", "Fx/Moon"}, {"BuffIcon", "icon_moon"}, {"BuffIcon2", "icon_red"}}));
  EXPECT_FALSE(view->fieldEffUsingCount.Contains("Fx/Moon"));
  ASSERT_EQ(view->extraComponentIconController->GetIconCount(), 1);
  EXPECT_EQ(view->extraComponentIconController->iconList.First()->LB_Value->GetText(), "50%");
  master->battleStatus->isRedMoonDay = false;

  // A reward box whose index is the number of coin rewards takes the middle, and the coin slot stays away.
  const Ref<BattleUser> player = master->battleStatus->User;
  const auto reserved = player->reservedRewards;
  const auto coins = player->coinRewards;
  player->reservedRewards = {New<GeneralReward>("Gold", 10), New<GeneralReward>("Gold", 20)};
  player->coinRewards = {New<GeneralReward>("Coin", 1)};
  view->UpdateExtraComponent(rule(ComponentType::StageRewardBox, 1, 0, {}));
  EXPECT_TRUE(view->arenaStageReward->IsActive());
  EXPECT_EQ(view->arenaStageReward->GetNode()->LocalPosition().x, 0);
  EXPECT_FALSE(view->arenaCoinReward->IsActive());
  view->UpdateExtraComponent(rule(ComponentType::StageRewardBox, 0, 0, {}));
  {
    // Side by side, as far apart as a bar is wide, and neither over the other.
    const Handle<Node> stageBar = view->arenaStageReward->GetNode();
    const Handle<Node> coinBar = view->arenaCoinReward->GetNode();
    const float width = stageBar->Get<Widget>()->Width() * stageBar->LocalScale().x;
    EXPECT_FLOAT_EQ(stageBar->LocalPosition().x, -coinBar->LocalPosition().x);
    EXPECT_GE(coinBar->LocalPosition().x - stageBar->LocalPosition().x, width);
  }
  EXPECT_TRUE(view->arenaCoinReward->IsActive());
  player->reservedRewards = reserved;
  player->coinRewards = coins;
  view->ResetExtraComponents();
}

TEST_F(BoardHelpersTest, NumbersStartFromTheirRelationAndStatTextsReadAsChanges) {
  const Handle<Node> target = view->monsterMap.Values().First()->particlePivot;
  const auto firstShown = [&](int64_t value, int relation, int damageAtb) {
    const int before = view->overlayLayer->ChildCount();
    view->AddNumEffect(target, value, relation, false, damageAtb);
    const Handle<Node> made = view->overlayLayer->Child(before);
    return ToInt64(made->GetInChildren<NumEffect>()->count->getTargetValue());
  };
  EXPECT_EQ(firstShown(100, 1, 0), 50);
  EXPECT_EQ(firstShown(101, 1, 1), 51);
  EXPECT_EQ(firstShown(100, 2, 2), 200);
  EXPECT_EQ(firstShown(100, 1, -2), 100);
  EXPECT_EQ(firstShown(100, 0, 1), 100);
  engine->StepFor(2.5f);
  EXPECT_EQ(view->overlayLayer->ChildCount(), 0);  // all gone, rolled or not

  const std::string attack = ClientUtil::GetLocalStr("CODE_AP");
  EXPECT_EQ(view->GetStringEffectValue("CODE_AP", 0.25, 0), attack + " +25%");
  EXPECT_EQ(view->GetStringEffectValue("CODE_AP", 0, -30), attack + "-30");

  // A status text waits for its delay, then stays 2.3 s.
  const Handle<Node> card = view->cardMap.Values().First()->GetNode();
  const int children = card->ChildCount();
  view->AddStringEffect(card, "IncreaseAtk", 0.2f, "Up");
  const Handle<Node> text = card->Child(children);
  EXPECT_FALSE(text->IsActive());
  engine->StepFor(0.25f);
  EXPECT_TRUE(text->IsActive());
  engine->StepFor(2.2f);
  EXPECT_TRUE(text);
  engine->StepFor(0.2f);
  EXPECT_FALSE(text);
}

TEST_F(BoardHelpersTest, PivotsFallBackWhereTheirWidgetIsAway) {
  view->runeBoard->SetActive(false);
  EXPECT_EQ(view->GetPivot("RuneBoard"), view->artifactBagBtn);
  view->runeBoard->SetActive(true);
  EXPECT_EQ(view->GetPivot("RuneBoard"), view->runeBoard->GetNode());
  EXPECT_EQ(view->GetPivot("Highlight"), view->attackPos);
  EXPECT_EQ(view->GetPivot("no such pivot"), view->GetNode());
}

TEST_F(BoardHelpersTest, TheAttackRowSpreadsFromTheMiddleAndTheHandRowNarrowsWithItsSlots) {
  const Vec3 middle = view->fieldPlaces[1]->GetNode()->LocalPosition();
  const auto at = [&](int order) { return view->GetNewPosByOrder(order, "") - middle; };
  EXPECT_EQ(at(0), (Vec3{0, 50, 0}));
  EXPECT_EQ(at(1), (Vec3{70, 50, 0}));
  EXPECT_EQ(at(6), (Vec3{-210, 50, 0}));
  EXPECT_EQ(at(7), (Vec3{0, 30, 0}));
  const int n = view->handPlaces.Count();
  EXPECT_FLOAT_EQ(view->GetNewPosByOrder(n, "ByHand").y, 35 - 70);

  const List<Handle<HandCardPlace>> kept = view->ccc->hands;
  struct Case {
    int slots;
    float cell, x;
  };
  for (const Case& c : List<Case>{{3, 100, -40}, {4, 100, -55}, {5, 68, -55}}) {
    view->ccc->hands = kept.GetRange(0, std::min(c.slots, kept.Count()));
    while (view->ccc->hands.Count() < c.slots) view->ccc->hands.Add(kept[0]);
    view->UpdateHandGrid();
    EXPECT_EQ(view->handGrid->cellWidth, c.cell) << c.slots;
    EXPECT_EQ(view->handGrid->GetNode()->LocalPosition().x, c.x) << c.slots;
  }
  view->ccc->hands = kept;
  view->UpdateHandGrid();
}

// A trick's skills play below its exchange, but in the engine they came first: here one dealt a card to field slot 0
// and one to hand slot 1, and the exchange then swapped those two.
TEST_F(BoardHelpersTest, ASuperSwapWaitsForTheCardsThatItsTrickDealtAndThenExchangesThem) {
  const Ref<BattleSnapShot> state = master->battleStatus;
  ASSERT_GE(state->deck.Count(), 2);
  const int toField = state->deck[0];
  const int toHand = state->deck[1];
  const auto dealt = [&](MessageType type, int card, int slot) {
    const Ref<CardInfoInBattle> info = master->User()->cardinfos.Find([card](const auto& c) { return c->ID == card; });
    return New<GameMessage>(type)->Card(card)->Numbers(slot)->Set("CardInfo", Clone(info));
  };
  const Ref<GameMessage> swap = New<GameMessage>(MessageType::SuperSwapCard)
                                    ->Numbers(0, 1)
                                    ->Set("FieldCardID", toHand)
                                    ->Set("HandCardID", toField);
  const Ref<GameMessage> trick = swap->Add(New<GameMessage>(MessageType::UseSwapChance));
  trick->Add(dealt(MessageType::PickOne, toField, 0));
  trick->Add(dealt(MessageType::PickHand, toHand, 1));
  PlayDirectly(swap);
  EXPECT_EQ(SpotOf(*view, view->cardMap[toHand]), "field 0");
  EXPECT_EQ(SpotOf(*view, view->cardMap[toField]), "hand 1");
  EXPECT_TRUE(swap->children.Empty()) << "played once";
  view->ForceUpdateBattleScene();
  Settle();

  // Views that rest on no place of their kind, with the board behind the battle, go to the message's slots.
  view->SuperSwap(1, 0, toField, toHand);
  Settle();
  EXPECT_EQ(SpotOf(*view, view->cardMap[toHand]), "field 0");
  EXPECT_EQ(SpotOf(*view, view->cardMap[toField]), "hand 1");
  view->ForceUpdateBattleScene();
  Settle();
}

TEST_F(BoardHelpersTest, CardsGoWhereTheirViewsStandAndALaterMoveOrABadKindLeavesNoTrace) {
  const Ref<BattleSnapShot> state = master->battleStatus;
  const int fieldID = state->field[0];
  const int handID = state->hand[1];
  const Handle<CardViewer> fieldCard = view->cardMap[fieldID];
  const Handle<CardViewer> handCard = view->cardMap[handID];
  // The message names the cards after the exchange; its slot numbers are not the ones that count.
  view->SuperSwap(7, 9, fieldID, handID);
  Settle();
  EXPECT_EQ(view->fieldPlaces[0]->realCard, handCard);
  EXPECT_EQ(view->handPlaces[1]->realCard, fieldCard);
  view->SuperSwap(0, 0, handID, fieldID);
  Settle();
  EXPECT_EQ(view->fieldPlaces[0]->realCard, fieldCard);
  EXPECT_EQ(view->handPlaces[1]->realCard, handCard);

  // A bad kind or a slot past the field's only stops the card; it stays where it stands.
  const Vec3 at = fieldCard->GetNode()->WorldPosition();
  view->ResurrectMove("field", fieldID, view->fieldPlaces.Count());
  view->ResurrectMove("grave", fieldID, 0);
  Settle();
  EXPECT_EQ(fieldCard->GetNode()->WorldPosition(), at);
  EXPECT_TRUE(log.entries.Any([](const LogEntry& entry) {
    return entry.level == LogLevel::Error && entry.message == "ResurrectMove posType Error: grave";
  }));
  log.entries.Clear();

  // A card sent on a second move before the first ends takes only the second move's depth and callback.
  List<std::string> arrived;
  view->MoveCard(handCard, view->deckPos, {0, 3, 0}, 77, 10, [&] { arrived.Add("deck"); });
  view->MoveCard(handCard, view->usedPos, {0, 0, 0}, -280, 10, [&] { arrived.Add("used"); });
  engine->StepFor(3);
  EXPECT_EQ(arrived, (List<std::string>{"used"}));
  EXPECT_EQ(handCard->panelDepth(), -280);
  view->ForceUpdateBattleScene();
  Settle();
}

TEST_F(BoardHelpersTest, TheMonsterRowShrinksAtOnceAndGrowsBackOnlyWhenATurnHasPassed) {
  const int count = view->totalMonsterCntOnStage;
  view->MonsterFieldScale(6, 0, false);
  EXPECT_FLOAT_EQ(view->monsterPos->LocalScale().x, 0.7f);
  view->MonsterFieldScale(2, 0.3f, false);
  engine->StepFor(0.4f);
  EXPECT_FLOAT_EQ(view->monsterPos->LocalScale().x, 0.7f);
  EXPECT_EQ(view->totalMonsterCntOnStage, 2);
  view->MonsterFieldScale(2, 0.3f, true);
  engine->StepFor(0.4f);
  EXPECT_FLOAT_EQ(view->monsterPos->LocalScale().x, 1);
  view->MonsterFieldScale(count, 0, true);
  const int first = view->monsterMap.Keys().First();
  EXPECT_FALSE(view->InitMonsterPos(first));
}

TEST_F(BoardHelpersTest, ACardViewResolvesTheDefaultBackInItsOwnCopyOnly) {
  // An event makes another skin the default, and with it the back of its set.
  MasterTable& tables = MasterTable::Instance();
  ASSERT_GT(tables.UISkin.Count(), 1);
  const Ref<MasterCardBack> back = New<MasterCardBack>();
  back->ID = tables.MasterCardBack.Count();
  back->Img = "card_back";
  tables.MasterCardBack.Add(back);
  const Ref<MasterUISkinSet> set = New<MasterUISkinSet>();
  set->UISkinID = 1;
  set->CardBackID = back->ID;
  tables.UISkinSet.Add(set);
  const Ref<EnchantEvent> event = New<EnchantEvent>();
  event->Action = "SetDefaultSkin";
  event->Param2 = 1;
  services.running.Add(event);

  const Ref<CardInfoInBattle> card = master->User()->cardinfos[0];
  const int kept = card->CardBackID;
  card->CardBackID = 0;
  const Handle<CardViewer> shown = view->CreateCard(card, false);
  EXPECT_EQ(card->CardBackID, 0);  // the battle's own card is as the replay has it
  EXPECT_EQ(shown->cib()->CardBackID, back->ID);
  EXPECT_NE(view->cardMap[card->ID], shown);
  card->CardBackID = kept;
  services.running.Clear();
  tables.UISkinSet.Remove(set);
  tables.MasterCardBack.Remove(back);
  Destroy(shown->GetNode());
}

TEST_F(BoardHelpersTest, TheOpenPopUpsFollowTheStatesBox) {
  const auto box = [](int id) {
    const Ref<IGPB_NextMonsterPopup> made = New<IGPB_NextMonsterPopup>();
    made->ID = id;
    return made.As<InGamePopupBox>();
  };
  view->ForceUpdateBattlePopup(box(7));
  Settle();
  ASSERT_TRUE(view->childPopups.Contains(7));
  const Handle<InGamePopupView> first = view->childPopups[7];
  view->ForceUpdateBattlePopup(box(7));  // the same box is applied to the view that shows it
  EXPECT_EQ(view->childPopups.Count(), 1);
  EXPECT_EQ(view->childPopups[7], first);
  view->ForceUpdateBattlePopup(box(8));  // another one takes its place
  Settle();
  EXPECT_EQ(view->childPopups.Keys(), List<int>{8});
  view->ForceUpdateBattlePopup(nullptr);
  Settle();
  EXPECT_TRUE(view->childPopups.Empty());
}

TEST_F(BoardHelpersTest, TheTurnTextKeepsTheLastTurnAndABindingLocksOnlyItsPlace) {
  const std::string firstLine = view->currentTurnText->GetText().substr(0, view->currentTurnText->GetText().find('\n'));
  view->UpdateTurnText(3);
  EXPECT_EQ(view->currentTurnText->GetText(), firstLine + "\nTurn 3");
  view->UpdateTurnText(-1);
  EXPECT_EQ(view->currentTurnText->GetText(), firstLine + "\nTurn 3");
  view->lastTurn = -4;
  view->UpdateTurnText(-1);
  EXPECT_EQ(view->currentTurnText->GetText(), firstLine + "\nTurn 0");
  // Ranked battles keep their own text.
  const std::string mod = master->battleStatus->Mod;
  master->battleStatus->Mod = "Rank";
  view->UpdateTurnText(9);
  master->battleStatus->Mod = mod;
  EXPECT_EQ(view->currentTurnText->GetText(), firstLine + "\nTurn 0");

  const Ref<UserBuff> binding = New<UserBuff>();
  binding->buffType = BuffType::Binding;
  binding->value = 2;  // the second place, counted from 1
  binding->lifeTime = 3;
  view->UpdateUserMagic({binding});
  for (int i = 0; i < view->cardPlaces.Count(); ++i) EXPECT_EQ(view->cardPlaces[i]->IsBound(), i == 1) << i;
  view->UpdateUserMagic(master->User()->userBuffList);
  EXPECT_FALSE(view->cardPlaces[1]->IsBound());

  view->UpdateBagTooltip();  // nothing taken yet
  EXPECT_EQ(view->bagTooltip->TOOLTIP_STRING, "Found so far: " + ClientUtil::GetLocalStr("EMPTY_GET_ITEM"));
}

// The screen as played, turn after turn, against the screen rebuilt from the state it reached: the same board. The
// monsters are the same ones; a survivor keeps its slot in play but is laid out anew by a rebuild.
TEST_F(GameViewTest, RebuildingGivesTheBoardThatPlayingMade) {
  const auto monstersShown = [&] {
    std::map<int, int64_t> shown;
    for (const auto& [id, monster] : view->monsterMap) {
      if (monster && monster->IsActive()) shown[id] = monster->currentHP;
    }
    return shown;
  };
  for (int turn = 0; turn < 5 && !master->battleStatus->IsOver; ++turn) {
    Act("SwapCard", turn % 3, 0);
    Act("Attack", turn % 3);
    Settle();
    const auto played = SpotsOnScreen(*view);
    const auto monsters = monstersShown();
    EXPECT_EQ(played, SpotsInState(*master->battleStatus)) << "turn " << turn << " as played";
    view->ForceUpdateBattleScene();
    Settle();
    EXPECT_EQ(SpotsOnScreen(*view), played) << "turn " << turn;
    EXPECT_EQ(monstersShown(), monsters) << "turn " << turn;
    ExpectBoardMatchesEngine();
  }
  EXPECT_GE(master->battleStatus->turn, 3);
}

TEST_F(BoardHelpersTest, SkillParticlesFindTheirTargetsAndADeathSparesTheCardsOfBoundPlaces) {
  const Ref<BattleSnapShot> state = master->battleStatus;
  const Handle<CardViewer> caster = view->cardMap[state->field[0]];
  const Ref<GameMessage> message = New<GameMessage>(*master);
  message->CardID = state->field[0];
  message->Set("Target", "Monsters")->Set("TargetIDs", view->monsterMap.Keys())->Set("OverideScale", 3.0f);
  message->Set("Particle", "ParticleEffect/{0}HitSmall");
  const List<Handle<Node>> made = view->MakeParticle(message);
  ASSERT_EQ(made.Count(), view->monsterMap.Count());
  for (int i = 0; i < made.Count(); ++i) {
    EXPECT_EQ(made[i]->Parent(), view->monsterMap.Values()[i]->particlePivot);
    EXPECT_EQ(made[i]->LocalScale().x, 1);
  }
  message->Set("Target", "Me");
  const List<Handle<Node>> onCard = view->MakeParticle(message);
  ASSERT_EQ(onCard.Count(), 1);
  EXPECT_EQ(onCard[0]->Parent(), caster->GetNode());
  EXPECT_FLOAT_EQ(onCard[0]->LocalScale().x, 3);
  message->Set("Particle", "ParticleEffect/NoSuchEffect");
  EXPECT_FALSE(view->MakeParticle(message)[0]);  // an effect that the game lacks is left out

  // The player falls: every card drops but the one whose place is bound.
  view->cardPlaces[1]->UpdateBindMark(2);
  ASSERT_TRUE(view->cardPlaces[1]->IsBound());
  const Handle<CardViewer> bound = view->cardPlaces[1]->cardddd->Get<CardViewer>();
  view->UserDead();
  engine->StepFor(0.1f);
  EXPECT_NE(bound->GetNode()->Layer(), Layers::Find("DieCardLayer"));
  EXPECT_EQ(caster->GetNode()->Layer(), Layers::Find("DieCardLayer"));
}

/*
 * Drives the battle view's rebuild, previews, combination texts and rule effects straight through
 * its methods, and checks what is shown against the battle's state. The fixture's master holds
 * that state, the view draws it, and the engine is stepped or settled before positions are read,
 * because moves take time. Preview tests take the state's digest first and compare it afterwards,
 * so a preview that wrote to the live battle would show up. Live hand slots and reward lists that
 * a test edits are put back before it ends.
 */
#include "battle/model/skill.h"
#include "battle/view/board_helpers_fixture.h"
#include "battle/view/widgets/user_info_viewer.h"
#include "platform/render/material.h"
#include "platform/render/renderers.h"
#include "ui/framework/characters/sprite_animation.h"

TEST_F(BoardHelpersTest, RebuildingPutsEveryCardAndMonsterWhereTheStateHasThem) {
  Act("SwapCard", 0, 0);
  Act("Attack", 1);
  const Ref<BattleSnapShot> state = master->battleStatus;
  view->ForceUpdateBattleScene();
  Settle();
  EXPECT_EQ(SpotsOnScreen(*view), SpotsInState(*state));
  // The figures come back in full colour.
  for (const auto& [id, card] : view->cardMap) {
    if (!card->charAni) continue;
    for (const Handle<SpriteRenderer>& part : card->charAni->parts) {
      // A part without a property block counts as saturation 1, the same value that is passed as
      // the fallback for a block that lacks the key.
      EXPECT_EQ(part->propertyBlock ? part->propertyBlock->GetFloat("_Saturation", 1) : 1, 1) << "card " << id;
    }
  }
  Shot("battle-rebuilt");
  const List<Ref<MonsterInfo>> monsters = master->UntreatedMonsters();
  // The counts must agree before the loop, which looks up a view for each untreated monster and
  // would not notice a surplus one.
  ASSERT_EQ(view->monsterMap.Count(), monsters.Count());
  for (int i = 0; i < monsters.Count(); ++i) {
    const Handle<MonsterViewer> shown = view->monsterMap[monsters[i]->ID];
    EXPECT_TRUE(shown->IsActive());
    // A monster's place depends on its index in the untreated list and on the length of that list,
    // so both the order and the count have to match the state.
    EXPECT_EQ(shown->GetNode()->LocalPosition(), GameView::GetMonsterPos(i, monsters.Count()));
  }
  // Rebuilding again gives the same board, and the myth place is listed once however often it is shown.
  const std::string first = Board();
  const int places = view->cardPlaces.Count();
  for (int i = 0; i < 3; ++i) view->SetActiveMythPlace(true);
  // Three calls may add at most one place: one if the myth has not appeared in the state, none if
  // its place is already listed.
  EXPECT_EQ(view->cardPlaces.Count(), places + (state->AppearedMyth ? 0 : 1));
  view->ForceUpdateBattleScene();
  view->ForceUpdateBattleScene();
  Settle();
  // The rebuild follows the state again, so a myth place that was only switched on above is gone
  // from the list.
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

  // The first code is the held card and the second the one under it. Codes from 3 on count the
  // hand, so 4 is hand[1], while 1 is field[1]. Only the card underneath gives way, a field card
  // by 50 downwards and a hand card by 50 upwards.
  view->SwapPreview(4, 1);  // a hand card held over the middle field card
  engine->StepFor(0.1f);
  Shot("battle-swap-preview");
  EXPECT_EQ(state->Digest(), before);
  // The digest shows that the content is unchanged; this shows that the state object was not
  // exchanged for the preview's copy either.
  EXPECT_EQ(master->battleStatus, state);
  EXPECT_NEAR(fieldCard->GetNode()->LocalPosition().y, fieldAt.y - 50, 0.01);
  EXPECT_EQ(handCard->GetNode()->LocalPosition(), handAt);
  view->CancelPreview(0.15f);
  engine->StepFor(0.2f);
  // World positions are compared, so the check holds whether or not the card and its place share a
  // parent.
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
  // The slot is refilled before the digest is taken again, or the test's own edit could pass for a
  // change made by a preview.
  state->hand[0] = kept;
  view->PreviewMythCardOnHand(40);
  view->PreviewMythCardOnField(0);  // no myth card is held
  view->DiscardPreview(7);
  engine->StepFor(0.2f);
  EXPECT_EQ(state->Digest(), before);
  // The digest speaks for the state alone, so the card views are asked separately whether
  // something still moves them.
  for (const auto& [id, card] : view->cardMap) EXPECT_FALSE(Tween::IsAnyRunning(card)) << id;
}

TEST_F(BoardHelpersTest, TheHealPreviewFloorsEachCardsHealAsItStandsAndSkipsEmptySlotsAndNoHealCards) {
  // The press preview's own engine, on a copy of the battle, as the controller hands it.
  const Ref<GameMaster> preview = GameMaster::Preview(*master->battleStatus);
  const Ref<BattleSnapShot> state = preview->battleStatus;
  // The recoveries below are divided by this single-precision value, so that multiplying by it
  // again gives the intended heals whatever the battle's multiplier is.
  const double multiplier = static_cast<float>(state->currentMultiplier());
  const auto cardIn = [&](int slot) { return state->GetBCB(state->field[slot]); };
  // Every field card starts with no skills and one heal of zero, so only the recoveries set
  // afterwards can add to the total.
  for (int slot = 0; slot < state->field.Count(); ++slot) {
    cardIn(slot)->skills->Clear();
    cardIn(slot)->RcvCntOrigin = 1;
    cardIn(slot)->RcvCurrent = 0;
  }
  // A hair under 100 at the multiplier: the preview says 99, where rounding to single precision first said 100.
  cardIn(0)->RcvCurrent = (100 - 1e-6) / multiplier;
  // Two heals of 10.5 are floored as 21, once.
  cardIn(1)->RcvCurrent = 10.5 / multiplier;
  // Flooring each heal by itself would give 10 + 10 = 20, so the result tells the two ways of
  // rounding apart.
  cardIn(1)->RcvCntOrigin = 2;
  const Handle<UserInfoViewer> shown = view->userInfo;
  // With 10 of 1000 hit points the heals stay far from the maximum, and no cap can hide a wrong
  // sum.
  shown->currentHP = 10;
  shown->maxHP = 1000;
  const auto previewed = [&] {
    // Each preview has to count from currentHP and not from the text shown last: the three calls
    // give 130, 109 and 10.
    view->PreviewingRecover(preview, true);
    return shown->hpText->GetText();
  };
  const auto hpText = [](int64_t hp) { return ClientUtil::GetLocalStr("HP_FORMAT", false, hp, int64_t{1000}); };
  EXPECT_EQ(previewed(), hpText(10 + 99 + 21));

  const Ref<Skill> noHeal = New<Skill>();
  noHeal->NoHeal = true;
  // One NoHeal skill takes out the whole 21 of the second card and leaves the first card's 99.
  cardIn(1)->skills->Add(noHeal);
  EXPECT_EQ(previewed(), hpText(10 + 99));
  const int kept = state->field[0];
  state->field[0] = EMPTY_ID;
  EXPECT_EQ(previewed(), hpText(10));
  state->field[0] = kept;
  // Called with false, the view drops the previewed heal and writes the current hit points again.
  view->PreviewingRecover(master, false);
  EXPECT_EQ(shown->hpText->GetText(), hpText(10));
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
  // The two entries of skill 12 merge into one line with x2, and the untitled one leaves no line
  // at all. Embers, the one that carries 40, comes last with a plus sign.
  EXPECT_EQ(view->combinationText->GetText(), "Pair\nWar cry x2\n\n+Embers");
  // The multiplier is rounded to two decimals, 1.236 to 1.24.
  EXPECT_FLOAT_EQ(static_cast<float>(view->totalMulText->getTargetValue()), 1.24f);
  view->UpdateCombinationText(2, {combinations[4]}, CardViewer::StatAniType::SwapPreview);
  // With no plain title before it, an adding one gets no blank line above.
  EXPECT_EQ(view->combinationText->GetText(), "+Embers");
  // The string is made of the type names, not the titles, and an empty list gives an empty string.
  EXPECT_EQ(GameView::MakeComboStr(combinations.GetRange(0, 2)), "Double,Special");
  EXPECT_EQ(GameView::MakeComboStr({}), "");
  view->RollbackCombination();
}

TEST_F(BoardHelpersTest, RulesShareABoardEffectAndShowTheirValuesByKind) {
  const auto rule = [&](ComponentType type, double param2, Dict params) {
    const Ref<ExtraComponent> component = New<ExtraComponent>(type);
    component->Param2 = param2;
    component->Params = std::move(params);
    // The ID grows with the icons already up, so a second rule gets 901 once the first has put up
    // an icon as 900.
    component->IDInBattle = view->extraComponentIconController->GetIconCount() + 900;
    return component;
  };
  const Dict poison{{"FieldEffect", "Fx/Smoke"}, {"BuffIcon", "icon_skull"}};
  view->UpdateExtraComponent(rule(ComponentType::DamageAll, 7, poison));
  view->UpdateExtraComponent(rule(ComponentType::AllEnemyDamageOnTime, 7, poison));
  EXPECT_EQ(view->fieldEffUsingCount["Fx/Smoke"], 2);
  // Kept from before the reset, so that the node made afterwards can be told from this one.
  const Handle<Node> shared = view->fieldEffs["Fx/Smoke"];
  view->ResetExtraComponents();
  EXPECT_EQ(view->fieldEffUsingCount["Fx/Smoke"], 0);
  EXPECT_FALSE(shared->IsActive());
  view->UpdateExtraComponent(rule(ComponentType::DamageAll, 7, poison));
  EXPECT_NE(view->fieldEffs["Fx/Smoke"], shared);  // a new one after the reset

  // The value goes in as Param2. A ratio of 0.25 reads as 25%, a fixed change carries its sign,
  // and a count of zero still shows 0. RaiseDead gets an icon only when its params bring a format,
  // where x{0} turns 2 into x2.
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
    // The list may hold empty handles, so each one is tested before its ID is read.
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
  // Param1 is settable here because the nexus reads its hit points from it and the reward box its
  // index.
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
  // FieldEffect and BuffIcon lack the 2, so no moon effect is counted and BuffIcon2 alone yields
  // the single icon. Its 0.5 is shown as 50%.
  view->UpdateExtraComponent(rule(ComponentType::FullMoon, 0, 0.5,
                                  {{"FieldEffect", "Fx/Moon"}, {"BuffIcon", "icon_moon"}, {"BuffIcon2", "icon_red"}}));
  EXPECT_FALSE(view->fieldEffUsingCount.Contains("Fx/Moon"));
  ASSERT_EQ(view->extraComponentIconController->GetIconCount(), 1);
  EXPECT_EQ(view->extraComponentIconController->iconList.First()->LB_Value->GetText(), "50%");
  master->battleStatus->isRedMoonDay = false;

  // A reward box whose index is the number of coin rewards takes the middle, and the coin slot stays away.
  const Ref<BattleUser> player = master->battleStatus->User;
  // Both lists are replaced by new ones below rather than edited, which lets these be assigned
  // back at the end.
  const auto reserved = player->reservedRewards;
  const auto coins = player->coinRewards;
  player->reservedRewards = {New<GeneralReward>("Gold", 10), New<GeneralReward>("Gold", 20)};
  player->coinRewards = {New<GeneralReward>("Coin", 1)};
  // With one coin reward, index 1 equals the count and has no coin to pair with; index 0, tried
  // next, has one, so both bars appear.
  view->UpdateExtraComponent(rule(ComponentType::StageRewardBox, 1, 0, {}));
  EXPECT_TRUE(view->arenaStageReward->IsActive());
  EXPECT_EQ(view->arenaStageReward->GetNode()->LocalPosition().x, 0);
  EXPECT_FALSE(view->arenaCoinReward->IsActive());
  view->UpdateExtraComponent(rule(ComponentType::StageRewardBox, 0, 0, {}));
  {
    // Side by side, as far apart as a bar is wide, and neither over the other.
    const Handle<Node> stageBar = view->arenaStageReward->GetNode();
    const Handle<Node> coinBar = view->arenaCoinReward->GetNode();
    // The widget's width is taken before scaling, so the local scale is applied to make it
    // comparable with the bars' local positions.
    const float width = stageBar->Get<Widget>()->Width() * stageBar->LocalScale().x;
    EXPECT_FLOAT_EQ(stageBar->LocalPosition().x, -coinBar->LocalPosition().x);
    EXPECT_GE(coinBar->LocalPosition().x - stageBar->LocalPosition().x, width);
  }
  EXPECT_TRUE(view->arenaCoinReward->IsActive());
  player->reservedRewards = reserved;
  player->coinRewards = coins;
  view->ResetExtraComponents();
}

TEST_F(GameViewTest, RebuildingGivesTheBoardThatPlayingMade) {
  // Hit points by monster ID, for shown monsters only. Positions are left out, since a rebuild may
  // lay the survivors out anew.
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
    // Both snapshots have to be taken before the rebuild, which replaces the board that play
    // produced.
    const auto played = SpotsOnScreen(*view);
    const auto monsters = monstersShown();
    // Checking the played board against the state first tells a fault in play from one in the
    // rebuild.
    EXPECT_EQ(played, SpotsInState(*master->battleStatus)) << "turn " << turn << " as played";
    view->ForceUpdateBattleScene();
    Settle();
    EXPECT_EQ(SpotsOnScreen(*view), played) << "turn " << turn;
    EXPECT_EQ(monstersShown(), monsters) << "turn " << turn;
    ExpectBoardMatchesEngine();
  }
  // The loop stops early when the battle ends, so this makes sure that enough turns were really
  // compared.
  EXPECT_GE(master->battleStatus->turn, 3);
}

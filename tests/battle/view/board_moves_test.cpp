#include "battle/view/board_helpers_fixture.h"
#include "battle/view/widgets/swap_chance_view.h"
#include "platform/widgets/label.h"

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
  EXPECT_EQ(text->GetInChildren<Label>(Search::WithInactive)->ShownText(), "Up");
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

  // The last swap chance is the newest ball still shown; with none shown, the row itself.
  const Handle<SwapChanceView> chances = view->swapChanceView;
  const Handle<Node> row = chances->manaGrid->GetNode();
  chances->Set(2);
  const Handle<Node> second = view->GetPivot("LastSwapChance");
  chances->UseSwapChance(1);
  const Handle<Node> first = view->GetPivot("LastSwapChance");
  EXPECT_NE(first, second);
  EXPECT_NE(first, row);
  EXPECT_TRUE(first->IsActive());
  chances->UseSwapChance(1);
  EXPECT_EQ(view->GetPivot("LastSwapChance"), row);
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

// A back bought in the store stands as large as the template's own back, whatever the height of its picture: scaled by
// a fixed height instead, it would stand out past the card's edges.
TEST_F(BoardHelpersTest, ACardBackFromTheStoreKeepsTheTemplatesHeight) {
  const auto card = master->User()->cardinfos[0]->Clone().As<CardInfoInBattle>();  // the battle's own stays as it is
  card->CardBackID = -1;
  const Handle<CardViewer> plain = view->CreateCard(card, false);
  const Handle<SpriteRenderer> plainBack = plain->backSide->GetInChildren<SpriteRenderer>(Search::WithInactive);
  const float templateHeight = plainBack->sprite->Height() * plainBack->GetNode()->LocalScale().y;

  for (const int backID : {1, 2}) {
    view->cardBackSprite = nullptr;  // each battle takes the first back that comes
    card->CardBackID = backID;
    const Handle<CardViewer> shown = view->CreateCard(card, false);
    Settle();
    const Handle<SpriteRenderer> back = shown->backSide->GetInChildren<SpriteRenderer>(Search::WithInactive);
    ASSERT_TRUE(back->sprite && back->sprite != plainBack->sprite) << "the store's picture came";
    EXPECT_NEAR(back->sprite->Height() * back->GetNode()->LocalScale().y, templateHeight, 0.01f) << backID;
    Destroy(shown->GetNode());
  }
  Destroy(plain->GetNode());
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
  view->ForceUpdateBattlePopup(box(8));  // another one takes its place, and the one it replaces goes
  Settle();
  EXPECT_EQ(view->childPopups.Keys(), List<int>{8});
  EXPECT_FALSE(first);
  const Handle<InGamePopupView> second = view->childPopups[8];
  view->ForceUpdateBattlePopup(nullptr);
  Settle();
  EXPECT_TRUE(view->childPopups.Empty());
  EXPECT_FALSE(second);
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

// The hair takes its map's colour, not white, and no record is black.
TEST_F(BoardHelpersTest, TheBackgroundsHairTakesItsMapsColour) {
  const Ref<MapInfo> meadow =
      MasterTable::Instance().MapInfo.Find([](const Ref<MapInfo>& row) { return row && row->Map == "meadow"; });
  ASSERT_TRUE(meadow);
  view->LoadMapImg("meadow", "");
  EXPECT_EQ("#" + view->bgHair->color.ToHex(), meadow->BackgroundHairColor);
  EXPECT_EQ(view->bgHair->color.a, 1);
  EXPECT_TRUE(view->backGroundImg->GetTexture());
  view->LoadMapImg("no such map", "");
  EXPECT_FALSE(view->backGroundImg->GetTexture()) << "a map without a picture keeps no other map's";
  EXPECT_EQ(view->bgHair->color.ToHex(), "000000");
  EXPECT_EQ(view->bgHair->color.a, 1);
}

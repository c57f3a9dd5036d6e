/*
 * Plays battle messages through the view's routines and checks how long each routine took, what
 * the view shows afterwards and what the match screen was told. MoonTest builds a moon message
 * with reactions as its children and learns their order from a listener that hears each message as
 * it starts. The other tests read hub->heard, a list that grows during a test, so they take its
 * last entry or the slice added since a remembered count. The red-moon and replay flags live on
 * the master that the view plays from, so the tests that set them also clear them.
 */
#include "battle/model/card_info_in_battle.h"
#include "battle/model/skill.h"
#include "battle/view/rule_sequence_fixture.h"
#include "battle/view/widgets/artifact_panel.h"
#include "battle/view/widgets/card_viewer.h"
#include "battle/view/widgets/in_game_popup_view.h"
#include "data/master/const_value.h"
#include "data/master/master_artifact.h"
#include "data/master/master_table.h"
#include "features/online/pvp/pvp_scene.h"
#include "platform/widgets/label.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/widgets/runes/rune_board.h"

namespace {

bool StartsWith(const std::string& text, const std::string& start) { return text.starts_with(start); }
bool EndsWith(const std::string& text, const std::string& end) { return text.ends_with(end); }

// Hears every message as it starts to play, and what a creation still holds then.
struct Heard : Object, IGameMessageListener {
  List<std::string> names;
  // Stays at -1 until a creation is heard, which keeps "never played" apart from "played with no
  // children".
  int madeWithCreation = -1;
  void ListenMessage(const Ref<GameMessage>& message) override {
    // Messages without a Name are recorded by type, which is why the moon itself appears as
    // "ExtraComponent" in the expected order.
    names.Add(message->Params.Contains("Name") ? message->GetString("Name") : EnumName(message->Type));
    // The count is taken at the moment the creation starts; the child list changes during play, so
    // a later look would not show what the creation held then.
    if (message->Type == MessageType::CreateCardReady) madeWithCreation = message->children.Count();
  }
};

// A card's reaction to the moon: its skill's magic decides the phase it plays in.
Ref<GameMessage> Reaction(int card, const std::string& magic, const std::string& name) {
  const auto skill = New<Skill>();
  skill->CardMagic = magic;
  // Reactions share the type General, so the Name is what lets the listener tell them apart.
  return New<GameMessage>(MessageType::General)->Card(card)->Set("Skill", skill)->Set("Name", name);
}

Ref<GameMessage> Named(MessageType type, const std::string& name) { return New<GameMessage>(type)->Set("Name", name); }

}  // namespace

class MoonTest : public RuleSequenceTest {
 protected:
  MoonTest() {
    // The member initialisers below have already built heard and moon when this body runs.
    view->preMessageListeners.Add(heard);
    // Two sets of keys: the plain ones for an ordinary moon, and the ones ending in 2, which are
    // read on a red-moon day.
    moon->Params.Set("FieldEffect", "Fx/Rays");
    moon->Params.Set("BuffIcon", "mobskill_icon04");
    moon->Params.Set("FieldEffect2", "Fx/Sparkle");
    moon->Params.Set("BuffIcon2", "mobskill_icon18");
  }
  // Pairs with the Add in the constructor, so the view's list does not keep the listener after the
  // test.
  ~MoonTest() override { view->preMessageListeners.Remove(heard); }

  // A creation as the engine sends it: made by a card on the board, its new cards each with a record of their own.
  Ref<GameMessage> Creation(const std::string& name) {
    const int maker = master->User()->cardinfos[0]->ID;
    return Named(MessageType::CreateCardReady, name)->Card(maker);
  }
  Ref<GameMessage> NewCard(const std::string& name) {
    // A clone, so the new ID below does not change the user's own second card.
    const Ref<CardInfoInBattle> card = Clone(master->User()->cardinfos[1]);
    // Counts up from 9001 within a test, so two new cards never share an ID.
    card->ID = 9000 + ++made;
    // Depth is written as 0 here, so a test can tell a layout written by the moon from the value
    // the message came with.
    return Named(MessageType::MakeCard, name)
        ->Set("MakerID", master->User()->cardinfos[0]->ID)
        ->Set("CardInfo", card)
        ->Set("Depth", 0);
  }

  Ref<Heard> heard = New<Heard>();
  // The 0.3 is the time the moon takes to show itself when it has no reactions to play.
  Ref<ExtraComponent> moon = Rule(ComponentType::FullMoon, 0.3);
  int made = 0;
};

TEST_F(MoonTest, TheMoonsReactionsPlayInPhasesWithTheirLayoutWritten) {
  const Ref<GameMessage> rise = At(moon, UpdateState::Start);
  const Ref<GameMessage> wolfTurns = Reaction(1, "Transform", "wolf turns");
  const Ref<GameMessage> wolfBites = Reaction(1, "Attack", "wolf bites");
  const Ref<GameMessage> witchTurns = Reaction(2, "Transform", "witch turns");
  const Ref<GameMessage> witchConjures = Reaction(2, "CreateCard", "witch conjures");
  const Ref<GameMessage> ready = Creation("ready");
  const Ref<GameMessage> imp = NewCard("imp");
  const Ref<GameMessage> bat = NewCard("bat");
  ready->Add(imp);
  // Placed between the two new cards on purpose: the moon has to take it out of the creation and
  // play it later, without upsetting the order of the cards around it.
  ready->Add(Named(MessageType::Wait, "their cry")->Set("Time", 0.1f));
  ready->Add(bat);
  witchConjures->Add(ready);
  const Ref<GameMessage> witchLaughs = Reaction(2, "Buff", "witch laughs");
  const Ref<GameMessage> owlHoots = Reaction(3, "Buff", "owl hoots");
  const Ref<GameMessage> owlFlies = Reaction(3, "CreateCard", "owl flies");
  // The cards' reactions are interleaved here, so the expected order can only come from sorting
  // them into phases. Card 3 never transforms, so both of its reactions play in the first phase,
  // ahead of card 2's transformation, although "owl flies" is added after it.
  for (const Ref<GameMessage>& child :
       {wolfTurns, owlHoots, witchTurns, wolfBites, witchConjures, owlFlies, witchLaughs}) {
    rise->Add(child);
  }
  // A bare wrapper: its child is heard at the very end, while the wrapper itself does not show up
  // among the names.
  const Ref<GameMessage> setting = New<GameMessage>();
  setting->Add(Named(MessageType::General, "moon sets"));
  rise->Set("OnEndMessage", setting);

  PlayDirectly(rise);

  // Each card's chain up to its first transformation; a card that never transforms plays it all at once.
  // Then the creations, whose other messages wait for the attacks; then what is left, and the moon's setting.
  EXPECT_EQ(heard->names, (List<std::string>{"ExtraComponent", "wolf turns", "owl hoots", "owl flies", "witch turns",
                                             "witch conjures", "ready", "imp", "bat", "wolf bites", "their cry",
                                             "witch laughs", "moon sets"}));
  // HighlightOrder numbers the transformations in the order they play, from 0.
  EXPECT_EQ(wolfTurns->GetInt("HighlightOrder"), 0);
  EXPECT_EQ(witchTurns->GetInt("HighlightOrder"), 1);
  EXPECT_EQ(ready->GetInt("SortingOrder"), 121);
  // Both depths are the number of transformations plus the card's place among the new cards: 2 + 0
  // for the imp and 2 + 1 for the bat. The wait between them takes no place.
  EXPECT_EQ(imp->GetInt("Depth"), 2) << "two transformations before them, so the new cards stand aside";
  EXPECT_EQ(bat->GetInt("Depth"), 3);
  EXPECT_EQ(imp->Get<Vec3>("OffsetPos"), (Vec3{0, -110, 0}));
  // The creation was given three children; the wait had already been moved out when it started.
  EXPECT_EQ(heard->madeWithCreation, 2) << "only the new cards stay with the creation";
  EXPECT_FALSE(owlFlies->Has("SortingOrder")) << "a creation in the first phase gets no layout";
  EXPECT_TRUE(rise->children.Empty()) << "the message loop plays none of them again";
}

// The counterpart of the test above: with a single transformation the highlight is still numbered,
// but the new card keeps its Depth of 0 and gets no offset.
TEST_F(MoonTest, OneTransformationLaysNothingOutAndAnEmptyMoonOnlyShowsItself) {
  const Ref<GameMessage> rise = At(moon, UpdateState::Start);
  const Ref<GameMessage> turns = Reaction(1, "Transform", "turns");
  const Ref<GameMessage> conjures = Reaction(1, "CreateCard", "conjures");
  const Ref<GameMessage> ready = Creation("ready");
  const Ref<GameMessage> made = NewCard("made");
  ready->Add(made);
  conjures->Add(ready);
  rise->Add(turns);
  rise->Add(conjures);
  PlayDirectly(rise);
  EXPECT_EQ(turns->GetInt("HighlightOrder"), 0);
  EXPECT_EQ(made->GetInt("Depth"), 0) << "left as the engine wrote it";
  EXPECT_FALSE(made->Has("OffsetPos"));

  // A second moon with no children, so nothing adds to its own 0.3 seconds.
  EXPECT_NEAR(PlayRule(At(Rule(ComponentType::FullMoon, 0.3, 901), UpdateState::Start)), 0.3f, kTimeSlack);
}

TEST_F(MoonTest, ARedMoonShowsOnlyItsOwnEffectAndIcon) {
  const Ref<BattleSnapShot> state = master->battleStatus;
  // The flag sits on the battle snapshot and applies to each moon played from here on, until it is
  // cleared at the end.
  state->isRedMoonDay = true;
  PlayRule(At(moon, UpdateState::Start));
  EXPECT_TRUE(view->fieldEffs.GetOr("Fx/Sparkle"));
  EXPECT_FALSE(view->fieldEffs.Contains("Fx/Rays"));
  ASSERT_TRUE(Icon(900));

  // This moon has a plain field effect and none of the keys ending in 2, so on a red-moon day it
  // finds nothing to show.
  const Ref<ExtraComponent> plain = Rule(ComponentType::FullMoon, 0.3, 901);
  plain->Params.Set("FieldEffect", "Fx/Ring");
  PlayRule(At(plain, UpdateState::Start));
  EXPECT_FALSE(Icon(901)) << "on a red-moon day the plain keys are not read";
  EXPECT_FALSE(view->fieldEffs.Contains("Fx/Ring"));

  PlayRule(At(moon, UpdateState::End));
  // Ending the moon switches its effect off but leaves it in fieldEffs, so there is still an
  // object to ask.
  EXPECT_FALSE(view->fieldEffs.GetOr("Fx/Sparkle")->IsActive());
  state->isRedMoonDay = false;
}

// ---- The live match ----

TEST_F(RuleSequenceTest, MonstersPassingBetweenBoardsAreToldToTheMatchScreen) {
  // Reads the list anew at each call, so it gives the entry left by the latest Play.
  const auto last = [&] { return hub->heard.Last(); };
  EXPECT_NEAR(Play(Message(MessageType::PvPMonArrive, 0, 3)), 0.3f, kTimeSlack);
  // The message's two numbers are the slot and the number of monsters. Arriving at slot 0 of 3 is
  // reported midway between slots -1 and 0; slot 3 of 3, further down, lies midway between slots 2
  // and 3.
  const Vec3 before = (GameView::GetMonsterPos(-1, 3) + GameView::GetMonsterPos(0, 3)) * 0.5f;
  EXPECT_TRUE(StartsWith(last(), "PvPMonArrive")) << last();
  // The position is the last argument of the entry, so comparing the end of the text is enough.
  EXPECT_TRUE(EndsWith(last(), Value(before).ToString())) << "half a slot before the first: " << last();
  Play(Message(MessageType::PvPMonArrive, 3, 3));
  const Vec3 after = (GameView::GetMonsterPos(2, 3) + GameView::GetMonsterPos(3, 3)) * 0.5f;
  EXPECT_TRUE(EndsWith(last(), Value(after).ToString())) << "and half a slot after the last: " << last();

  const Handle<MonsterViewer> monster = AnyMonster();
  // The message carries a clone, so it does not share the record of the monster standing on the
  // board.
  const Ref<GameMessage> pass = Message(MessageType::PvPMonPass, 0)->Set("MonsterInfo", Clone(monster->Monster()));
  EXPECT_NEAR(Play(pass), 0, kTimeSlack);
  EXPECT_TRUE(StartsWith(last(), "PvPMonPass")) << last();

  // Too many on the board: the chosen one's children play here, side by side where they may, and are gone after.
  const Ref<GameMessage> crowded = Message(MessageType::PvPMonArriveTooMany, 1, 6)->Target(monster->Monster()->ID);
  crowded->Add(Message(MessageType::Wait)->Set("Time", 0.4f));
  crowded->Add(Message(MessageType::Wait)->Set("Time", 0.4f));
  const float took = Play(crowded);
  EXPECT_TRUE(crowded->children.Empty());
  // A lower bound that counts one of the two waits: side by side they take 0.4 seconds together,
  // one after the other 0.8, and either satisfies it.
  EXPECT_GE(took, 0.3f + 0.4f);
  // Searched from the end instead of read as the last entry, so anything the hub hears after it
  // does not matter.
  EXPECT_TRUE(StartsWith(hub->heard.FindLast([](const std::string& h) { return Text::Contains(h, "TooMuch"); }),
                         "PvPMonArriveTooMuch"));
}

TEST_F(RuleSequenceTest, TurnsAndTheOpponentsDeathGoStraightToTheMatchScreen) {
  EXPECT_NEAR(Play(Message(MessageType::OnMyTurn)), 1, kTimeSlack);
  EXPECT_TRUE(StartsWith(hub->heard.Last(), "PvPTurnPassed")) << hub->heard.Last();
  EXPECT_TRUE(EndsWith(hub->heard.Last(), master->User()->objectId));
  EXPECT_NEAR(Play(Message(MessageType::OnOpponentDie)), 1, kTimeSlack);
  // The whole entry is compared here: the message's name, the view's name and the user's object
  // ID, separated by single spaces.
  EXPECT_EQ(hub->heard.Last(), "PvPOpponentDie " + view->GetName() + " " + master->User()->objectId);
}

TEST_F(RuleSequenceTest, TheNexusFallsWithEveryMonsterAndTheCameraShakes) {
  const Handle<MonsterViewer> monster = AnyMonster();
  EXPECT_NEAR(Play(Message(MessageType::PvPDamageNexus)->Set("CardIDs", List<int>{})), 0, kTimeSlack)
      << "no strikes, no wait";
  EXPECT_NEAR(PlayRule(At(Rule(ComponentType::PvPInhibitor), UpdateState::End)), 0, kTimeSlack)
      << "an inhibitor that was never made has nothing to break";

  // Shakes are looked for from this point on, so nothing heard earlier in the test can count.
  const int heardBefore = hub->heard.Count();
  // No nexus was started in this test, so the fall has to run its course, monsters and shakes
  // included, without a nexus object on the board.
  const Ref<ExtraComponent> fall = New<ExtraComponent>();
  fall->Type = "PvPNexus";
  fall->State = "End";
  PlayRule(Message(MessageType::ExtraComponent)->Set("ExtraComponent", fall));
  EXPECT_TRUE(monster->dead);
  ASSERT_TRUE(monster->monsterForAnim);
  EXPECT_FALSE(monster->monsterForAnim->IsActive()) << "its fade ends hidden";
  const List<std::string> shakes =
      hub->heard.GetRange(heardBefore, hub->heard.Count() - heardBefore).Where([](const std::string& h) {
        return StartsWith(h, "ShakeCamera");
      });
  // At least two, because the first and the last entry are expected to differ in strength and so
  // cannot be the same shake.
  ASSERT_GE(shakes.Count(), 2);
  EXPECT_TRUE(EndsWith(shakes.First(), "0.03"));
  EXPECT_TRUE(EndsWith(shakes.Last(), "0.08")) << "one big shake as it goes";
}

// ---- Artifacts and card magics ----

TEST_F(RuleSequenceTest, ARuneThatBecomesAnArtifactTurnsTheBoardIntoTheBag) {
  EXPECT_NEAR(Play(Message(MessageType::AddArtifactByRune, 40)), 0, kTimeSlack) << "no such artifact";
  EXPECT_TRUE(view->runeBoard->GetNode()->IsActive());

  // The master table is shared by the whole process. The loop adds entries only while there are
  // fewer than three, so it does nothing when another test has already filled the table.
  auto& artifacts = MasterTable::Instance().MasterLabArtifact;
  while (artifacts.Count() < 3) artifacts.Add(New<MasterLabArtifact>());
  // The message asks for artifact 2, so the entry at index 2 is given the matching ID.
  artifacts[2]->ID = 2;
  const int heardBefore = hub->heard.Count();
  EXPECT_NEAR(Play(Message(MessageType::AddArtifactByRune, 2)), 1.2f, kTimeSlack);
  EXPECT_FALSE(view->runeBoard->GetNode()->IsActive());
  // Compared exactly, including the two spaces before the 1.
  EXPECT_EQ(hub->heard.Last(), "AddQuestCount " + view->GetName() + " UseArtifactByRune  1");
  // The routine ends while the bag is still small; the growth goes on by itself and is finished
  // after the half second below.
  EXPECT_FLOAT_EQ(view->artifactBagBtn->LocalScale().x, 0.5f) << "the bag grows from half its size";
  engine->StepFor(0.5f);
  EXPECT_FLOAT_EQ(view->artifactBagBtn->LocalScale().x, 1);

  master->Replaying = true;
  const int heardAfter = hub->heard.Count();
  Play(Message(MessageType::AddArtifactByRune, 2));
  EXPECT_EQ(hub->heard.Count(), heardAfter) << "a replay counts no quest";
  // Proves that the first play did add entries, so the unchanged count during the replay means
  // something.
  EXPECT_GT(heardAfter, heardBefore);
  master->Replaying = false;

  // Hidden first, so that finding it active afterwards is the work of the UseArtifactBag message.
  view->artifactBagBtn->SetActive(false);
  EXPECT_NEAR(Play(Message(MessageType::UseArtifactBag)), 0, kTimeSlack);
  EXPECT_TRUE(view->artifactBagBtn->IsActive());
  const int rows = view->artifactPanel->GetArtifactCount();
  Play(Message(MessageType::AddArtifact)->Set("AddedArtifactID", 2));
  EXPECT_EQ(view->artifactPanel->GetArtifactCount(), rows + 1);
}

// A turn that passes in a live match closes the open artifact panels; the bag opens them again.
TEST_F(RuleSequenceTest, APassingTurnClosesTheArtifactPanelAndTheBagOpensItAgain) {
  auto& artifacts = MasterTable::Instance().MasterLabArtifact;
  while (artifacts.Count() < 3) artifacts.Add(New<MasterLabArtifact>());
  artifacts[2]->ID = 2;
  Play(Message(MessageType::AddArtifact)->Set("AddedArtifactID", 2));
  const Handle<ArtifactInfoPanel> panel = view->artifactPanel;
  view->ShowArtifactInfo();
  // Opening and closing take time, so the panel's state is read after half a second.
  engine->StepFor(0.5f);
  ASSERT_TRUE(panel->IsOpen());

  const auto match = Open<PvPScene>("PvPScene", [](Handle<PvPScene>) {});
  ASSERT_TRUE(match);
  // The scene must know this view before it gets the message, which names the view whose turn has
  // passed.
  match->gameViews.Add(view);
  // Called directly with no sender, carrying the view and the user's object ID.
  match->OnMessage(nullptr, EPopupMsg::PvPTurnPassed, {Value(view), Value(master->User()->objectId)});
  engine->StepFor(0.5f);
  EXPECT_FALSE(panel->IsOpen());
  EXPECT_FALSE(panel->IsActive());
  // The same call that opened the panel at first; it has to work again after the match has closed
  // and deactivated the panel.
  view->ShowArtifactInfo();
  engine->StepFor(0.5f);
  EXPECT_TRUE(panel->IsOpen());
  EXPECT_TRUE(panel->IsActive());
}

TEST_F(RuleSequenceTest, MarksWaitOnlyWhenTheSkillPinsThemAndFlightsOnlyWhenTheyFly) {
  const List<Ref<CardInfoInBattle>> cards = master->User()->cardinfos;
  ASSERT_GE(cards.Count(), 2);
  const auto skill = New<Skill>();
  skill->CasterCardID = cards[0]->ID;
  // The effects and their pivots are comma-separated lists paired by position: Fx/Flash belongs to
  // Caster, Fx/Ring to the second pivot.
  skill->Particle = "Fx/Flash,Fx/Ring";
  skill->ParticlePivot = "Caster,Somewhere";
  skill->AttackParticle = "None";
  // Each call clones the skill as it stands, so the edits between plays reach the next message and
  // leave earlier ones alone.
  const auto message = [&] {
    return Message(MessageType::Rapunzel)->Set("TargetCards", List<int>{cards[1]->ID})->Set("Skill", Clone(skill));
  };
  EXPECT_NEAR(Play(message()), 0, kTimeSlack) << "nothing pinned to the targets, nothing flies";
  // Now the second effect is pinned to the targets, and that alone brings in the lock-on delay.
  skill->ParticlePivot = "Caster,TargetCards";
  EXPECT_NEAR(Play(message()), view->delayForLockOn, kTimeSlack);
  skill->AttackParticle = "Fx/Flash";
  EXPECT_NEAR(Play(message()), view->delayForLockOn, kTimeSlack) << "an effect that does not fly is not waited for";
  skill->AttackParticle = "Battle/Fx/NexusStrike";
  // The total is the lock-on delay followed by 0.45 seconds of flight; the two do not overlap.
  EXPECT_NEAR(Play(message()), view->delayForLockOn + 0.45f, kTimeSlack) << "one flight to the target";

  // A blessing gives the card view the card as the engine now has it.
  const Ref<CardInfoInBattle> blessed = Clone(cards[1]);
  blessed->Level = 99;
  EXPECT_NEAR(Play(Message(MessageType::OdinBless)->Set("BuffedCard", blessed)), 0.4f, kTimeSlack);
  const Handle<CardViewer> shown = view->cardMap.GetOr(cards[1]->ID);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->cib()->Level, 99);
  EXPECT_NE(shown->cib(), blessed) << "the view keeps a copy of its own";
  // The blessing changed the view's copy and not the engine's card, so showing a fresh clone of
  // that card takes the level of 99 away again.
  shown->ApplyCardInfoInBattle(*master, Clone(cards[1]), CardViewer::StatAniType::None);
}

TEST_F(RuleSequenceTest, TheNexusShowsItsHitPointsTakesStrikesAndBreaksWithItsInhibitors) {
  // The live match lays its own ground where the landscape is; the base stands behind the landscape's picture.
  view->backGroundImg->SetActive(false);
  const Ref<ExtraComponent> nexus = New<ExtraComponent>(ComponentType::PvPNexus);
  // Param1 holds the hit points for a nexus, but the index for an inhibitor.
  nexus->Param1 = 12;
  EXPECT_NEAR(PlayRule(At(nexus, UpdateState::Start, 12)), 0, kTimeSlack);
  ASSERT_TRUE(view->nexusObj);
  EXPECT_FALSE(view->nexusHP->IsActive()) << "hidden until the match asks for it";
  for (int index : {0, 1}) {
    const Ref<ExtraComponent> inhibitor = New<ExtraComponent>(ComponentType::PvPInhibitor);
    inhibitor->Param1 = index;
    PlayRule(At(inhibitor, UpdateState::Start));
  }
  ASSERT_EQ(view->inhibitorObjs.Count(), 2);
  // Data may give the match more inhibitors than the scene has places for: the one beyond them is left out.
  const Ref<ExtraComponent> third = New<ExtraComponent>(ComponentType::PvPInhibitor);
  // Place 0 belongs to the nexus, so inhibitor i needs place i + 1. With five places, index 4
  // would need place 5, one past the end.
  third->Param1 = static_cast<double>(view->pvpObjPos.Count() - 1);
  PlayRule(At(third, UpdateState::Start));
  EXPECT_FALSE(view->inhibitorObjs.Contains(view->pvpObjPos.Count() - 1));
  EXPECT_EQ(TakeErrors().Count(), 1);
  // Calls the view's update directly instead of playing the rule's routine, and has to reject the
  // same index.
  view->UpdateExtraComponent(At(third, UpdateState::Updated)->Get<Ref<ExtraComponent>>("ExtraComponent"));
  EXPECT_EQ(TakeErrors().Count(), 1) << "a rebuild leaves it out as well";
  EXPECT_NEAR(PlayRule(At(third, UpdateState::End)), 0, kTimeSlack) << "its end has nothing to break";

  // No hit points: the text changes but stays hidden; then the first update with some shows it on the nexus.
  nexus->Param1 = 0;
  PlayRule(At(nexus, UpdateState::Updated, 0));
  EXPECT_FALSE(view->nexusHP->IsActive());
  EXPECT_EQ(view->nexusHP->GetText(), "0");
  nexus->Param1 = 9;
  PlayRule(At(nexus, UpdateState::Updated, 9));
  EXPECT_TRUE(view->nexusHP->IsActive());
  // The label hangs on the nexus from now on, so the position checked next is relative to the
  // nexus and not to the board.
  EXPECT_EQ(view->nexusHP->GetNode()->Parent(), view->nexusObj->GetNode());
  EXPECT_EQ(view->nexusHP->GetNode()->LocalPosition(), (Vec3{0, 175, 0}));
  engine->StepFor(0.3f);
  Shot("nexus-1-standing");

  // One inhibitor breaks; a second end for it finds it hidden but still held.
  const Ref<ExtraComponent> first = New<ExtraComponent>(ComponentType::PvPInhibitor);
  EXPECT_NEAR(PlayRule(At(first, UpdateState::End)), 1.45f, kTimeSlack);
  EXPECT_FALSE(view->inhibitorObjs.GetOr(0)->GetNode()->IsActive());
  EXPECT_TRUE(view->inhibitorObjs.Contains(0));

  // The field's cards strike, each half a flight after the last, and the routine ends as the last lands.
  List<int> field;
  // Empty slots and cards without a viewer are left out, since a strike needs a card view to start
  // from.
  for (const int id : master->battleStatus->field) {
    if (id != GameView::kNoCard && view->cardMap.GetOr(id)) field.Add(id);
  }
  ASSERT_FALSE(field.Empty());
  // Started without waiting for its end, so that a picture can be taken in mid-strike; the full
  // second below lets the strikes finish before the next one is timed.
  view->StartRoutine(view->PvPDamageNexus(Message(MessageType::PvPDamageNexus)->Set("CardIDs", field)));
  engine->StepFor(0.25f);
  Shot("nexus-2-strikes");
  engine->StepFor(1);
  // A lone card has no other strike to follow, so the time is that of one flight.
  EXPECT_NEAR(Play(Message(MessageType::PvPDamageNexus)->Set("CardIDs", List<int>{field[0]})), 0.45f, kTimeSlack);

  // The fall closes what the match had open, takes the standing inhibitor with it, then the nexus itself.
  OpenPopupBox(100007, "DefeatPopup");
  ASSERT_TRUE(view->childPopups.Contains(100007));
  // Kept as a handle to show that the popup itself is destroyed, and not merely dropped from
  // childPopups.
  const Handle<InGamePopupView> popup = view->childPopups[100007];
  // The routine is looked up by component type and called through a member pointer. The outer
  // parentheses are required, because a call binds tighter than the .* operator.
  view->StartRoutine(((*view).*GameView::FindRoutine(ComponentType::PvPNexus))(At(nexus, UpdateState::End)));
  engine->StepFor(0.7f);
  Shot("nexus-3-falling");
  engine->StepFor(2);
  // Inhibitor 0 was broken earlier, so number 1 is the one still standing when the nexus falls.
  EXPECT_FALSE(view->inhibitorObjs.GetOr(1)->GetNode()->IsActive());
  EXPECT_FALSE(view->nexusObj->GetNode()->IsActive());
  EXPECT_FALSE(view->nexusHP->IsActive());
  EXPECT_FALSE(view->childPopups.Contains(100007));
  EXPECT_FALSE(popup);
}

TEST_F(RuleSequenceTest, EachOfFourInhibitorsStandsOnAPlaceOfItsOwn) {
  const Ref<ConstValue> tuning = MasterTable::Const();
  // The largest count that any of the three settings asks for. One more place is needed for the
  // nexus, so five places are enough for at most four inhibitors.
  const int asked = std::max({tuning->PvPInhiCnt, tuning->PvPArenaInhiCnt, tuning->GBPvPInhiCnt});
  ASSERT_GE(view->pvpObjPos.Count(), 5) << "the nexus and four inhibitors";
  ASSERT_LE(asked + 1, view->pvpObjPos.Count()) << "the game's matches ask for more inhibitors than the ground holds";

  List<Vec3> spots;
  for (int index = 0; index < 4; ++index) {
    const Ref<ExtraComponent> rule = New<ExtraComponent>(ComponentType::PvPInhibitor);
    rule->Param1 = index;
    PlayRule(At(rule, UpdateState::Start));
    const Handle<SpriteAnimation> inhibitor = view->inhibitorObjs.GetOr(index);
    ASSERT_TRUE(inhibitor) << index;
    const Vec3 at = inhibitor->GetNode()->LocalPosition();
    // Compared with all the places taken so far, so any two inhibitors on one spot are found, not
    // just neighbours.
    EXPECT_FALSE(spots.Contains(at)) << "inhibitor " << index << " stands on another's place";
    EXPECT_NE(at, view->pvpObjPos[0]) << "inhibitor " << index << " stands on the nexus";
    spots.Add(at);
  }
  // An inhibitor without a place logs an error, so an empty list confirms that all four were
  // accepted.
  EXPECT_TRUE(TakeErrors().Empty());
  view->backGroundImg->SetActive(false);
  engine->StepFor(0.3f);
  Shot("inhibitors-four");
}

TEST_F(RuleSequenceTest, TheNexusHooksReplayItsBreakAndItsStrikesAndLeaveItStanding) {
  // Gives the shakes heard from the given count onwards.
  const auto shakesSince = [&](int from) {
    return hub->heard.GetRange(from, hub->heard.Count() - from).Where([](const std::string& h) {
      return StartsWith(h, "ShakeCamera");
    });
  };
  int from = hub->heard.Count();
  EXPECT_NEAR(Time(view->NexusEndTest()), 0, kTimeSlack) << "nothing to break without a nexus";
  EXPECT_NEAR(Time(view->PvPDamageTest()), 0, kTimeSlack) << "nothing to strike without a nexus";
  EXPECT_TRUE(shakesSince(from).Empty());

  view->backGroundImg->SetActive(false);
  const Ref<ExtraComponent> nexus = New<ExtraComponent>(ComponentType::PvPNexus);
  nexus->Param1 = 5;
  // ShowHPWhenStart makes the hit points visible at once; without it they stay hidden until an
  // update shows them.
  PlayRule(At(nexus, UpdateState::Start, 5)->Set("ShowHPWhenStart", true));
  ASSERT_TRUE(view->nexusObj);
  ASSERT_TRUE(view->nexusHP->IsActive());

  // Without a shake budget only the big shake remains; with one, the small shakes come first.
  for (const float budget : {0.0f, 0.1f}) {
    view->nexusShakeDuration = budget;
    from = hub->heard.Count();
    // Holds for both budgets, as the small shakes can only add to the time.
    EXPECT_GE(Time(view->NexusEndTest()), 1 - kTimeSlack);
    const List<std::string> shakes = shakesSince(from);
    ASSERT_FALSE(shakes.Empty());
    EXPECT_TRUE(EndsWith(shakes.Last(), "0.08"));
    EXPECT_EQ(shakes.Count() > 1, budget > 0) << budget;
    if (budget > 0) EXPECT_TRUE(EndsWith(shakes.First(), "0.01")) << "a test break shakes softer than a real one";
    // Needed for what follows as well: the loop's second pass and the strikes below find nothing
    // to do without a standing nexus.
    EXPECT_TRUE(view->nexusObj->GetNode()->IsActive()) << "the nexus stands again";
    EXPECT_TRUE(view->nexusHP->IsActive()) << "its hit points are left alone";
  }

  // The strikes come from the field's cards in slot order, as a real strike by those cards would.
  List<int> field;
  for (const int id : master->battleStatus->field) {
    if (id != GameView::kNoCard) field.Add(id);
  }
  ASSERT_FALSE(field.Empty());
  // The real strike is timed first and serves as the measure for the test hook.
  const float real = Play(Message(MessageType::PvPDamageNexus)->Set("CardIDs", field));
  // Without this, two routines that both end at once would also agree.
  EXPECT_GT(real, kTimeSlack);
  EXPECT_NEAR(Time(view->PvPDamageTest()), real, kTimeSlack);
}

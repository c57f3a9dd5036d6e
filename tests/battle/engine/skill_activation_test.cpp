/*
 * Fires skills straight through the engine and reads back which cards cast, in what order and at
 * which timing. Many tests give a card a skill with Teach, raise a timing into out, then compare
 * Casters or the engine's record of activated skills. Others ask the user's CardsDueAt, an index
 * from a timing to the cards waiting for it, which must follow every change of cards and slots. A
 * slot edited in place has to be followed by SlotsChanged, or the index no longer matches it. By
 * default a row fires once an action, so tests that fire it again set its reactivation flags or
 * clear the record.
 */
#include <algorithm>
#include <thread>

#include "base/scope_exit.h"
#include "battle/engine/engine_fixture.h"
#include "battle/model/battle_seed.h"
#include "battle/rules/artifacts/passive_artifacts.h"

namespace {

class SkillActivationTest : public EngineTest {
 protected:
  // Each call makes a row of its own, so two taught cards never share one. The row is returned so
  // that a test can still fill it in after the card has it.
  Ref<MasterSkill> Teach(int cardID, const std::string& timing = "OnHit") {
    const auto row = AddSkillRow(timing);
    engine->GetBCB(cardID)->GiveSKill(row->ID, 1);
    return row;
  }

  // Searches the whole tree of out, which is not emptied between calls, so casts of earlier
  // activations are still in the list.
  List<int> Casters() const { return out->FindAll(MessageType::CardSkill).Select(&GameMessage::CardID); }
};

TEST_F(SkillActivationTest, SkillsOfManyCardsFireByTheirOrder) {
  Teach(1)->ActivateOrder = 5;
  Teach(2)->ActivateOrder = 1;
  Teach(3)->ActivateOrder = 5;
  Teach(4)->ActivateOrder = 1;
  Teach(5, "OnKill");
  // Lower orders go first and equal ones keep the order asked: 2 and 4 with order 1, then 1 and 3
  // with order 5. The empty id is passed over, and card 5 waits for another timing.
  engine->CardsSkillActivate({1, 2, EMPTY_ID, 3, 4, 5}, "OnHit", out);
  EXPECT_EQ(Casters(), (List<int>{2, 4, 1, 3}));
}

TEST_F(SkillActivationTest, AMasterSkillFiresOnceAnActionWhoeverCastsIt) {
  const auto row = Teach(1);
  engine->GetBCB(2)->GiveSKill(row->ID, 1);
  const auto fireTwice = [&] {
    for (int i = 0; i < 2; ++i) engine->CardsSkillActivate({1, 2}, "OnHit", out);
  };
  // Four chances to fire, two cards asked twice, give a single cast as long as no flag is set.
  fireTwice();
  EXPECT_EQ(Casters(), List<int>{1});
  // This flag lets another card cast the row, but not the same card again. Card 1 has cast
  // already, so just card 2 is added.
  row->ReActivateInTurnWithoutCaster = true;
  fireTwice();
  EXPECT_EQ(Casters(), (List<int>{1, 2}));
  row->ReactivateInTurn = true;
  // With both flags set, all four chances would fire. The group's limit of 2 stops the last two,
  // and the casts made before the limit was added do not count towards it.
  battle->AddLimitSkillGroups({{row->ID}}, {2});
  fireTwice();
  EXPECT_EQ(Casters(), (List<int>{1, 2, 1, 2}));
}

TEST_F(SkillActivationTest, ASkillWithoutEffectLeavesNoTrace) {
  Teach(1)->DungeonMagic = "None";
  engine->CardSkillActivate(1, "OnHit", out);
  Expect("out=");
  // A skill that did nothing must not enter the record either, since a recorded row is held back
  // for the rest of the action.
  EXPECT_TRUE(engine->GetActivatedSkills().Empty());
}

TEST_F(SkillActivationTest, RandomSubSkillsAreThinnedOutByOneDrawEach) {
  const auto row = Teach(1, "Never");
  row->CardMagic = "RandomSubSkill";
  row->Param1 = {1};
  for (int i = 0; i < 3; ++i) row->SubSkillIDs.Add(AddSkillRow("OnHit")->ID);
  engine->CardSkillActivate(1, "OnHit", out);
  // Three sub-skills are cut down to the 1 that Param1 asks for, so 3 - 1 = 2 are removed at one
  // draw each. The one left is the single cast.
  Expect("out=CardSkill draws=2");
}

TEST_F(SkillActivationTest, ASlotFiresByTheTimingOfWhatItHoldsNow) {
  const auto card = engine->GetBCB(1);
  const auto onHit = Teach(1);
  const auto onKill = AddSkillRow("OnKill");
  const auto fired = [&](SkillTiming timing) {
    // The rows here may fire once an action, so the record is emptied first. Otherwise a second
    // question about the same timing would find nothing.
    engine->activatedSkills.Clear();
    engine->CardSkillActivate(1, timing, out);
    return engine->GetActivatedSkills();
  };
  // Each change comes after the card was asked, so a card that remembered its timings would answer from before it.
  EXPECT_EQ(fired("OnHit"), List{onHit->ID});
  EXPECT_EQ(fired("OnKill"), List<int>());
  // The slot object stays the same and only its skill changes, which the card cannot notice by
  // itself. SlotsChanged makes it look again.
  card->SkillMetaDatas.Last()->MasterSkillID = onKill->ID;
  card->SlotsChanged();
  EXPECT_EQ(fired("OnKill"), List{onKill->ID});
  EXPECT_EQ(fired("OnHit"), List<int>());
  // Here the slot object itself is replaced, which needs the same notice.
  card->SkillMetaDatas.Last() = New<SkillMetaData>(onHit->ID, 1, 0);
  card->SlotsChanged();
  EXPECT_EQ(fired("OnHit"), List{onHit->ID});
  card->GiveSKill(onKill->ID, 1);
  EXPECT_EQ(fired("OnKill"), List{onKill->ID});
  card->RemoveSkills({onHit->ID, onKill->ID});
  EXPECT_EQ(fired("OnHit"), List<int>());
  EXPECT_EQ(fired("OnKill"), List<int>());
  // A skill with sub-skills is looked at whatever the timing, since its draws are made at each.
  const auto parent = Teach(1, "Never");
  parent->SubSkillIDs.Add(onKill->ID);
  EXPECT_EQ(fired("OnKill"), List{onKill->ID});
  // A row that comes after the card was asked is seen too.
  const auto later = AddSkillRow("OnHit");
  card->GiveSKill(later->ID, 1);
  // The parent is still on the card, but its only sub-skill waits for OnKill and adds nothing
  // here.
  EXPECT_EQ(fired("OnHit"), List{later->ID});
}

TEST_F(SkillActivationTest, TheCardsDueAtATimingFollowEveryChangeOfCardsAndSlots) {
  const auto user = battle->User;
  const auto due = [&](SkillTiming timing) {
    List<int> ids;
    for (const int id : user->CardsDueAt(timing)) ids.Add(id);
    return ids;
  };
  // Asked before anything is taught, so that the later answers have an earlier, empty one to
  // replace.
  EXPECT_EQ(due("OnHit"), List<int>());
  const auto onHit = Teach(5);
  const auto second = Teach(2);
  EXPECT_EQ(due("OnHit"), (List<int>{2, 5}));  // in the order of the battle's cards
  EXPECT_EQ(due("OnKill"), List<int>());

  const auto made = New<CardInfoInBattle>();
  made->ID = 11;
  made->GiveSKill(onHit->ID, 1);
  user->AddCard(made);
  EXPECT_EQ(due("OnHit"), (List<int>{2, 5, 11}));
  user->DestroyCard(*made);
  // The destroyed card is gone from the answers once this has run.
  user->RemoveDestroyedCards();
  EXPECT_EQ(due("OnHit"), (List<int>{2, 5}));

  // One slot goes by its skill's id and the other by its position. Neither way needs a
  // SlotsChanged from the caller.
  engine->GetBCB(2)->RemoveSkill(second->ID);
  engine->GetBCB(5)->RemoveSkillByIndex(0);
  EXPECT_EQ(due("OnHit"), List<int>());

  const auto parent = Teach(3, "Never");  // its sub-skills draw at every timing
  parent->SubSkillIDs.Add(onHit->ID);
  EXPECT_EQ(due("OnKill"), List<int>{3});
  engine->GetBCB(3)->RemoveAllSkills();
  EXPECT_EQ(due("OnKill"), List<int>());

  const auto once = Teach(4);
  once->ExtraParams.Set("RemoveWhenUsed", true);
  EXPECT_EQ(due("OnHit"), List<int>{4});
  // The slot is marked to go when used, so recording card 4 as used is enough to take it off the
  // list.
  battle->AddUsed(4);
  EXPECT_EQ(due("OnHit"), List<int>());
}

TEST_F(SkillActivationTest, OtherBattlesMakingTheirCardsLeaveThisBattlesAnswersStanding) {
  const auto user = battle->User;
  const auto due = [&](SkillTiming timing) { return user->CardsDueAt(timing); };
  const auto onHit = Teach(5);
  EXPECT_EQ(due("OnHit"), std::vector<int>{5});
  // Read after the first question, when the index already stands. A later rise then means a real
  // rebuild.
  const uint64_t builds = user->DueIndex().Builds();

  // What a battle made elsewhere does to its own cards, and a copy of this one changing its own.
  const auto elsewhere = New<CardInfoInBattle>();
  elsewhere->GiveSKill(onHit->ID, 1);
  const auto copy = Clone(battle);
  // The clone has cards of its own, so emptying its card 5 must change the clone's answer and not
  // this battle's.
  copy->User->FindCard(5)->RemoveAllSkills();
  EXPECT_EQ(copy->User->CardsDueAt("OnHit"), std::vector<int>());
  EXPECT_EQ(due("OnHit"), std::vector<int>{5});
  EXPECT_EQ(user->DueIndex().Builds(), builds);

  Teach(2);
  EXPECT_EQ(due("OnHit"), (std::vector<int>{2, 5}));
  // One change followed by one question costs exactly one rebuild.
  EXPECT_EQ(user->DueIndex().Builds(), builds + 1);
  // A card assigned over takes the other's slots.
  const auto fifth = engine->GetBCB(5);
  *fifth = *New<CardInfoInBattle>();
  // The assignment also copied the blank card's id, so it is set back. The slots stay gone, which
  // leaves card 2 alone.
  fifth->ID = 5;
  EXPECT_EQ(due("OnHit"), std::vector<int>{2});
}

TEST_F(SkillActivationTest, ACardDueAtEveryTimingTakesItsPlaceAmongTheCardsOfEachTiming) {
  const auto user = battle->User;
  Teach(5);
  Teach(1);
  Teach(4, "OnKill");
  Teach(3, "Never")->SubSkillIDs.Add(AddSkillRow("OnHit")->ID);  // its sub-skills draw at every timing
  const auto twin = New<CardInfoInBattle>();                     // never found: card 1 holds its id
  twin->ID = 1;
  twin->GiveSKill(AddSkillRow("OnKill")->ID, 1);
  user->AddCard(twin);
  // Card 3 is merged in between 1 and 5, so the order of the cards holds even for one that is due
  // at every timing.
  EXPECT_EQ(user->CardsDueAt("OnHit"), (std::vector<int>{1, 3, 5}));
  // The twin's OnKill slot does not bring in id 1, because that id leads to card 1, which has no
  // such slot.
  EXPECT_EQ(user->CardsDueAt("OnKill"), (std::vector<int>{3, 4}));
  // No slot waits for this timing, yet card 3 is still due, as its sub-skills draw here too.
  EXPECT_EQ(user->CardsDueAt("AskedOfNoSlot"), std::vector<int>{3});
}

TEST_F(SkillActivationTest, ANamedTimingAnswersByItsNumberAsItsTextDoes) {
  // The engine's named timings take the first numbers, whichever timing the process asked first.
  for (size_t at = 0; at < std::size(kNamedTimings); ++at) EXPECT_EQ(SkillIndex::KeyOf(kNamedTimings[at]), at + 1);
  EXPECT_EQ(SkillTiming("OnHit").Key(), SkillIndex::KeyOf("OnHit"));
  // A timing built from a view at run time carries no number, and 0 stands for that. It has to be
  // found by its text.
  EXPECT_EQ(SkillTiming(std::string_view("OnHit")).Key(), 0u);

  // Two named timings and a rule's own; more timings than a card keeps numbers for in place; one timing.
  for (const char* timing : {"OnKill", "OnHit", "OnARulesOwnTiming"}) Teach(1, timing);
  for (const char* timing : {"AfterHit", "BeforeHit", "OnCriticalHit", "OnHit"}) Teach(2, timing);
  Teach(3, "AfterHit");
  const SkillTiming asked[] = {"OnHit", "OnKill", "AfterHit", "OnCriticalHit", "WithHit"};
  // Lines up with asked, entry by entry. WithHit is taught to no card, so its list is empty.
  const std::vector<int> due[] = {{1, 2}, {1}, {2, 3}, {2}, {}};
  for (size_t at = 0; at < std::size(asked); ++at) {
    // The same timing without its number, which must give the same cards as the numbered one.
    const SkillTiming byText(std::string_view(asked[at].Text()));
    EXPECT_EQ(battle->User->CardsDueAt(asked[at]), due[at]) << asked[at].Text();
    EXPECT_EQ(battle->User->CardsDueAt(byText), due[at]) << asked[at].Text();
    for (const int id : {1, 2, 3}) {
      const bool fires = std::ranges::find(due[at], id) != due[at].end();
      // Each card's own answer has to agree with the index, for the cards that fire and for those
      // that do not.
      EXPECT_EQ(engine->GetBCB(id)->MayFireAt(asked[at]), fires) << asked[at].Text() << " card " << id;
      EXPECT_EQ(engine->GetBCB(id)->MayFireAt(byText), fires) << asked[at].Text() << " card " << id;
    }
  }
}

TEST_F(SkillActivationTest, AComponentsStartAndEndFireTheCardsWaitingForThemByZone) {
  for (const int id : {9, 4, 7, 2}) Teach(id, "OnExtraComponentStarted:Gas");
  Teach(5, "OnExtraComponentEnded:Gas");
  // Its name merely ends in that of the rule started below, so it must stay silent.
  Teach(6, "OnExtraComponentStarted:PoisonGas");
  const auto rule = AddRule(ComponentType::Gas, 0, 0);
  const auto started = rule->OnStart(*engine);
  // The deck, the hand, the field, then the used.
  EXPECT_EQ(started->FindAll(MessageType::CardSkill).Select(&GameMessage::CardID), (List<int>{7, 4, 2, 9}));
  // OnStart made a message tree of its own, so out holds nothing but the casts of the ending.
  rule->ActiveOnEndSkill(*engine, out);
  EXPECT_EQ(Casters(), List<int>{5});
}

TEST_F(SkillActivationTest, ATimingTakesOneNumberForTheWholeProcessWhicheverThreadAsksFirst) {
  constexpr int kTimings = 40;
  const auto text = [](int i) { return "NumberedAcrossThreads" + std::to_string(i); };
  std::vector<std::vector<uint32_t>> seen(6, std::vector<uint32_t>(kTimings));
  {
    // The threads join when this block closes, so seen is complete before it is read. Each thread
    // writes to its own row alone and needs no lock.
    std::vector<std::jthread> threads;
    for (size_t t = 0; t < seen.size(); ++t) {
      threads.emplace_back([&, t] {
        for (int n = 0; n < kTimings; ++n) {
          // Even threads count up and odd ones down, so different timings are asked first by
          // different threads: n = 0 is timing 0 for one and timing 39 for another.
          const int i = t % 2 == 0 ? n : kTimings - 1 - n;  // half of them from the other end
          seen[t][i] = SkillIndex::KeyOf(text(i));
        }
      });
    }
  }
  for (const auto& keys : seen) EXPECT_EQ(keys, seen[0]);
  std::vector<uint32_t> keys = seen[0];
  std::ranges::sort(keys);
  // After the sort, two timings with the same number would stand next to each other.
  EXPECT_EQ(std::ranges::adjacent_find(keys), keys.end());
  // A 0 would mean that no number was left, so the smallest key shows that all 40 timings got one.
  EXPECT_NE(keys.front(), 0u);
  EXPECT_EQ(SkillIndex::KeyOf(text(7)), seen[0][7]);
}

TEST_F(SkillActivationTest, TimingsPastTheLastNumberAreFoundByTheirText) {
  const bool checked = SkillIndex::ChecksAgainstWalk();
  SkillIndex::CheckAgainstWalk(true);
  // The switch is shared by the process, so it is set back even when an assertion leaves the test
  // early.
  const ScopeExit restore([checked] { SkillIndex::CheckAgainstWalk(checked); });
  const auto user = battle->User;
  const auto due = [&](const std::string& timing) { return user->CardsDueAt(timing); };
  Teach(5);
  EXPECT_EQ(due("OnHit"), std::vector<int>{5});  // numbered before the numbers run out

  // Uses up the numbers for the whole process. The loop ends at the first timing that gets 0, and
  // the bound on i keeps it finite.
  for (uint32_t i = 0; i <= SkillIndex::kMaxKeys && SkillIndex::KeyOf("Filler" + std::to_string(i)) != 0; ++i) {
  }
  ASSERT_EQ(SkillIndex::KeyOf("PastTheLastNumber"), 0u);
  Teach(3, "PastTheLastNumber");
  EXPECT_EQ(due("PastTheLastNumber"), std::vector<int>{3});
  // One letter more is another timing, so the text has to match as a whole.
  EXPECT_EQ(due("PastTheLastNumbers"), std::vector<int>());
  // OnHit got its number earlier and keeps it, so numbered and unnumbered timings work side by
  // side.
  EXPECT_EQ(due("OnHit"), std::vector<int>{5});
  Teach(1, "PastTheLastNumber");
  EXPECT_EQ(due("PastTheLastNumber"), (std::vector<int>{1, 3}));
  EXPECT_EQ(due("OnHit"), std::vector<int>{5});
  EXPECT_EQ(Clone(battle)->User->CardsDueAt("PastTheLastNumber"), (std::vector<int>{1, 3}));
}

TEST_F(SkillActivationTest, AChangeThatGoesPastTheModelStopsTheBattle) {
  // The optimised build leaves the check to the soak, which switches it on as this does.
  const bool checked = SkillIndex::ChecksAgainstWalk();
  SkillIndex::CheckAgainstWalk(true);
  const ScopeExit restore([checked] { SkillIndex::CheckAgainstWalk(checked); });
  const auto onHit = Teach(1);
  engine->CardsSkillActivate({1}, "OnHit", out);
  // Written straight into the slot with no SlotsChanged, after the call above has had the card
  // looked up. Both ways of activating must notice.
  engine->GetBCB(1)->SkillMetaDatas.Last()->MasterSkillID = AddSkillRow("OnKill")->ID;
  EXPECT_THROW(engine->CardsSkillActivate({1}, "OnHit", out), Error);
  EXPECT_THROW(engine->CardSkillActivate(1, "OnHit", out), Error);

  // Brings the index and the slot back into line, so that the next throw can come from the added
  // card alone.
  engine->GetBCB(1)->SlotsChanged();
  const auto stranger = New<CardInfoInBattle>();
  stranger->ID = 12;
  stranger->GiveSKill(onHit->ID, 1);
  // Id 12 belongs to no card of the battle yet, and asking for it is no error.
  engine->CardsSkillActivate({1, 12}, "OnHit", out);
  // Goes around AddCard, so the index is not told of the new card, and the same question now
  // throws.
  battle->User->cardinfos.Add(stranger);
  EXPECT_THROW(engine->CardsSkillActivate({1, 12}, "OnHit", out), Error);
}

TEST_F(SkillActivationTest, CardsFireInTheOrderAskedAndSeeSlotsGivenOnTheWay) {
  const auto echo = AddSkillRow("OnHit");
  // Cards 1 and 2 both cast this row in one action, which it would not allow without the flag.
  echo->ReActivateInTurnWithoutCaster = true;
  const auto giver = Teach(3);
  giver->CardMagic = "GiveSkill";
  // The card to the left of card 3 is card 2, which comes after it in the walk.
  giver->CardTarget = "Left";
  giver->ExtraParams.Set("GiveSkillID", echo->ID);
  engine->GetBCB(1)->GiveSKill(echo->ID, 1);
  // Card 2 has nothing to fire when the walk begins; card 3, asked before it, gives it a slot of this timing.
  engine->EachCardSkillActivate({1, 3, 2}, "OnHit", out);
  EXPECT_EQ(Casters(), (List<int>{1, 3, 2}));
}

TEST_F(SkillActivationTest, TheCardsOfFieldAndHandHearACardDealtButTheCardItself) {
  using Deal = void (*)(GameMaster&, int, const Ref<GameMessage>&);
  const std::pair<const char*, Deal> rows[] = {
      {"OnOtherCardApplied",
       [](GameMaster& e, int id, const Ref<GameMessage>& m) { e.FromDeckProcess(m, e.GetBCB(id)); }},
      {"OnOtherCardTrashToField",
       [](GameMaster& e, int id, const Ref<GameMessage>& m) { e.TrashToFieldProcess(id, m); }},
  };
  for (const auto& [timing, deal] : rows) {
    SCOPED_TRACE(timing);
    // Every row of the table gets a fresh battle, so slots and records of the previous one cannot
    // answer for it.
    Reset();
    Prepare();
    const List<int> around = engine->FieldAndHand().Where([](int id) { return id != EMPTY_ID; });
    ASSERT_GE(around.Count(), 2);
    const int dealt = around[0];
    const int other = around[1];
    deal(*engine, dealt, out);  // nobody waits for the timing
    EXPECT_EQ(Casters(), List<int>());
    const auto heard = Teach(other, timing);
    // The dealt card waits for the same timing too, so its silence below comes from being the card
    // dealt and not from lacking a skill.
    Teach(dealt, timing);
    deal(*engine, dealt, out);
    EXPECT_EQ(Casters(), List{other});
    EXPECT_EQ(engine->GetActivatedSkills(), List{heard->ID});
  }
}

TEST_F(SkillActivationTest, AFieldSlotGivenIsHeardByEveryCardOfFieldAndHand) {
  const List<int> around = engine->FieldAndHand().Where([](int id) { return id != EMPTY_ID; });
  ASSERT_GE(around.Count(), 2);
  for (const int id : around) Teach(id, "OnGiveField")->ReActivateInTurnWithoutCaster = true;
  engine->OnGiveField(0, out);
  // One cast for each card of the field and the hand, whatever their order.
  EXPECT_EQ(Casters().Count(), around.Count());
}

TEST_F(SkillActivationTest, AnAttackRaisesItsTimingsInOrder) {
  List<int> expected;
  for (const char* timing : {"BeforeSkillCheck",    "BeforeAttackReady", "BeforeHeal",        "BeforeAttackStart",
                             "BeforeCardAttack",    "BeforeTargeting",   "BeforeHit",         "OnHit",
                             "OnNoCriticalHit",     "WithHit",           "NoKillHit",         "AfterHit",
                             "AfterLastHit",        "AfterCardAttack",   "RightCardAfterHit", "AfterOtherCardAttack",
                             "AfterAttackFinished", "BeforeGoTrash",     "AfterGoTrash",      "AfterTurnPassed"}) {
    // Gathers the row ids in the order of the list above. The engine's record keeps the order of
    // firing, so comparing the two checks the sequence as well as the set.
    expected.Add(Teach(1, timing)->ID);
  }
  // This attack raises neither this timing nor the next one for card 1. Had it done so, an extra
  // id would stand in the record.
  Teach(1, "GoTrashWithoutAttack");
  Teach(1, "LeftCardAfterHit");
  ASSERT_TRUE(Act("Attack"));
  EXPECT_EQ(engine->GetActivatedSkills(), expected);
}

TEST_F(SkillActivationTest, ASecondCastLengthensItsRuleAndAClearEndsIt) {
  auto row = Teach(1);
  // A row read by a battle stays as it is: another magic comes as a new row in its place, as a package brings it.
  const auto relearn = [&](const char* magic) {
    // The copy keeps the row's id, so the slot on card 1 leads to the new row without being
    // touched.
    row = New<MasterSkill>(*row);
    row->DungeonMagic = magic;
    Tables().MasterSkill[row->ID] = row;
  };
  // The test casts this row several times within one action, which takes both flags. The copies
  // made by relearn carry them on.
  row->ReactivateInTurn = row->ReActivateInTurnWithoutCaster = true;
  row->DungeonMagic = "AddExtraComponentToDungeon";
  row->ExtraComponent = New<ExtraComponent>(ComponentType::PoisonBoost);
  row->ExtraComponent->WhenExist = "AddLifeTime";
  row->Param1 = {2};
  engine->CardSkillActivate(1, "OnHit", out);
  const auto rule = battle->DungeonInfo->ExtraComponents.First();
  const int lifeTime = rule->LifeTime;
  engine->CardSkillActivate(1, "OnHit", out);
  // The second cast finds a rule of its type already there and adds its life time to it, so the
  // same object now lasts twice as long.
  EXPECT_EQ(rule->LifeTime, 2 * lifeTime);

  // The cleared rule leaves the dungeon at once; one of another type stays.
  AddRule(ComponentType::Gas, 0, 0);
  relearn("ClearExtraComponentInDungeon:Poison");
  engine->CardSkillActivate(1, "OnHit", out);
  Expect("dungeon.ExtraComponents.Count=1 dungeon.ExtraComponents.0.Type=Gas");
  // The rule has left the dungeon, but the test still holds it and can see that it was properly
  // ended and not just dropped.
  EXPECT_EQ(rule->GetState(), UpdateState::End);

  relearn("RemoveExtraComponentInDungeon");
  // Set on the row that relearn has just made and before it is cast. It names the type to remove,
  // which takes the Gas rule that the first clearing left.
  row->ExtraParams.Set("RemoveSkillType", "Gas");
  engine->CardSkillActivate(1, "OnHit", out);
  Expect("dungeon.ExtraComponents.Count=0");
}

TEST_F(SkillActivationTest, ARuleRepeatsTheSkillsOfItsTimings) {
  for (const char* timing : {"OnHit", "OnKill"}) {
    const auto row = Teach(1, timing);
    row->ReactivateInTurn = row->ReActivateInTurnWithoutCaster = true;
  }
  const auto echo = Fill(New<ExtraComponent>(), "'Type':'RepeatSkillActive','Param2':1.5");
  // OnHit is the second entry, so the whole list has to be read and not just its beginning.
  echo->Params.Set("ActiveTimingList", "Wait,OnHit");
  battle->DungeonInfo->ExtraComponents.Add(ExtraComponent::CreateExtraComponent(battle, echo));
  engine->CardSkillActivateWithEC(1, "OnHit", out);
  // One cast by the card itself and two more by the rule, whose Param2 is 1.5.
  EXPECT_EQ(Casters().Count(), 3);
  engine->CardSkillActivateWithEC(1, "OnKill", out);
  // OnKill is not on the rule's list, so it adds a single cast: 3 + 1 = 4.
  EXPECT_EQ(Casters().Count(), 4);
}

// Card 2, the field's middle, is a Snowman; the others are Heroes. The types are counted in the order of the cards.
TEST_F(SkillActivationTest, AnAttackCountsItsLeadersByTheirType) {
  struct Leaders {
    const char* what;
    int leader;
    bool flag;
    int second;  // a card with a second leader's skill, or 0
    const char* counted;
  };
  // A second leader counts only beside a picked one, while the flag counts the middle card even
  // with none picked. Where flag and pick meet on card 2, it is counted once.
  for (const Leaders& each : std::initializer_list<Leaders>{
           {"no leader picked", EMPTY_ID, false, 0, ""},
           {"the picked one", 1, false, 0, "Hero=1"},
           {"and a second leader", 1, false, 3, "Hero=2"},
           {"a second leader with none picked", EMPTY_ID, false, 3, ""},
           {"the flag alone", EMPTY_ID, true, 0, "Snowman=1"},
           {"the flag and the picked one", 3, true, 0, "Snowman=1,Hero=1"},
           {"the flag on the picked one", 2, true, 0, "Snowman=1"},
       }) {
    SCOPED_TRACE(each.what);
    Reset();
    Prepare();
    Arrange("c2.MasterCardID=1");
    if (each.flag) GiveArtifact<WavingFlag>();
    if (each.second) Attach(each.second, "SecondLeader");
    // The leader is set directly, and ApplyCardBaseSkill does the counting, so it has to be called
    // after this.
    engine->currentLeaderCardID = each.leader;
    engine->ApplyCardBaseSkill();
    const auto& counts = battle->leaderCardTypeInCurrentTurnCount;
    // The keys are joined in the order they were first counted, so the text checks the order as
    // well as the numbers.
    EXPECT_EQ(Text::Join(counts.Keys().Select(
                             [&](const std::string& type) { return Format("{0}={1}", type, counts.GetOr(type)); }),
                         ","),
              each.counted);
  }
}

TEST_F(SkillActivationTest, TheListOfReadySkillsIgnoresWhatHasFiredAndChangesNoRecord) {
  const auto fired = Teach(1);
  fired->CardTarget = "Me";
  fired->SubSkillIDs = {AddSkillRow("OnKill")->ID};
  // The last row of the table is the sub-skill added just above.
  Tables().MasterSkill.Last()->CardTarget = "All";
  Teach(2)->LeaderSkill = true;
  Teach(6);  // in the deck
  engine->CardSkillActivate(1, "OnHit", out);

  const auto ready = engine->GetActivatableSkills(-1);
  ASSERT_EQ(ready.Select(&Skill::CasterCardID), List<int>{1});
  // The caster's own skill reaches card 1 alone. The other two come from the sub-skill aimed at
  // all, although it waits for OnKill.
  EXPECT_EQ(ready[0]->affectedCardIds, (List<int>{1, 2, 3}));
  // The argument is a place on the field: place 1 is card 2, whose leader's skill is then ready as
  // well. With -1 there is no leader.
  EXPECT_EQ(engine->GetActivatableSkills(1).Select(&Skill::CasterCardID), (List<int>{1, 2}));
  EXPECT_EQ(engine->currentLeaderCardID, EMPTY_ID);
  // Asking about a leader neither picked one nor added to the record, which still shows the one
  // real cast.
  EXPECT_EQ(engine->GetActivatedSkills(), List<int>{fired->ID});
}

TEST_F(SkillActivationTest, ACardMadeInBattleTradesPassivesWithTheOthersOnlyOnce) {
  const auto auraOf = [](double attack) {
    const auto row =
        AddMasterSkill("'ActivateTiming': 'BeforeBattleStart', 'CardMagic': 'IncreaseAtk', 'CardTarget': 'All'");
    row->Param2 = {attack};
    return row->ID;
  };
  Arrange("battle.ComfortRatio=2 battle.FirstShuffled=true");
  engine->GetBCB(1)->GiveSKill(auraOf(20), 1);
  for (const int skillID : {auraOf(6), AddSkillRow("OnFirstShuffle")->ID}) {
    battle->AdditionalSkillInfos.Add(Fill(New<AdditionalSkillInfo>(), "'TargetCards': [1]"));
    battle->AdditionalSkillInfos.Last()->MasterSkillID = skillID;
  }

  // Taken before the new card exists, so that it is not counted among the old ones it trades with.
  const auto oldCards = battle->User->cardinfos;
  const auto made = engine->CreateCardDuringBattle(1, 1, 0, false);
  // 100 points divided by the ratio of 2, before any passive is added.
  Expect("c10000.AtkOrigin=50");
  engine->ApplyPreApplySkillsInBattle(oldCards, {made}, out);
  // Passives add unscaled points: (200 + 6) / 2 for an old card, (100 + 20 + 6) / 2 for the new one.
  Expect("c1.AtkOrigin=103 c9.AtkOrigin=103 c10000.AtkOrigin=63");
  EXPECT_EQ(Casters(), List<int>{10000});
}

}  // namespace

TEST_F(SkillActivationTest, ASummonThatRunsOutOfRoomStillTellsOfWhatItBrought) {
  for (const bool repeated : {false, true}) {
    SCOPED_TRACE(repeated ? "repeated" : "cast");
    Reset();
    Prepare();
    // Three monsters leave room for three more: the summon on the first field card fills it, the second finds none.
    auto row = AddMasterSkill(
        "'CardMagic': 'SummonMonster', 'CardTarget': 'All', 'ActivateTiming': 'OnHit', 'ActivateCondition': 'Always',"
        "'Param1': [3], 'ExtraParams': {'SummonMonsterID': 0}");
    if (repeated) {
      // The summon's id is kept before row is pointed at the repeating skill, which needs it as
      // its Param1.
      const int summon = row->ID;
      row = AddMasterSkill(
          "'CardMagic': 'RepeatSkill', 'CardTarget': 'Me', 'ActivateTiming': 'OnHit', 'ActivateCondition': 'Always',"
          "'Param2': [1]");
      row->Param1 = {static_cast<double>(summon)};
    }
    engine->GetBCB(1)->GiveSKill(row->ID, 1);
    engine->CardSkillActivate(1, "OnHit", out);
    // The message of the first summon must survive the failure of the second: 3 monsters brought,
    // and an order that covers all 3 + 3 = 6 on the stage.
    Expect("stage.Monsters.Count=6 out=SummonMonster out.0.Summoned.Count=3 out.0.Order.Count=6");
    // The skill itself failed: it neither shows as cast nor counts as fired.
    EXPECT_TRUE(Casters().Empty());
    EXPECT_TRUE(engine->GetActivatedSkills().Empty());
  }
}

/*
 * Plays the messages that bring monsters onto the board or take them off it: summons, splits,
 * retreats and seals. The newcomers are clones that the engine does not know, so the order of the
 * row comes from the message and not from the board. Routines whose first moment matters are
 * started by hand, so that positions can be read before the clock moves. Where a test loops over
 * cases, it removes the newcomer and lays out the row again, because the next case starts from the
 * same places.
 */
#include "battle/view/monster_sequence_fixture.h"

// Summons one monster in each of three ways and checks the pause, the children and the final row.
TEST_F(MonsterSequenceTest, SummonsTakeTheirSlotsAndPlayTheirChildrenOnce) {
  const List<int> before = RowIds();
  const int summonerID = before.First();
  const Vec3 summonerAt = ViewOf(summonerID)->GetNode()->LocalPosition();
  const Ref<MasterMonsterSkill> cause = SkillRow("SummonCall");
  struct Case {
    GameMaster::SummonType type;
    bool dropsIn;
  };
  // Each case takes the next ID, so a newcomer cannot be confused with the view of the one before.
  int id = 9200;
  for (const Case& c : {Case{GameMaster::SummonType::Copy, false}, Case{GameMaster::SummonType::Magic, false},
                        Case{GameMaster::SummonType::Call, true}}) {
    SCOPED_TRACE(EnumName(c.type));
    const Ref<MonsterInfo> copy = Stranger(++id);
    // The newcomer goes second: a row of 1 and 2 becomes 1, 9201, 2.
    List<int> order = before;
    order.Insert(1, id);
    const auto summon = New<GameMessage>(MessageType::SummonByMonster)
                            ->Set("Summoned", List<Ref<MonsterInfo>>{copy})
                            ->Set("Order", order)
                            ->Set("SummonType", c.type)
                            ->Set("Summoner", summonerID)
                            ->Set("CausedSkillID", cause->ID);
    // Two equal waits tell the two ways of playing apart: in turn they would take 0.4 s, side by
    // side they take 0.2 s plus the 0.03 s between their starts.
    summon->Add(New<GameMessage>(MessageType::WaitTime)->Set("Time", 0.2f));
    summon->Add(New<GameMessage>(MessageType::WaitTime)->Set("Time", 0.2f));
    const float took = Play(summon);
    // A copy or a magic summon comes to 0.5 + 0.03 + 0.2 = 0.73 s; a call, which drops in, needs
    // 1.23 s.
    EXPECT_NEAR(took, (c.dropsIn ? 1.f : 0.5f) + 0.03f + 0.2f, 2 * kFixedStepTimeSlack)
        << "the children play side by side";
    // The routine has played the children itself, so it must empty the list, or they could be
    // played a second time.
    EXPECT_TRUE(summon->children.Empty());
    const Handle<MonsterViewer> shown = ViewOf(id);
    ASSERT_TRUE(shown);
    // The monsters still glide to their slots after the routine has ended.
    engine->StepFor(2);
    for (int i = 0; i < order.Count(); ++i) {
      EXPECT_NEAR(Distance(ViewOf(order[i])->GetNode()->LocalPosition(), view->GetMonsterPos(i, order.Count())), 0, 1)
          << "monster " << order[i];
    }
    EXPECT_EQ(view->totalMonsterCntOnStage, order.Count());
    // Put the row back for the next kind.
    Play(ToMonster(MessageType::MonsterDead, id)->Set("Immediately", true));
    // Gives the view time to leave the map before the row is laid out for its former size.
    engine->StepFor(0.1f);
    LayOutRow();
    EXPECT_EQ(ViewOf(summonerID)->GetNode()->LocalPosition(), summonerAt);
  }
}

// Reads the newcomer's place twice, as the routine starts and after it has settled, since the
// kinds differ in where the monster first appears.
TEST_F(MonsterSequenceTest, ASummonByTheModeOrACardStandsOrDropsInItsSlot) {
  const List<int> before = RowIds();
  struct Case {
    MessageType type;
    GameMaster::SummonType kind;
    std::string effect;
    float seconds;
    float startHeight;  // the newcomer's, above its slot, as the routine starts
  };
  int id = 9600;
  // The mode's summon plays its two children side by side, 0.03 s apart, after half a second.
  for (const Case& c :
       {Case{MessageType::Summon, GameMaster::SummonType::Call, "", 0.73f, 0},
        Case{MessageType::SummonMonster, GameMaster::SummonType::Call, "", 0.5f, 500},
        Case{MessageType::SummonMonster, GameMaster::SummonType::Call, "None", 0.5f, 500},
        Case{MessageType::SummonMonster, GameMaster::SummonType::Call, "ParticleEffect/FireHitSmall", 0.65f, 500},
        Case{MessageType::SummonMonster, GameMaster::SummonType::Magic, "", 0.f, 0}}) {
    SCOPED_TRACE(Format("{0} {1} \"{2}\"", EnumName(c.type), EnumName(c.kind), c.effect));
    const Ref<MonsterInfo> newcomer = Stranger(++id);
    List<int> order = before;
    order.Insert(1, id);
    const auto summon =
        New<GameMessage>(c.type)->Set("Summoned", List<Ref<MonsterInfo>>{newcomer})->Set("Order", order);
    // The mode's summon carries children but no kind or effect; a card's summon carries the kind,
    // and an effect only when the case names one.
    if (c.type == MessageType::Summon) {
      summon->Add(New<GameMessage>(MessageType::WaitTime)->Set("Time", 0.2f));
      summon->Add(New<GameMessage>(MessageType::WaitTime)->Set("Time", 0.2f));
    } else {
      summon->Set("SummonType", c.kind);
      if (!c.effect.empty()) summon->Set("SummonEff", c.effect);
    }
    // Looks the routine up by message type and starts it without moving the clock, which Play
    // would do. Thus the newcomer can still be seen 500 above its slot before it falls.
    const RoutineHandle running = view->StartRoutine(((*view).*GameView::FindRoutine(c.type))(summon));
    const Vec3 slot = view->GetMonsterPos(1, order.Count());
    EXPECT_EQ(ViewOf(id)->GetNode()->LocalPosition(), (Vec3{slot.x, slot.y + c.startHeight, slot.z}));
    // Time is measured from here by hand, with a limit of 5 s so that a routine that hangs fails
    // the check below.
    const double start = FrameClock::Now();
    while (running.IsRunning() && FrameClock::Now() - start < 5) engine->StepFor(FrameClock::kFixedStep);
    EXPECT_NEAR(FrameClock::Now() - start, c.seconds, kFixedStepTimeSlack);
    EXPECT_TRUE(c.type != MessageType::Summon || summon->children.Empty()) << "no child is played twice";
    engine->StepFor(2);
    EXPECT_NEAR(Distance(ViewOf(id)->GetNode()->LocalPosition(), slot), 0, 1) << "it ends in its slot";
    EXPECT_EQ(view->totalMonsterCntOnStage, order.Count());
    Play(ToMonster(MessageType::MonsterDead, id)->Set("Immediately", true));
    engine->StepFor(0.1f);
    LayOutRow();
  }
}

// Covers a split on the board and one whose summoner has no view yet.
TEST_F(MonsterSequenceTest, ACopyComesOutOfItsSummonerAndTheRestSpringsMoreSoftly) {
  const List<int> before = RowIds();
  const Vec3 from = ViewOf(before.First())->GetNode()->LocalPosition();
  const Ref<MonsterInfo> half = Stranger(9300);
  List<int> order = before;
  order.Insert(1, half->ID);
  const auto split = New<GameMessage>(MessageType::MonsterSplit)
                         ->Set("Summoned", List<Ref<MonsterInfo>>{half})
                         ->Set("Order", order)
                         ->Set("Summoner", before.First());
  const RoutineHandle running = view->StartRoutine(view->MonsterSplit(split));
  EXPECT_EQ(ViewOf(half->ID)->GetNode()->LocalPosition(), from) << "it starts where its summoner stands";
  // The routine is over within 0.6 s, but the half needs longer to reach its slot, hence the
  // second wait.
  engine->StepFor(0.6f);
  EXPECT_FALSE(running.IsRunning());
  engine->StepFor(2);
  EXPECT_NEAR(Distance(ViewOf(half->ID)->GetNode()->LocalPosition(), view->GetMonsterPos(1, order.Count())), 0, 1);

  // A trait at the start of a battle splits a monster that has not come onto the board: the stage entry shows both.
  const Ref<MonsterInfo> early = Stranger(9301);
  // Neither monster of this order has a view. The routine must end without taking a single step
  // and must not create a view for the half.
  const auto beforeEntry = New<GameMessage>(MessageType::MonsterSplit)
                               ->Set("Summoned", List<Ref<MonsterInfo>>{early})
                               ->Set("Order", List<int>{9302, early->ID})
                               ->Set("Summoner", 9302);
  EXPECT_EQ(Play(beforeEntry), 0);
  EXPECT_FALSE(view->monsterMap.Contains(early->ID));
}

// First one monster retreats with a new order for the rest, then all of them without one.
TEST_F(MonsterSequenceTest, RetreatsLeaveTheBoardAndTheRowClosesUpLater) {
  const List<int> row = RowIds();
  ASSERT_GE(row.Count(), 1);
  const int gone = row.First();
  List<int> rest = row;
  rest.RemoveAt(0);
  const RoutineHandle running = view->StartRoutine(
      view->RetreatMonster(New<GameMessage>(MessageType::RetreatMonster)->Numbers(gone)->Set("Order", rest)));
  // The height is checked before the clock moves: the monster leaves at once, while the row closes
  // up after half a second.
  EXPECT_EQ(ViewOf(gone)->GetNode()->LocalPosition().y, 5000);
  EXPECT_EQ(view->totalMonsterCntOnStage, row.Count()) << "the row waits half a second";
  engine->StepFor(0.55f);
  EXPECT_FALSE(running.IsRunning());
  EXPECT_EQ(view->totalMonsterCntOnStage, rest.Count());
  // A monster that has retreated is not dead, so its view stays in the map.
  EXPECT_TRUE(view->monsterMap.Contains(gone));

  // Without farewells: the effects a frame apart, 0.6 s, the jumps a frame apart, 0.75 s.
  const float took = Play(New<GameMessage>(MessageType::RetreatAllMonster));
  // 0.6 and 0.75 s make 1.35 s, and the frames between monsters come on top. The tolerance
  // therefore grows with the row: three monsters allow 0.05 * 8 = 0.4 s.
  EXPECT_NEAR(took, 1.35f, 0.05f * (2 * row.Count() + 2));
  for (const int id : row) EXPECT_EQ(ViewOf(id)->GetNode()->LocalPosition().y, 5000) << "monster " << id;
  EXPECT_EQ(view->totalMonsterCntOnStage, rest.Count()) << "a retreat of all leaves the row as it was";
}

// Seals a monster and releases it again, following the two views that share one place.
TEST_F(MonsterSequenceTest, ASealTakesTheSealedMonstersPlaceAndARelease) {
  const int sealedID = RowIds().First();
  const Handle<MonsterViewer> sealed = ViewOf(sealedID);
  // Remembered now, because the seal and later the released monster must both stand exactly here.
  const Vec3 at = sealed->GetNode()->LocalPosition();
  const Ref<MonsterInfo> seal = Stranger(9400);
  Play(New<GameMessage>(MessageType::SealMonster)->Set("SealedMonsterID", sealedID)->Set("Summoned", seal));
  EXPECT_EQ(ViewOf(seal->ID)->GetNode()->LocalPosition(), at);
  EXPECT_FALSE(sealed->GetNode()->IsActive());
  // The sealed monster is hidden, not removed, so its record can still be read for the release
  // below.
  EXPECT_TRUE(view->monsterMap.Contains(sealedID));

  const Ref<MasterMonsterSkill> unseal = SkillRow("UnsealCard");
  // Cloned from the view's copy, so the released monster has the same ID as the sealed one, and
  // its new view takes over that entry in the map.
  const Ref<MonsterInfo> freed = Clone(sealed->Monster());
  const float took = Play(New<GameMessage>(MessageType::UnsealMonster)
                              ->Numbers(unseal->ID)
                              ->Set("CasterMonsterID", seal->ID)
                              ->Set("UnsealedMonster", freed));
  EXPECT_NEAR(took, 0.16f, kFixedStepTimeSlack);
  // Looked up again, because the earlier handle still refers to the sealed monster's view.
  const Handle<MonsterViewer> back = ViewOf(sealedID);
  EXPECT_NE(back, sealed) << "the released monster has a view of its own";
  EXPECT_TRUE(back->GetNode()->IsActive());
  EXPECT_EQ(back->GetNode()->LocalPosition(), at);
  // The seal keeps its entry in the map after the release, but its hit point bar is switched off.
  EXPECT_FALSE(ViewOf(seal->ID)->hpBar->GetNode()->IsActive());
}

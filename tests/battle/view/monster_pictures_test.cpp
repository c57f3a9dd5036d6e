/*
 * Plays a summon, a blow, a death, a boss entry and a new combination on the battle screen and
 * takes named pictures at chosen moments. Routines are started and the clock is then stepped by
 * hand, so the steps between the shots decide which moment each one shows. Checks between the
 * pictures cover what numbers can settle, such as the count of viewers and the relative size of
 * images and bars. The first test builds on itself: the monsters it calls still stand in the row
 * when the blow falls, and one of them dies at the end.
 */
#include "battle/view/monster_sequence_fixture.h"

TEST_F(MonsterSequenceTest, PicturesOfACallAndABlow) {
  const List<int> before = RowIds();
  List<Ref<MonsterInfo>> called{Stranger(9500), Stranger(9501)};
  List<int> order = before;
  // One newcomer goes before the old row and the other behind it, so the row grows at both ends.
  order.Insert(0, 9500);
  order.Add(9501);
  const auto call = New<GameMessage>(MessageType::SummonByMonster)
                        ->Set("Summoned", called)
                        ->Set("Order", order)
                        ->Set("SummonType", GameMaster::SummonType::Call)
                        ->Set("Summoner", before.First())
                        ->Set("CausedSkillID", SkillRow("SummonCall")->ID);
  view->StartRoutine(view->SummonByMonster(call));
  int frame = 0;
  // The steps add up, so the four pictures fall 0.1, 0.55, 0.75 and 1.1 s into the call.
  for (const float step : {0.1f, 0.45f, 0.2f, 0.35f}) {
    engine->StepFor(step);
    Shot(Format("monster-call-{0}", ++frame));
  }
  engine->StepFor(1);

  const int striker = before.First();
  ViewOf(striker)->Monster()->TurnToAtk = 2;
  // The attack of 60 and the real damage of 45 differ, and NewHP follows the real damage.
  const auto blow = New<GameMessage>(MessageType::MonsterAttack)
                        ->Set(RuleValue::MonID, striker)
                        ->Set("Attack", int64_t{60})
                        ->Set(RuleValue::RealDamage, int64_t{45})
                        ->Set(RuleValue::Missed, false)
                        ->Set(RuleValue::Dodge, false)
                        ->Set(RuleValue::Atb, 1)
                        ->Set("NewHP", master->User()->currentHP - 45)
                        ->Set("NewMaxHP", master->User()->maxHP)
                        ->Set("NewShield", int64_t{0});
  // The ready pose has 0.5 s to itself before the blow starts. The next two pictures are then 0.12
  // and 0.42 s into the blow.
  view->StartRoutine(view->monsterReady(striker, true));
  engine->StepFor(0.35f);
  Shot("monster-blow-ready");
  engine->StepFor(0.15f);
  view->StartRoutine(view->MonsterAttackAction(blow));
  engine->StepFor(0.12f);
  Shot("monster-blow-lunge");
  engine->StepFor(0.3f);
  Shot("monster-blow-number");
  EXPECT_EQ(view->monsterMap.Count(), before.Count() + 2);
  const List<Handle<NumEffect>> numbers = view->overlayLayer->GetAllInChildren<NumEffect>();
  // Ends the test if no number is on the overlay, since the next check reads the last one.
  ASSERT_FALSE(numbers.Empty());
  EXPECT_GT(numbers.Last()->label->outline.r, 0.9f) << "dark Water digits stand on a light rim";

  engine->StepFor(1);
  Play(ToMonster(MessageType::MonsterDead, 9501));
  for (int step = 1; step <= 3; ++step) {
    engine->StepFor(0.35f);
    Shot(Format("monster-death-{0}", step));
  }
  EXPECT_FALSE(view->monsterMap.Contains(9501));
}

// With VORENDAL_SHOTS=DIR, a strip of a boss stage's entry: the banner, then a boss between two others, larger
// than they are and with a longer bar.
TEST_F(MonsterSequenceTest, PicturesOfABossEntry) {
  for (const int id : RowIds()) ViewOf(id)->GetNode()->SetActive(false);  // the last stage's row has gone
  view->StartRoutine(view->EnterStage(New<GameMessage>(MessageType::EnterStage)->Numbers(2, 3)->Set("TotalMonCnt", 3)));
  engine->StepFor(0.9f);
  Shot("boss-entry-1-banner");
  engine->StepFor(1.1f);

  const List<std::pair<int, CardAttribute>> row{
      {1, CardAttribute::Earth}, {30, CardAttribute::Fire}, {0, CardAttribute::Water}};
  for (int i = 0; i < row.Count(); ++i) {
    // IDs run from 9700 to 9702 along the row, so 9701 is the middle monster, the boss, and 9700
    // its neighbour on the left.
    const Ref<MonsterInfo> monster = Stranger(9700 + i);
    monster->MasterMonsterID = row[i].first;
    monster->atb = row[i].second;
    Play(New<GameMessage>(MessageType::MonsterAppear)->Set("MonsterInfo", monster)->Set("Index", i));
  }
  engine->StepFor(0.15f);
  Shot("boss-entry-2-appearing");
  engine->StepFor(1);
  Shot("boss-entry-3-standing");

  const Handle<MonsterViewer> boss = ViewOf(9701);
  const Handle<MonsterViewer> side = ViewOf(9700);
  EXPECT_GT(boss->imageRoot->LocalScale().x, side->imageRoot->LocalScale().x) << "the boss stands larger";
  EXPECT_GT(boss->hpBar->bar->foreground->Width(), side->hpBar->bar->foreground->Width());
  // Bars under each with room between them: no two of the row's bars meet.
  const float gap = ViewOf(9701)->GetNode()->LocalPosition().x - side->GetNode()->LocalPosition().x;
  // Bars centred under their monsters touch when the centres are half of each width apart. Widths
  // of 100 and 60, for example, need a gap of more than 80.
  EXPECT_GT(gap, (boss->hpBar->bar->foreground->Width() + side->hpBar->bar->foreground->Width()) / 2);
}

// With VORENDAL_SHOTS=DIR, a strip of a new combination: its title and multiplier, and the lights on the cards.
TEST_F(MonsterSequenceTest, PicturesOfACombination) {
  // Empties the combinations the screen already holds, so neither of the two below is there
  // beforehand.
  view->currentCombo.Clear();
  const auto pair = New<CardCombinationInfo>(CardCombinationType::Double, 1.5);
  const auto flush = New<CardCombinationInfo>(CardCombinationType::Flush, 1.5);
  pair->SetName("Pair");
  flush->SetName("Flush");
  Play(New<GameMessage>(MessageType::NewCombination)->Set("Combos", List<Ref<CardCombinationInfo>>{pair, flush}));
  for (int frame = 1; frame <= 4; ++frame) {
    engine->StepFor(0.3f);
    Shot(Format("combination-{0}", frame));
  }
  // With the 1.2 s of pictures this makes 2.2 s since Play returned, by which time the display
  // must have ended by itself.
  engine->StepFor(1);
  EXPECT_FALSE(view->showCombi.IsRunning());
}

/*
 * Plays whole bot battles through the battle screen, then single monster messages, and checks how
 * long each routine holds up the queue and what it leaves in the views. In the single-message
 * tests the engine is not told of the changes: a hand-made message goes to the view, which works
 * on its own copy of the monster's record. A routine may end while springs, fades and floating
 * texts go on, so a test plays the message first, then steps the clock or settles before it looks
 * at the outcome. Events, toasts and labels pile up, so tests clear them or compare counts from
 * before and after.
 */
#include "battle/view/monster_sequence_fixture.h"

// Each dungeon of the campaign, played by a bot through the screen.
class EveryDungeon : public MonsterSequenceTest, public testing::WithParamInterface<int> {
 protected:
  // The parameter is the dungeon number, passed on to the fixture's constructor, so the battle is
  // set up for that dungeon before the test body starts.
  EveryDungeon() : MonsterSequenceTest(GetParam()) {}
};

// Compares the two sides in both directions after each message tree, while the bot plays on. The
// hook has to be set before the first move, or the early trees would go unchecked.
TEST_P(EveryDungeon, KeepsTheMonsterRowAsTheEngineHasIt) {
  // After each tree: a view for every monster in play, standing in the row, and none for a monster long gone.
  afterTree = [this] {
    ExpectReplayAgrees();
    // From engine to view. An ASSERT inside a lambda leaves just the lambda: it keeps the null
    // view from being used below, but the battle goes on.
    for (const Ref<MonsterInfo> monster : master->UntreatedMonsters()) {
      const Handle<MonsterViewer> shown = ViewOf(monster->ID);
      ASSERT_TRUE(shown) << "tree " << treesPlayed << ": no view of monster " << monster->ID;
      EXPECT_FALSE(shown->dead) << "tree " << treesPlayed;
      EXPECT_EQ(shown->GetNode()->Parent(), view->monsterPos) << "tree " << treesPlayed;
    }
    // From view to engine. The map may still hold views that are fading after a death or hidden,
    // so an entry counts when it is present, not dead and active.
    for (const auto& [id, shown] : view->monsterMap) {
      const bool inPlay = master->UntreatedMonsters().Any([id](const Ref<MonsterInfo>& m) { return m->ID == id; });
      if (shown && !shown->dead && shown->GetNode()->IsActive()) EXPECT_TRUE(inPlay) << "tree " << treesPlayed;
    }
  };
  view->onUserDead = [] {};  // a lost battle ends here, without the mode's offer to go on
  // Marks that nothing is picked yet. The lambda below reads the variable by reference, so it
  // follows the later choice.
  int picked = -1;
  const auto pickedInPlay = [&] {
    return master->UntreatedMonsters().Any([&](const auto& m) { return m->ID == picked; });
  };
  // The cap of 80 turns bounds a battle that does not come to an end; reaching it is no failure in
  // itself.
  for (int turn = 0; turn < 80 && !master->battleStatus->IsOver && master->IsUserAlive(); ++turn) {
    // Once the player picks the monster that the cards attack first, and keeps it until it falls.
    if (turn == 1 && !master->UntreatedMonsters().Empty()) {
      // The choice is made on the second pass and at no other, so if the row is empty at that
      // moment the battle runs without a picked monster.
      picked = master->UntreatedMonsters().Last()->ID;
      Act("SetFirstTarget", picked);
      EXPECT_EQ(view->firstTargetMark->Parent(), ViewOf(picked)->GetNode());
      EXPECT_TRUE(view->firstTargetMark->IsActive());
    }
    // The bot reads the status after the pick, so its move already belongs to the battle with the
    // chosen target.
    const Ref<UserAction> move = BestCombinationBot(*master->battleStatus);
    ASSERT_TRUE(move);
    // The count is taken after the pick, because the log must grow by exactly one for the bot's
    // own move. A refused move would leave it unchanged and stop the test here instead of looping
    // to the cap.
    const int logged = master->battleStatus->userActions.Count();
    Act(move->Action, move->Param1, move->Param2);
    ASSERT_EQ(master->battleStatus->userActions.Count(), logged + 1)
        << "the battle did not take the bot's " << move->Action;
    // The check lapses once the picked monster has fallen, since the target may then change.
    if (pickedInPlay()) EXPECT_EQ(master->battleStatus->firstTargetID, picked) << "turn " << turn;
  }
  // The row checks run inside the hook, so without this line a battle that played next to nothing
  // would pass unchecked.
  EXPECT_GT(treesPlayed, 2);
}

// The end of the range is exclusive: dungeons 0 to 29.
INSTANTIATE_TEST_SUITE_P(Campaign, EveryDungeon, testing::Range(0, 30));

// Runs the full cycle of step up, blow and step back once per case on the same monster, so each
// case also relies on the one before having put the figure back.
TEST_F(MonsterSequenceTest, AMonsterStepsUpStrikesAndStepsBack) {
  const Ref<MonsterInfo> monster = FirstMonster();
  const Handle<MonsterViewer> shown = ViewOf(monster->ID);
  shown->Monster()->TurnToAtk = 2;  // the view's copy: this monster attacks
  // One blow and its outcome: real is the damage the statistics count, newHP is what the message
  // says the player has left, and counted tells whether the damage event must be heard.
  struct Case {
    int64_t attack, real;
    bool missed, dodged;
    int64_t newHP;
    bool counted;
  };
  // The engine's player is not hit by these messages, so this value holds for every case in the
  // table.
  const int64_t hp = master->User()->currentHP;
  const auto shakes = [&] {
    return hub->heard.Count([](const std::string& line) { return line.starts_with("ShakeCamera"); });
  };
  // The last blow leaves the player with nothing: exactly 0 is a death.
  for (const Case& c : {Case{40, 40, false, false, hp, true}, Case{40, 25, false, false, hp, true},
                        Case{40, 25, true, false, hp, false}, Case{40, 25, false, true, hp, false},
                        Case{0, 0, false, false, hp, false}, Case{40, 60, false, false, 0, true}}) {
    SCOPED_TRACE(Format("attack {0}, damage {1}, missed {2}, dodged {3}, hit points left {4}", c.attack, c.real,
                        c.missed, c.dodged, c.newHP));
    events->heard.Clear();
    // Shakes are counted over everything the hub has heard so far, so the test compares totals
    // from before and after the blow. The miss labels are handled in the same way.
    const int shakesBefore = shakes();
    const int missesBefore = TextCount(view->myInfoPos, ClientUtil::GetLocalStr("STR_EFF_MISS"));
    // Stepping up takes 0.4 s and must come before each blow, because the attack sends the monster
    // back to its place.
    EXPECT_NEAR(Time(view->monsterReady(monster->ID, true)), 0.4f, kFixedStepTimeSlack);
    // Stepped up, the figure has sort order 1000 and stands more than 1 unit lower in z than at
    // rest.
    EXPECT_EQ(shown->animViewer->minSortOrder, 1000);
    EXPECT_LT(shown->imageRoot->LocalPosition().z, shown->orignalMonsterImageOffset.z - 1);
    const auto blow = New<GameMessage>(MessageType::MonsterAttack)
                          ->Set(RuleValue::MonID, monster->ID)
                          ->Set("Attack", c.attack)
                          ->Set(RuleValue::RealDamage, c.real)
                          ->Set(RuleValue::Missed, c.missed)
                          ->Set(RuleValue::Dodge, c.dodged)
                          ->Set(RuleValue::Atb, 0)
                          ->Set("NewHP", c.newHP)
                          ->Set("NewMaxHP", master->User()->maxHP)
                          ->Set("NewShield", int64_t{0});
    EXPECT_NEAR(Time(view->MonsterAttackAction(blow)), 0.35f, kFixedStepTimeSlack);
    // The event carries the damage scaled by the comfort ratio, in both its value and its count.
    // With a ratio of 0.5, a damage of 40 is heard as "AccUserDamaged 20 20".
    const int counted = ToInt32(master->battleStatus->ComfortRatio * static_cast<double>(c.real));
    EXPECT_EQ(Heard(Format("AccUserDamaged {0} {0}", counted)), c.counted);
    // The label is looked for before the long wait below, as floating texts vanish with time.
    // Hidden labels count too, so one that has yet to appear is found as well.
    EXPECT_EQ(TextCount(view->myInfoPos, ClientUtil::GetLocalStr("STR_EFF_MISS")) - missesBefore,
              c.missed || c.dodged ? 1 : 0);
    Settle();
    EXPECT_EQ(shakes() - shakesBefore, c.newHP <= 0 ? 1 : 0) << "the player's fall shakes the board";
    engine->StepFor(2);  // and every floating text is gone before the next blow
    // The way back goes on after the attack routine has ended, so the place is compared after the
    // wait, with half a unit of tolerance.
    EXPECT_NEAR(Distance(shown->imageRoot->LocalPosition(), shown->orignalMonsterImageOffset), 0, 0.5f);
  }
}

// With 0 turns to attack, getting ready takes no time and the figure stays where it is. The one
// thing that takes time is the message nested under OnAttackMessage.
TEST_F(MonsterSequenceTest, AMonsterThatNeverAttacksOnlyPlaysItsOnAttackSkills) {
  const Ref<MonsterInfo> monster = FirstMonster();
  const Handle<MonsterViewer> shown = ViewOf(monster->ID);
  shown->Monster()->TurnToAtk = 0;
  const Vec3 rest = shown->imageRoot->LocalPosition();
  // The nested wait of 0.3 s makes the child measurable: if the routine skipped it, the time below
  // would be near 0.
  const auto holder = New<GameMessage>(MessageType::General);
  holder->Add(New<GameMessage>(MessageType::WaitTime)->Set("Time", 0.3f));
  const auto pass = New<GameMessage>(MessageType::MonsterNoAttack)
                        ->Set(RuleValue::MonID, monster->ID)
                        ->Set("OnAttackMessage", holder);
  EXPECT_LT(Time(view->monsterReady(monster->ID, true)), kFixedStepTimeSlack);
  EXPECT_NEAR(Time(view->MonsterNoAttackAction(pass)), 0.3f, kFixedStepTimeSlack);
  // Compared exactly, since no motion may have started at all.
  EXPECT_EQ(shown->imageRoot->LocalPosition(), rest);
}

// Plays a turn on which the monster counts down instead of attacking: its full count is 3 and the
// message leaves 2.
TEST_F(MonsterSequenceTest, ACountdownShowsTheTurnsLeftAndStepsBack) {
  const Ref<MonsterInfo> monster = FirstMonster();
  const Handle<MonsterViewer> shown = ViewOf(monster->ID);
  shown->Monster()->TurnToAtk = 3;
  // Brings the monster into the ready state that the countdown starts from; the length of this
  // step is of no interest here.
  Time(view->monsterReady(monster->ID, false));
  EXPECT_NEAR(Time(view->monsterTurnAction(monster->ID, 2)), 0.25f, kFixedStepTimeSlack);
  // The countdown on show is a field of the viewer, apart from TurnToAtk in the record, which was
  // set to 3 above.
  EXPECT_EQ(shown->currentTurnToAtk, 2);
  engine->StepFor(1);
  EXPECT_NEAR(Distance(shown->imageRoot->LocalPosition(), shown->orignalMonsterImageOffset), 0, 0.5f);
  // The sort order must be back at 0, not at the 1000 of a monster that has stepped up to strike.
  EXPECT_EQ(shown->animViewer->minSortOrder, 0);
}

// Marks the same monster three times under different skills, then clears the mark. The steps build
// on each other: the BackOff skill added in the second is still there in the third.
TEST_F(MonsterSequenceTest, TheFirstTargetMarkFollowsItsMonsterAndWarnsWhenAnotherDrawsTheAttack) {
  const Ref<MonsterInfo> monster = FirstMonster();
  const Handle<MonsterViewer> shown = ViewOf(monster->ID);
  // The list is compared as a whole below, so anything heard during the start must go first.
  events->heard.Clear();
  Play(ToMonster(MessageType::SetFirstTarget, monster->ID));
  Shot("first-target");
  EXPECT_EQ(view->firstTargetMark->Parent(), shown->GetNode());
  EXPECT_TRUE(view->firstTargetMark->IsActive());
  EXPECT_EQ(events->heard, List<std::string>{"SetFirstTarget 0 0"}) << "the listeners hear of the choice";
  EXPECT_TRUE(hub->toasts.Empty()) << "the mark on a monster of the highest order needs no warning";

  // On a monster that backs off while the others are plain, the cards still go for those first.
  shown->Monster()->skill.Add(SkillRow("BackOff")->ID);
  // The skill went to the view's copy alone. Its ID is the index of the new master row, which is
  // how the row is found again.
  Play(ToMonster(MessageType::SetFirstTarget, monster->ID));
  Settle();
  EXPECT_TRUE(hub->toasts.Contains(ClientUtil::GetLocalStr("NORMAL_MON_ATK_FIRST")));

  // While another monster taunts, the warning names the taunt.
  ASSERT_GE(RowIds().Count(), 2);
  // The taunt must come from another monster than the marked one. The marked one is the first, so
  // the last will do once the row has at least two.
  const Ref<MonsterInfo> taunter = master->UntreatedMonsters().Last();
  taunter->skill.Add(SkillRow("Taunt")->ID);
  // After this the exact comparison shows that the taunt warning replaces the one for normal
  // monsters, although the marked monster still backs off.
  hub->toasts.Clear();
  Play(ToMonster(MessageType::SetFirstTarget, monster->ID));
  taunter->skill.RemoveAt(taunter->skill.Count() - 1);  // the engine's record goes back as its replay has it
  Settle();
  EXPECT_EQ(hub->toasts, List<std::string>{ClientUtil::GetLocalStr("TAUNT_MON_ATK_FIRST")});

  events->heard.Clear();
  // Clearing moves the mark back under the UI root and hides it, so it no longer hangs on a
  // monster's node.
  Play(ToMonster(MessageType::SetFirstTarget, GameView::kNoTarget));
  EXPECT_EQ(view->firstTargetMark->Parent(), view->uiRoot);
  EXPECT_FALSE(view->firstTargetMark->IsActive());
  EXPECT_TRUE(events->heard.Empty()) << "a cleared choice is no choice to hear of";
}

// Checks the length of a chosen-target strike as a sum of optional pauses, with the card's change
// of attribute among them.
TEST_F(MonsterSequenceTest, ASkillThatStrikesChosenMonstersLocksOnThenFliesAtEach) {
  const List<int> targets = RowIds();
  const Ref<CardInfoInBattle> card = master->User()->cardinfos.First();
  const Handle<CardViewer> cardView = view->cardMap[card->ID];
  // Here pause is the flag that adds a wait per target, and seconds is the whole expected length.
  struct Case {
    bool sameAtb, pause;
    std::string pivot, attackParticle;
    float seconds;
  };
  // Each target adds 0.1 s when the pause is on. With three targets the cases last 0.25, 0.55,
  // 0.35 and 0.3 s: 0.25 goes with a pivot that names TargetEnemies, a changed attribute adds 0.1,
  // and the pivot Me leaves just the strikes.
  const float strikes = 0.1f * targets.Count();
  for (const Case& c : {Case{true, false, "None,TargetEnemies", "ParticleEffect/FireHitSmall", 0.25f},
                        Case{true, true, "TargetEnemies", "ParticleEffect/FireHitSmall", 0.25f + strikes},
                        Case{false, false, "TargetEnemies", "None", 0.35f},
                        Case{true, true, "Me", "ParticleEffect/NoSuchEffect", strikes}}) {
    SCOPED_TRACE(Format("pivot {0}, pause {1}, particle {2}", c.pivot, c.pause, c.attackParticle));
    const auto skill = New<Skill>();
    skill->Particle = "ParticleEffect/WaterHitSmall,ParticleEffect/CriticalHitEff";
    skill->ParticlePivot = c.pivot;
    skill->AttackParticle = c.attackParticle;
    // Worked out anew for each case, because a strike leaves its attribute on the card. Where a
    // change is wanted, a Water card gets Fire and any other gets Water, so the new one always
    // differs.
    const CardAttribute atb = c.sameAtb                                      ? cardView->currentAtb
                              : CardAttribute::Water == cardView->currentAtb ? CardAttribute::Fire
                                                                             : CardAttribute::Water;
    const auto strike = New<GameMessage>(MessageType::MonTargetAttack)
                            ->Card(card->ID)
                            ->Set(RuleValue::Atb, static_cast<int>(atb))
                            ->Set("TargetMonsters", targets)
                            ->Set("Skill", skill)
                            ->Set("UseDealy", c.pause);
    // The last case names an effect that does not exist: the strike must go on and keep its
    // pauses.
    EXPECT_NEAR(Play(strike), c.seconds, kFixedStepTimeSlack);
    EXPECT_EQ(cardView->currentAtb, atb);
  }
}

// Sends one master skill after another to the same monster, each with its own type, and checks the
// pauses, toasts and texts that follow from it.
TEST_F(MonsterSequenceTest, AMasterSkillSpeaksMovesToastsAndFinishesByItsType) {
  const Ref<MonsterInfo> monster = FirstMonster();
  const Handle<MonsterViewer> shown = ViewOf(monster->ID);
  // The message carries just the row's ID, so whatever the routine needs about the skill comes
  // from the master table.
  const auto use = [&](const Ref<MasterMonsterSkill>& row) {
    return ToMonster(MessageType::MonsterSkill, monster->ID)->Numbers(row->ID);
  };

  const Ref<MasterMonsterSkill> heal = SkillRow("HealOthers");
  heal->ShowToast = true;
  heal->Name = "LABEL_MAX_HP";
  heal->Delay = 0.2f;
  // The delay of the row makes up 0.2 s of this; the remaining second belongs to the skill itself.
  EXPECT_NEAR(Play(use(heal)), 1.2f, kFixedStepTimeSlack);
  Settle();
  // The row's name is a text key, so the toast is compared with what GetName returns, not with the
  // key.
  EXPECT_EQ(hub->toasts.Count([&](const std::string& toast) { return toast == heal->GetName(); }), 2)
      << "once before its delay and once after";

  const Ref<MasterMonsterSkill> fury = SkillRow("Fury");
  fury->Param1 = 0.5;
  // A ratio is shown as a signed percentage after the localised name: 0.5 gives " +50%".
  const std::string furyText = view->GetStringEffectValue("CODE_AP", 0.5, 0);
  EXPECT_EQ(furyText, ClientUtil::GetLocalStr("CODE_AP") + " +50%");
  // The routine ends at once while the text is still waiting, so the label exists but is not yet
  // visible. That is why it is searched for twice, with and without hidden labels.
  EXPECT_LT(Play(use(fury)), kFixedStepTimeSlack);
  EXPECT_TRUE(Texts(shown->GetNode()).Contains(furyText));
  EXPECT_FALSE(Texts(shown->GetNode(), true).Contains(furyText)) << "it shows 0.2 s later";
  engine->StepFor(0.25f);
  EXPECT_TRUE(Texts(shown->GetNode(), true).Contains(furyText));

  // A monster neither stunned nor short of its turns has nothing to double.
  const Ref<MasterMonsterSkill> repeat = SkillRow("FuryRepeat");
  shown->currentTurnToAtk = shown->Monster()->TurnToAtk;
  // Hidden labels are counted too, so a text that was merely delayed would also be noticed.
  const int before = Texts(shown->GetNode()).Count();
  Play(use(repeat));
  EXPECT_EQ(Texts(shown->GetNode()).Count(), before);

  // A skill of a monster already gone plays nothing.
  EXPECT_LT(Play(ToMonster(MessageType::MonsterSkill, 987654)->Numbers(heal->ID)), kFixedStepTimeSlack);
}

TEST_F(MonsterSequenceTest, ASkillRecordedBeforeAHitLandsKeepsTheHitPointsThatTheHitLeft) {
  // A skill that answers a coming hit is recorded before the hit, yet plays below it, after it.
  const Ref<MonsterInfo> monster = FirstMonster();
  const Handle<MonsterViewer> shown = ViewOf(monster->ID);
  const Ref<MasterMonsterSkill> guard = SkillRow("UserBuff");
  // Makes a record as it stood at one moment, cloned so that the engine's own stays untouched.
  // Before the hit it has 2300 hit points and a HitCount of 0; after the hit of 900 it has 1400
  // and 1.
  const auto record = [&](int64_t hp, int hits, int64_t attack) {
    const Ref<MonsterInfo> copy = Clone(monster);
    copy->health = 5000;
    copy->CurrentHP = hp;
    copy->HitCount = hits;
    copy->attack = attack;
    return copy;
  };
  const auto skill = [&](const Ref<MonsterInfo>& copy) {
    return ToMonster(MessageType::MonsterSkill, monster->ID)->Numbers(guard->ID)->Set("MonsterInfo", copy);
  };
  const Ref<GameMessage> hit = ToMonster(MessageType::ForceDamage, monster->ID)
                                   ->Card(-99)
                                   ->Set("Attack", int64_t{900})
                                   ->Set(RuleValue::Damage, int64_t{900})
                                   ->Set(RuleValue::DamageType, -1)
                                   ->Set("Leech", int64_t{0})
                                   ->Set("DamagedByCard", false)
                                   ->Set(RuleValue::DamagedByMonster, true)
                                   ->Set("MonsterInfo", record(1400, 1, 50));
  // The skill is a child of the hit, so it plays after it although its record is the older one.
  // Taking that record over whole would raise the monster from 1400 back to 2300.
  hit->Add(skill(record(2300, 0, 50)));
  PlayDirectly(hit);
  Settle();
  EXPECT_EQ(shown->currentHP, 1400) << "the hit is not undone by the older record";

  // A skill after the hit brings what it changed.
  Play(skill(record(1400, 1, 75)));
  EXPECT_EQ(shown->Monster()->attack, 75);
  EXPECT_EQ(shown->currentHP, 1400);
}

// Hiding turns off the view's node but keeps the view, so later messages still find it. Its hit
// points must stay right for when it is shown again.
TEST_F(MonsterSequenceTest, AHiddenMonsterShowsNothingOfAHitButKeepsItsHitPoints) {
  const Ref<MonsterInfo> monster = FirstMonster();
  const Handle<MonsterViewer> shown = ViewOf(monster->ID);
  Play(ToMonster(MessageType::HideMonster, monster->ID));
  ASSERT_FALSE(shown->GetNode()->IsActive());
  // A clone, because the engine's record must not lose the 80 points that are taken off for the
  // message.
  const Ref<MonsterInfo> after = Clone(monster);
  after->CurrentHP = monster->CurrentHP - 80;
  EXPECT_LT(Play(ToMonster(MessageType::ForceDamage, monster->ID)
                     ->Card(-99)
                     ->Set("Attack", int64_t{80})
                     ->Set(RuleValue::Damage, int64_t{80})
                     ->Set(RuleValue::DamageType, 4)
                     ->Set("Leech", int64_t{0})
                     ->Set("DamagedByCard", false)
                     ->Set("MonsterInfo", after)),
            kFixedStepTimeSlack)
      << "no pause for a poison that nothing shows";
  EXPECT_EQ(shown->currentHP, after->CurrentHP);
}

// Adds two parts of its own to the figure and walks them through shown, faded out, and one back
// while the other stays away. Each step starts from the state the last one left.
TEST_F(MonsterSequenceTest, BodyPartsFadeOutAndComeBackWhole) {
  const Handle<MonsterViewer> shown = ViewOf(FirstMonster()->ID);
  const Handle<Node> figure = shown->animViewer->GetNode();
  const Handle<Node> hat = Node::Create("hat", figure);
  const Handle<Node> cape = Node::Create("cape", figure);
  const Handle<SpriteRenderer> hatPicture = hat->Add<SpriteRenderer>();
  cape->Add<SpriteRenderer>();
  // Parts listed before LimitIndex get the Active value, those from it on get the opposite. With
  // true and 1 the hat, at index 0, is shown and the cape, at index 1, is hidden. The third name
  // matches no node and must be passed over.
  const auto parts = [&](bool active, int limit) {
    return ToMonster(MessageType::SetActiveMonAniParts, shown->Monster()->ID)
        ->Set("PartsList", List<std::string>{"hat", "cape", "no/such/part"})
        ->Set("Active", active)
        ->Set("LimitIndex", limit);
  };
  EXPECT_LT(Play(parts(false, 0)), kFixedStepTimeSlack) << "limit 0 turns every part the other way: shown";
  engine->StepFor(0.6f);
  EXPECT_TRUE(hat->IsActive());
  EXPECT_TRUE(cape->IsActive());

  Play(parts(true, 0));  // now both go
  // Looks in the middle of the fade; this step and the next add up to 0.6 s, by which time the
  // part is switched off.
  engine->StepFor(0.25f);
  EXPECT_TRUE(hat->IsActive()) << "a part fades before it goes";
  EXPECT_LT(hatPicture->GetAlpha(), 0.9f);
  engine->StepFor(0.35f);
  EXPECT_FALSE(hat->IsActive());
  EXPECT_FALSE(cape->IsActive());

  Play(parts(true, 1));  // the hat comes back, the cape stays away
  engine->StepFor(0.6f);
  EXPECT_TRUE(hat->IsActive());
  EXPECT_FALSE(cape->IsActive());
  EXPECT_FLOAT_EQ(hatPicture->GetAlpha(), 1) << "a part shown again is not left transparent";

  const auto grow = ToMonster(MessageType::MonsterPartsScaleTween, shown->Monster()->ID)
                        ->Set("PartsName", std::string("hat"))
                        ->Set("Scale", 1.5f)
                        ->Set("Duration", 0.2f)
                        ->Set("EaseType", std::string("easeOutBack"))
                        ->Set("Delay", 0.1f);
  // The routine waits for the delay alone, and the 0.2 s of growing go on after it. The next step
  // of 0.3 s covers them, including the overshoot of easeOutBack before it settles at 1.5.
  EXPECT_NEAR(Play(grow), 0.1f, kFixedStepTimeSlack);
  engine->StepFor(0.3f);
  EXPECT_NEAR(hat->LocalScale().x, 1.5f, 0.01f);
  // The same message with another name, so its delay of 0.1 s is still set: without a part to
  // scale, even that wait is dropped.
  EXPECT_LT(Play(grow->Set("PartsName", std::string("nothing"))), kFixedStepTimeSlack);
}

// The message is built once without a line, and each play fills in its own Talk value.
TEST_F(MonsterSequenceTest, AMonsterSaysItsLineAndWaitsForTheBalloon) {
  const int id = FirstMonster()->ID;
  const auto talk = ToMonster(MessageType::MonsterTalk, id)
                        ->Set("Duration", 0.8f)
                        ->Set("Scale", 1.f)
                        ->Set("PosX", 0.f)
                        ->Set("PosY", 40.f);
  EXPECT_LT(Play(talk->Set("Talk", std::string())), kFixedStepTimeSlack) << "no line, no balloon";
  const float spoken = Play(talk->Set("Talk", std::string("CODE_AP")));
  // The bounds are wide on purpose: they show that the routine waits for the balloon, set to 0.8
  // s, without fixing the length of its opening and closing.
  EXPECT_GT(spoken, 0.7f);
  EXPECT_LT(spoken, 3.f);
}

// Gives each case a newly made monster that only the view knows, so the board's own monsters
// survive and no death depends on another.
TEST_F(MonsterSequenceTest, ADeathFadesTheMonsterOutAndCountsOnlyKillsByTheCards) {
  struct Case {
    std::string flag;  // only its presence counts
    // Seconds until the view is gone from the map, 0 for a death without a fade.
    float leftAfter;
    bool counted;
  };
  int id = 9100;
  for (const Case& c : {Case{"", 1.f, true}, Case{"Immediately", 0.f, true}, Case{"Suicide", 1.f, false},
                        Case{"DiedByMonster", 1.f, false}}) {
    SCOPED_TRACE(c.flag.empty() ? "a kill" : c.flag);
    events->heard.Clear();
    const Handle<MonsterViewer> shown = view->CreateMonster(Stranger(++id));
    // Puts the mark under the monster's node, so the death has to move it away before that node is
    // destroyed.
    Play(ToMonster(MessageType::SetFirstTarget, id));
    const auto death = ToMonster(MessageType::MonsterDead, id);
    // Set to false on purpose: the flag must work by being there, whatever its value.
    if (!c.flag.empty()) death->Set(MessageKey(c.flag), false);
    // The routine does not wait for the fade, so the view is marked dead at once while its node
    // lives on.
    EXPECT_LT(Play(death), kFixedStepTimeSlack);
    EXPECT_TRUE(shown->dead);
    EXPECT_EQ(Heard("KillMonster 1 1"), c.counted);
    Play(death);  // a second death of a view still fading only refreshes the panel
    if (c.leftAfter > 0) {
      // Checks halfway and just past the end: a fade of 1 s is looked at after 0.5 s and again
      // after 1.05 s. An immediate death gets just the 0.05 s in which its view goes.
      engine->StepFor(c.leftAfter * 0.5f);
      EXPECT_TRUE(view->monsterMap.Contains(id)) << "it is still fading";
    }
    engine->StepFor(c.leftAfter * 0.5f + 0.05f);
    EXPECT_FALSE(view->monsterMap.Contains(id));
    // The handle turns empty when the viewer it refers to is destroyed.
    EXPECT_FALSE(shown);
    ASSERT_TRUE(view->firstTargetMark) << "the mark outlives the monster it was on";
    EXPECT_EQ(view->firstTargetMark->Parent(), view->uiRoot);
  }
}

// Checks that the message's values replace those in the view's copy, and that the texts for the
// ratio come one after the other.
TEST_F(MonsterSequenceTest, StatChangesReachTheViewsCopyAndFloatTheirTexts) {
  const Ref<MonsterInfo> monster = FirstMonster();
  const Handle<MonsterViewer> shown = ViewOf(monster->ID);
  const std::string atk = view->GetStringEffectValue("CODE_AP", 0.5, 0);
  const std::string hp = view->GetStringEffectValue("LABEL_MAX_HP", 0.5, 0);
  // The stats are new totals, not differences: an attack of 321 is stored as 321. Ratio only feeds
  // the floating texts.
  const auto change = ToMonster(MessageType::MonsterStatChanged, monster->ID)
                          ->Set("Ratio", 0.5)
                          ->Set("Attack", int64_t{321})
                          ->Set("Health", int64_t{4321})
                          ->Set("Defence", 7)
                          ->Set("TurnToAtk", 4)
                          ->Set("DodgeCount", 2)
                          ->Set("CurrentHP", int64_t{99});
  EXPECT_LT(Play(change), kFixedStepTimeSlack);
  EXPECT_EQ(shown->Monster()->attack, 321);
  EXPECT_EQ(shown->Monster()->health, 4321);
  EXPECT_EQ(shown->Monster()->defence, 7);
  EXPECT_EQ(shown->Monster()->TurnToAtk, 4);
  EXPECT_EQ(shown->Monster()->dodgeCount, 2);
  EXPECT_EQ(shown->currentHP, 99);
  EXPECT_NE(monster->attack, 321) << "the engine's record is its own";
  // The texts are staggered: after 0.25 s the attack text is visible and the one for hit points is
  // not; after 0.65 s in all the second is visible too.
  engine->StepFor(0.25f);
  EXPECT_TRUE(Texts(shown->GetNode(), true).Contains(atk));
  EXPECT_FALSE(Texts(shown->GetNode(), true).Contains(hp));
  engine->StepFor(0.4f);
  EXPECT_TRUE(Texts(shown->GetNode(), true).Contains(hp));

  // With a ratio of 0 the flat amount is shown instead, without a space or a percent sign.
  EXPECT_EQ(view->GetStringEffectValue("CODE_AP", 0, -30), ClientUtil::GetLocalStr("CODE_AP") + "-30");
  const int before = Texts(shown->GetNode()).Count();
  // Carries no Ratio, and gives the attack as a floating-point number, which must reach the
  // integer field as 12.
  Play(ToMonster(MessageType::MonsterStatChanged, monster->ID)->Set("Attack", 12.0));
  EXPECT_EQ(shown->Monster()->attack, 12);
  EXPECT_EQ(Texts(shown->GetNode()).Count(), before) << "a change of no size floats no text";
}

TEST_F(MonsterSequenceTest, ADebuffReportsWhatItTakesAwayAndShowsOnlyWhenItActsNow) {
  const Ref<MonsterInfo> monster = FirstMonster();
  // The key UpdateNow is added only when wanted, so the message without it leaves it out rather
  // than setting it to false.
  const auto debuffed = [&](bool now) {
    const auto message = New<GameMessage>(MessageType::MonsterDebuffed)
                             ->Set(RuleValue::MonID, monster->ID)
                             ->Set("MonsterInfo", Clone(monster))
                             ->Set("DecAtk", 12)
                             ->Set("DecDef", 3)
                             ->Set("AttackParticle", std::string("ParticleEffect/NoSuchEffect"))
                             ->Set("DelayAfterAttackParticle", 0.3f);
    if (now) message->Set("UpdateNow", true);
    return message;
  };
  const double ratio = master->battleStatus->ComfortRatio;
  EXPECT_LT(Play(debuffed(false)), kFixedStepTimeSlack);
  // The reduction is reported even though nothing is shown yet, scaled by the comfort ratio like
  // the damage counts: with a ratio of 0.5, 12 is heard as 6.
  EXPECT_TRUE(Heard(Format("DecAtk {0} 0", ToInt32(ratio * 12))));
  EXPECT_TRUE(Heard(Format("DecDef {0} 0", ToInt32(ratio * 3))));
  EXPECT_NEAR(Play(debuffed(true)), 0.3f, kFixedStepTimeSlack) << "a missing effect is skipped, its pause is not";
  // The forced taunt adds 0.25 s to the 0.3 s pause after the effect.
  EXPECT_NEAR(Play(debuffed(true)->Set("ForceTaunt", true)), 0.55f, kFixedStepTimeSlack);
}

TEST_F(MonsterSequenceTest, TheLastTurnOfLifeBlinksAndStaysRed) {
  const Handle<MonsterViewer> shown = ViewOf(FirstMonster()->ID);
  EXPECT_LT(Play(ToMonster(MessageType::MonsterLifeChanged, shown->Monster()->ID)->Numbers(3)), kFixedStepTimeSlack);
  EXPECT_EQ(shown->lifeTime->GetText(), "3");
  // With 3 turns left the number changes without a pause, while 0 holds up the queue for 0.75 s of
  // blinking. The colour is read afterwards, so it is the one that stays.
  EXPECT_NEAR(Play(ToMonster(MessageType::MonsterLifeChanged, shown->Monster()->ID)->Numbers(0)), 0.75f,
              kFixedStepTimeSlack);
  EXPECT_EQ(shown->lifeTime->GetText(), "0");
  EXPECT_EQ(shown->lifeTime->GetColor(), (Color{1, 0, 0, 1}));
}

// Four short checks on one monster: items on its copy, a heal, a change of figure, and hiding,
// which comes last because it turns the node off.
TEST_F(MonsterSequenceTest, ItemsHealsLooksAndHiding) {
  const Ref<MonsterInfo> monster = FirstMonster();
  const Handle<MonsterViewer> shown = ViewOf(monster->ID);

  const auto item = New<MonsterItemInfo>();
  item->ID = 77;
  Play(ToMonster(MessageType::AddMonsterItem, monster->ID)->Set("ItemInfo", item));
  EXPECT_EQ(shown->Monster()->MonsterItems.Count([](const Ref<MonsterItemInfo>& i) { return i->ID == 77; }), 1);
  Play(ToMonster(MessageType::RemoveMonsterItem, monster->ID)->Set("ItemID", 77));
  Play(ToMonster(MessageType::RemoveMonsterItem, monster->ID)->Set("ItemID", 77));  // already gone: nothing breaks
  EXPECT_TRUE(shown->Monster()->MonsterItems.All([](const Ref<MonsterItemInfo>& i) { return i->ID != 77; }));

  // Of the 9 points announced 5 take effect, and the record in the message already holds the
  // result. The view must end on that value, not on one with 9 added.
  const Ref<MonsterInfo> healed = Clone(monster);
  healed->CurrentHP = monster->CurrentHP + 5;
  Play(ToMonster(MessageType::MonsterRecoverHP, monster->ID)
           ->Set("MonsterInfo", healed)
           ->Set("Recover", int64_t{9})
           ->Set(RuleValue::RealRecover, int64_t{5}));
  EXPECT_EQ(shown->currentHP, healed->CurrentHP);

  // Keeps a handle on the old figure to see it go. The new one must be in place as soon as the
  // routine ends, while the old one has until Settle to disappear.
  const Handle<SpriteAnimation> old = shown->animViewer;
  const std::string look = MasterTable::Instance().MasterMonster.Last()->Img;
  Play(ToMonster(MessageType::MonsterTransform, monster->ID)->Set("Img", look));
  EXPECT_EQ(shown->Monster()->Img, look);
  ASSERT_TRUE(shown->animViewer);
  EXPECT_NE(shown->animViewer, old);
  EXPECT_EQ(shown->animViewer->GetNode()->Parent(), shown->imageRoot);
  Settle();
  EXPECT_FALSE(old) << "the old figure is spent";

  Play(ToMonster(MessageType::HideMonster, monster->ID));
  EXPECT_FALSE(shown->GetNode()->IsActive());
  // Unlike a death, hiding leaves the view in the map.
  EXPECT_TRUE(view->monsterMap.Contains(monster->ID));
}

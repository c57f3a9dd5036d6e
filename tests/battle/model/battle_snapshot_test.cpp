/*
 * Drives the battle's state and the objects hanging from it: the random sequence, copies, card
 * zones, kill and item records, messages, replays, the player's hit points and buffs, and the
 * monsters of a stage. Most tests start from the battle that LaidOutBattleTest lays out, change it
 * through helpers such as Activate, AddBuff and AddRule, then compare with values worked out by
 * hand. Tests that need messages first wrap that state with EngineOnState. The digest serves as
 * the witness that a write to one copy has not reached another.
 */
#include "battle/engine/guild_battle_artifact.h"
#include "battle/model/laid_out_battle.h"
#include "battle/model/simple_rng.h"
#include "battle/rules/artifacts/artifact_extensions.h"
#include "battle/rules/artifacts/artifact_family.h"
#include "battle/rules/artifacts/event_artifacts.h"
#include "battle/rules/rule_steps.h"

namespace {

using BattleSnapShotTest = LaidOutBattleTest;

TEST(SimpleRNGTest, FollowsTheMultiplyWithCarrySequence) {
  SimpleRNG random;
  random.SetSeed(1);
  EXPECT_EQ(random.m_z, 36969u);
  EXPECT_EQ(random.m_w, 2697938338u);  // (36969 << 16) + 18000 * 15285 + 7954
  List<int> draws;
  for (int i = 0; i < 4; ++i) draws.Add(random.GetZeroToMann());
  EXPECT_EQ(draws, (List{3679, 8578, 9859, 1503}));
}

TEST_F(BattleSnapShotTest, EveryDrawTakesOneStep) {
  state->InitRandomState(1);
  // An empty span still uses up a draw, 3679 here, so the next line works with 8578.
  EXPECT_EQ(state->RandomRange(5, 5), 5);
  // The span may run downwards: 8578 * 10 / 10001 is 8 in whole numbers, which leaves 10 - 8 = 2.
  EXPECT_EQ(state->RandomRange(10, 0), 10 - 8578 * 10 / 10001);
  EXPECT_EQ(state->RandomValue(), 9859 / 10001.0);
  EXPECT_EQ(state->RandomRange(0, 10001), 1503);

  state->InitRandomState(1);
  // An empty range takes no draw: the keys of the next line begin with 1, which is 3679 * 4 /
  // 10001.
  EXPECT_EQ(state->RandomRangeDiffNums(3, 3, 2), List<int>());
  // Each number from 0 to 3 gets a drawn key, and the three with the lowest keys come back in key
  // order: 3 has key 0, 0 has key 1, and 1 and 2 tie on 3, where the lower number goes first.
  EXPECT_EQ(state->RandomRangeDiffNums(0, 4, 3), (List{3, 0, 1}));  // the keys are 1, 3, 3, 0
  EXPECT_THROW(state->RandomRangeDiffNums(1, 0, 1), ArgumentError);

  // A span too wide for the product wraps at 32 bits instead of overflowing.
  state->InitRandomState(1);
  // Those low bits are 3 << 30, which read as a signed number is -1073741824, and dividing that by
  // 10001 towards zero gives -107363.
  EXPECT_EQ(state->RandomRange(0, 1 << 30), -107363);  // 3679 << 30 keeps its low 32 bits
  EXPECT_EQ(state->RandomRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()),
            std::numeric_limits<int>::min());  // the span wraps to -1
}

TEST_F(BattleSnapShotTest, ACloneOwnsItsCardsButSharesTheTurnLimits) {
  state->LimitSkillInTurnGroups.Add(New<LimitSkillGroupInfo>());
  state->AddLimitSkillGroups({{7}, {8}}, {2});
  state->combos.Add(New<CardCombinationInfo>(CardCombinationType::Flush, 2));
  state->comboHistory.Add(state->combos);
  Activate(1, "'CardMagic': 'Leech'");

  const auto clone = Clone(state);
  EXPECT_EQ(clone->Digest(), state->Digest());
  EXPECT_EQ(clone->LimitSkillInTurnGroups[0], state->LimitSkillInTurnGroups[0]);
  // The clone's current combination answers an empty title, though its history still answers the
  // full one and the digests agree, so the digest does not tell the two apart.
  EXPECT_EQ(clone->combos[0]->GetTitleKey(), "");
  EXPECT_EQ(clone->comboHistory[0][0]->GetTitleKey(), "CombinationFlush");

  const uint64_t before = state->Digest();
  clone->GetBCB(1)->skills->First()->Param1 = 3;
  clone->LimitSkillGroups[0]->Count = 0;
  clone->RandomValue();
  EXPECT_EQ(state->Digest(), before);
  EXPECT_NE(clone->Digest(), before);
}

// PreviewCopy goes further than Clone: the turn limits, which a clone shares with its source, are
// copied here as well. The artifact, its extension and the monster's pattern are added first so
// that the copy has nested objects to write through.
TEST_F(BattleSnapShotTest, APreviewCopySharesNothingThatChanges) {
  state->LimitSkillInTurnGroups.Add(New<LimitSkillGroupInfo>());
  state->User->Artifacts.Add(New<Artifact>());
  state->User->Artifacts[0]->Extensions.Add(New<ChangeCardStat>());
  Monster(0)->Pattern = New<MonsterPattern>();
  const uint64_t before = state->Digest();

  const auto preview = state->PreviewCopy();
  EXPECT_EQ(state->FirstDifference(preview), "");
  preview->LimitSkillInTurnGroups[0]->ActiveCount = 1;
  preview->User->Artifacts[0]->Extensions[0].Cast<ChangeCardStat>()->IncStack = 1;
  preview->DungeonInfo->Stages[0]->Monsters[0]->Pattern->CurSkillGroupRepeatedCnt = 1;
  EXPECT_EQ(state->Digest(), before);
  EXPECT_THAT(state->FirstDifference(preview), testing::HasSubstr("User.Artifacts[0].Extensions[0].IncStack"));
}

TEST_F(BattleSnapShotTest, ZonesTakeOnlyLivingCards) {
  Card(11)->Destroyed = true;
  // Card 11 is destroyed and 999 finds no card, so the next three calls leave the zones as they
  // were, while 12 goes in ahead of 5.
  state->AddUsed(11);
  state->AddDeck(11);
  state->InsertDeck(0, 999);
  state->InsertDeck(0, 12);
  EXPECT_EQ(state->GetAllCardIDList(), (List{1, 2, 3, 4, 10, 12, 5, 6, 7, 8, 9}));

  // Going to the used pile strips a card of what lasts until then: the effect marked untilUsed and
  // the slot whose skill sets RemoveWhenUsed. The unmarked Critical effect stays.
  Activate(13, "'CardMagic': 'Leech'")->untilUsed = true;
  Activate(13, "'CardMagic': 'Critical'");
  Card(13)->GiveSKill(AddMasterSkill("'ExtraParams': {'RemoveWhenUsed': true}")->ID, 1);
  state->AddUsed(13);
  EXPECT_EQ(state->used, (List{9, 13}));
  EXPECT_EQ(Card(13)->skills->Select(&Skill::CardMagic), List<SharedText>{"Critical"});
  EXPECT_EQ(Card(13)->SkillMetaDatas.Count(), 3);
}

// AddNewSheet names the card whose attack is under way, and a kill counts for a card while the
// latest sheet is its own. Monster 51 is logged for card 1 during card 2's sheet, so it gets no
// killer.
TEST_F(BattleSnapShotTest, TheKillLogCreditsOnlyTheCardThatIsAttacking) {
  state->AddNewSheet(1);
  state->AddKillLog(1, 50);
  state->AddNewSheet(2);
  state->AddKillLog(1, 51);
  state->AddNewSheet(1);
  state->AddKillLog(1, 52);
  EXPECT_EQ(state->GetKillMonIdsInTurn(1), (List{50, 52}));
  EXPECT_EQ(state->GetKillerCard(51), EMPTY_ID);

  // The fresh entry in killLog has no kills yet, and the flag decides whether the search goes back
  // past it: with false card 1 has no kill, with true its last one is 52. GetKillerCard looks back
  // without being asked.
  state->killLog.Add(New<BattleSnapShot::KillLog>());
  EXPECT_EQ(state->GetLastKillMonId(1, false), -1);
  EXPECT_EQ(state->GetLastKillMonId(1, true), 52);
  EXPECT_EQ(state->GetKillerCard(50), 1);
}

// The key and the amount depend on the kind. Gold ignores the extra number and adds its values, 3
// + 4 = 7. RandomCard puts its value into the key and counts one per item, so two items of value 2
// give RandomCard2 an amount of 2. DungeonEventToken puts the extra number into the key and counts
// its value. Passing true narrows the result to quest items, while false leaves them in with the
// rest.
TEST_F(BattleSnapShotTest, TakenItemsAreCountedByKind) {
  const auto take = [&](const char* type, int value, int extra, bool quest) {
    state->takenItems.Add(New<DroppedItem>(state, New<GeneralReward>(type, value, extra), quest));
  };
  take("Gold", 3, 9, false);
  take("Gold", 4, -1, false);
  take("RandomCard", 2, 5, true);
  take("RandomCard", 2, 6, true);
  take("DungeonEventToken", 5, 8, false);
  using Counts = Map<std::string, int>;
  EXPECT_EQ(state->GetTakenItemDictionary(false), (Counts{{"Gold", 7}, {"RandomCard2", 2}, {"DungeonEventToken8", 5}}));
  EXPECT_EQ(state->GetTakenItemDictionary(true), (Counts{{"RandomCard2", 2}}));
}

TEST_F(BattleSnapShotTest, MessagesKnowTheirPlaceAndReadAnyNumber) {
  state->userActions.Add(New<UserAction>("Attack"));
  const auto engine = EngineOnState();
  const auto root = engine->NewMessage();
  root->Add(nullptr);
  const auto hit = root->Add(*engine, MessageType::SingleAttack)->Card(3)->Set(RuleValue::Atb, CardAttribute::Earth);
  EXPECT_EQ(hit->ID, root->ID + 1);
  EXPECT_EQ(hit->ActionIndex, 1);
  EXPECT_EQ(root->Find(MessageType::SingleAttack)->GetInt("Atb"), 2);
  EXPECT_EQ(hit->Get(RuleValue::Atb), 2);
  // A value that was not set falls back to the caller's default where one is given, reads as false
  // through GetBool, and otherwise throws KeyError, whether asked for by text or by RuleValue.
  EXPECT_EQ(hit->GetDouble("Delay", 0.5), 0.5);
  EXPECT_THROW(hit->GetInt("Damage"), KeyError);
  EXPECT_THROW(hit->Get(RuleValue::Damage), KeyError);
  EXPECT_EQ(hit->Get(RuleValue::Damage, -1), -1);
  EXPECT_FALSE(hit->GetBool(RuleValue::IsDodge));
  EXPECT_EQ(root->Describe(), "General\n  SingleAttack CardID=3 Atb:Earth\n");
  // Only under its RuleValue does a value that the rules read reach a replay.
  for (int each = 0; each < GameMessage::kRuleValues; ++each) {
    const std::string_view name = GameMessage::NameOf(static_cast<RuleValue>(each));
    EXPECT_THROW(hit->Set(MessageKey(name), 5), ArgumentError) << name;
  }
  EXPECT_EQ(hit->Set(RuleValue::Damage, 7)->GetInt64("Damage"), 7);
}

// An unwatched engine's messages keep what the rules read and nothing else, and reading anything else is a fault
// rather than a quiet fallback.
TEST_F(BattleSnapShotTest, AnUnwatchedMessageKeepsOnlyWhatTheRulesRead) {
  const auto engine = EngineOnState();
  const auto quiet = engine->Unwatch();
  const auto hit = engine->NewMessage(MessageType::ForceDamage)->Set(RuleValue::Damage, int64_t{1} << 40);
  hit->Set(RuleValue::IsDodge, true)->Set("AttackParticle", "spark")->Show("State", state);
  EXPECT_EQ(hit->Get(RuleValue::Damage), int64_t{1} << 40);
  EXPECT_TRUE(hit->GetBool(RuleValue::IsDodge));
  EXPECT_EQ(hit->Get(RuleValue::RealRecover, -1), -1);
  EXPECT_THROW(hit->Get(RuleValue::DamagedByMonster), KeyError);
  EXPECT_TRUE(hit->Params.Empty());
  // Only a screen reads a message's id, so one that none watches takes none from the count every thread shares.
  EXPECT_EQ(hit->ID, 0);
  // Asking by text throws even for Damage, which was set above under its RuleValue.
  for (const MessageKey& key : {MessageKey("AttackParticle"), MessageKey("Damage")}) {
    EXPECT_THROW(hit->Has(key), ArgumentError) << key.Text();
    EXPECT_THROW(hit->GetBool(key), ArgumentError) << key.Text();
  }
}

// A leaf that only the screen reads is a message of its own where a screen watches; where none does, it is one reused
// message that no tree keeps. Either way nothing goes under it and no rule's value is set on it.
TEST_F(BattleSnapShotTest, AScreenLeafIsLeftOutOfAnUnwatchedTree) {
  const auto engine = EngineOnState();
  const auto watched = engine->NewMessage();
  const auto shown = watched->Add(engine->ScreenMessage(MessageType::BlockUserAction))->Numbers(1);
  EXPECT_EQ(watched->children, List<Ref<GameMessage>>{shown});
  EXPECT_EQ(watched->Find(MessageType::BlockUserAction)->Param1, 1);

  const auto quiet = engine->Unwatch();
  const auto root = engine->NewMessage();
  const auto first = root->Add(engine->ScreenMessage(MessageType::BlockUserAction));
  const auto second = root->Add(engine->ScreenMessage(MessageType::NewCombination))->Set("Combos", List<int>{1, 2});
  // The two calls ask for different types yet return one object, and the Combos value set through
  // it is dropped, so a caller must not use the result to hold anything.
  EXPECT_EQ(first, second);
  EXPECT_TRUE(root->children.Empty());
  EXPECT_TRUE(first->Params.Empty());

  // The watched leaf refuses the same two calls, so code that breaks the rule fails with a screen
  // as well as without one.
  for (const auto& leaf : {shown, first}) {
    EXPECT_THROW(leaf->Add(*engine, MessageType::TimeTravel), ArgumentError);
    EXPECT_THROW(leaf->Set(RuleValue::Damage, 1), ArgumentError);
  }
}

// A type that some rule finds again by its type is never left out of a replay, and a rule may ask only for those: a
// type asked for that a replay may not have made throws, rather than finding nothing there and parting the battle.
TEST_F(BattleSnapShotTest, OnlyTheTypesTheRulesReadBackAreAskedForAndNoneIsAScreenLeaf) {
  const auto engine = EngineOnState();
  const auto message = engine->NewMessage(MessageType::ForceDamage);
  // The loop takes its types from the enum itself, so a type added later is held to the same
  // split: RulesReadBack decides, and no type allows both Is and ScreenMessage.
  for (const MessageType type : EnumValues<MessageType>()) {
    const bool read = RulesReadBack(type);
    if (read) {
      EXPECT_THROW(engine->ScreenMessage(type), ArgumentError) << EnumName(type);
      EXPECT_EQ(message->Is(type), type == MessageType::ForceDamage) << EnumName(type);
    } else {
      EXPECT_THROW(message->Is(type), ArgumentError) << EnumName(type);
    }
  }

  // Where no screen watches, the leaves beside it are not made, and what a rule looks for is found all the same.
  const auto childrenWhereTheHitIsFound = [&] {
    const auto root = engine->NewMessage();
    root->Add(engine->ScreenMessage(MessageType::PickOne));
    const auto hit = root->Add(*engine, MessageType::ForceDamage)->Target(7)->Set(RuleValue::Damage, 5);
    root->Add(engine->ScreenMessage(MessageType::Wait));
    EXPECT_EQ(SelfOrChild(root, MessageType::ForceDamage), hit);
    EXPECT_EQ(GameMaster::GetDamageMsg(root, 7), hit);
    // PickOne throws even in the watched run, where such a child is present, so the mistake shows
    // up in both.
    EXPECT_THROW(SelfOrChild(root, MessageType::PickOne), ArgumentError);
    return root->children.Count();
  };
  EXPECT_EQ(childrenWhereTheHitIsFound(), 3);
  const auto quiet = engine->Unwatch();
  EXPECT_EQ(childrenWhereTheHitIsFound(), 1);
}

TEST(UserActionTest, TheLogLeavesOutTheTurnAndTheHashIsStable) {
  auto action = New<UserAction>("Attack", 1, 23);
  action->SetTurn(4);
  EXPECT_EQ(ToJson(action),
            R"({"UserId":"","Action":"Attack","Param1":1,"Param2":23,"Index":0,"ExtraBool":false,"Param3":0})");
  EXPECT_EQ(action->Clone()->GetTurn(), 4);
  // Saved battles hold these.
  EXPECT_EQ(UserAction::HashText("abc"), 1099313834);
  EXPECT_EQ(UserAction::HashText(""), 371857150);
  // HashText stops at the first zero character, so a text of five characters hashes as its first
  // two.
  EXPECT_EQ(UserAction::HashText(std::string("ab\0cd", 5)), UserAction::HashText("ab"));
  // The hash is taken over the action's name followed by the two numbers as text, with 0 for
  // numbers not given.
  EXPECT_EQ(UserAction("ActBattleEnd").GetHashCode(), UserAction::HashText("ActBattleEnd00"));
  // Both spell Attack123, so different actions can share a hash, and the turn of 4 plays no part
  // in it.
  EXPECT_EQ(UserAction("Attack", 12, 3).GetHashCode(), action->GetHashCode());
  EXPECT_EQ(UserAction("Swap", -1, 0).GetHashCode(), UserAction::HashText("Swap-10"));
  EXPECT_NE(UserAction("Swap", 1, 0).GetHashCode(), UserAction("Swap", 0, 1).GetHashCode());
}

// A crash report: the state it started from, the actions so far, and the error above its trace's lines.
TEST_F(BattleSnapShotTest, AReplayKeepsTheLogAndTheTraceWithoutEmptyLines) {
  const auto engine = EngineOnState();
  state->userActions.Add(New<UserAction>("Attack", 1, 2));
  // The error and the three trace lines that hold text make four, whichever kind of line break
  // parts them. Without an error or a trace the count is 0.
  const auto replay = Replay::From(*engine, "boom", "first\r\n\r\nsecond\nthird");
  EXPECT_EQ(replay->InitialState, engine->battleOrigin);
  EXPECT_EQ(replay->UserActions, engine->battleStatus->userActions);
  EXPECT_EQ(replay->StacktraceMessageLines(), 4);
  EXPECT_EQ(replay->StacktraceMessage(), "boom\nfirst\nsecond\nthird");
  EXPECT_EQ(Replay::From(*engine)->StacktraceMessageLines(), 0);
}

using BattleUserTest = LaidOutBattleTest;

TEST_F(BattleUserTest, ImmortalityKeepsOneHitPointOfTheLiving) {
  AddBuff(BuffType::Immortal, 0);
  const struct {
    int64_t before;
    bool force;
    int64_t after;
  } cases[] = {{60, false, 10}, {10, false, 1}, {10, true, -40}, {0, false, -50}};
  // Immortality turns 10 - 50 into 1, but it does not stop a forced hit, which goes down to -40,
  // nor a hit on a player already at 0. A hit that leaves the player alive anyway, 60 - 50, is not
  // altered.
  for (const auto& each : cases) {
    state->User->currentHP = each.before;
    state->User->Damage(50, each.force);
    EXPECT_EQ(state->User->currentHP, each.after);
  }
}

TEST_F(BattleUserTest, HealingStopsBleedingAndPaysOffCurses) {
  const auto engine = EngineOnState();
  AddBuff(BuffType::Bleeding, 1);
  AddBuff(BuffType::DeathCurse, 20);
  const auto cursed = AddBuff(BuffType::CursedImmortal, 20);
  const auto heavy = AddBuff(BuffType::DeathCurse, 50);

  // A heal from the system ends the bleeding but pays off no curse.
  state->User->Heal(*engine, 30, /*fromSystem=*/true);
  EXPECT_EQ(state->User->currentHP, 1350);
  EXPECT_EQ(state->User->userBuffList.Select(&UserBuff::value), (List<double>{20, 20, 50}));

  // Each curse is paid the full 30 rather than a share of it: the DeathCurse of 20 is gone, the
  // CursedImmortal of 20 stops at 0 and stays in the list, and the one of 50 has 20 left.
  state->User->Heal(*engine, 30, false);
  EXPECT_EQ(state->User->userBuffList, (List{cursed, heavy}));
  EXPECT_EQ(state->User->userBuffList.Select(&UserBuff::value), (List<double>{0, 20}));
}

TEST_F(BattleUserTest, PassivesApplyInOrder) {
  const auto passive = [](std::string_view fields) {
    const auto ability = Fill(Fill(New<ExtraAbility>(), "'Target': 'User'"), fields);
    return New<PreApplySkill>(ability, 4.0, "Charm", ESkillFrom::Equipment);
  };
  BattleUser& player = *state->User;
  player.ApplyPreApplySkills(
      {
          passive("'Magic': 'IncreaseAtkRatio', 'Param1': 0.25, 'Param2': 0.25"),
          passive("'Magic': 'IncreaseMaxHPRatioByAtkRatio', 'Param1': 2"),
          passive("'Magic': 'CombinationMultiplier', 'ExtraParam': 'Triple', 'Param1': 0.25, 'Param1Mod': "
                  "'MOD_ITEM_LEVEL'"),
          passive("'Magic': 'MaxCost', 'Param1Mod': 'MOD_SET_VALUE'"),
          passive("'Magic': 'Dodge', 'Param1': -1, 'Param2': 0.1"),
          passive("'Magic': 'Shield', 'ActivateTiming': 'OnEnterStage'"),
          passive("'Magic': 'Unknown'"),
      },
      false);
  EXPECT_EQ(player.MaxHPRatio, 1.0);
  EXPECT_EQ(player.BaseMultiplier[2], 2.0);
  EXPECT_EQ(player.TotalCost, 104);
  // The Shield with its OnEnterStage timing is kept in userSkills instead of becoming a buff now,
  // and the Unknown magic leaves no trace in either list.
  ASSERT_EQ(player.userBuffList.Select(&UserBuff::buffType), List{BuffType::Dodge});
  EXPECT_TRUE(player.userBuffList[0]->permanent);
  EXPECT_EQ(player.userSkills.Select(&PreApplySkill::Magic), List<std::string>{"Shield"});
}

TEST_F(BattleUserTest, CardsAreFoundByIdWhateverHappensToTheList) {
  List<Ref<CardInfoInBattle>>& cards = state->User->cardinfos;
  // Every id from -1 to 200 that finds a card, with the card's own id: what a walk of the list would find.
  const auto found = [&] {
    List<int> ids;
    for (int id = -1; id <= 200; ++id) {
      // The -1000 marks a card found under an id that is not its own, so such a mix-up cannot pass
      // for a match with held.
      if (const auto card = state->GetBCB(id)) ids.Add(card->ID == id ? id : -1000);
    }
    return ids;
  };
  const auto held = [&] {
    List<int> ids = cards.Select(&CardInfoInBattle::ID);
    ids.Sort();
    return ids;
  };
  ASSERT_EQ(found(), held());
  ASSERT_GE(cards.Count(), 4);

  const auto third = cards[2];
  cards.RemoveAt(0);  // every later card moves up a place
  EXPECT_EQ(found(), held());
  EXPECT_EQ(state->GetBCB(third->ID), third);

  const auto made = Clone(cards[0]);
  // A new id must stay within the 200 that found walks up to, or the comparison would miss the
  // card.
  made->ID = 150;
  cards.Insert(0, made);  // and back down
  EXPECT_EQ(found(), held());
  EXPECT_EQ(state->GetBCB(150), made);

  cards.Reverse();
  const int old = cards.Last()->ID;
  cards.Last()->ID = 160;  // a card whose id changes is found under its new one only
  EXPECT_FALSE(state->GetBCB(old));
  EXPECT_EQ(found(), held());

  const auto clone = Clone(state);  // a clone finds its own cards, not the original's
  EXPECT_NE(clone->GetBCB(160), state->GetBCB(160));
  EXPECT_EQ(clone->GetBCB(160)->ID, 160);
  cards.Clear();
  EXPECT_EQ(found(), List<int>());
}

TEST_F(BattleUserTest, AGuildArtifactGainedAgainStacks) {
  const auto row = AddRow(Tables().MasterGuildBattleArtifact, R"('Type': 'GuildBattleArtifact',
      'Extension': [{'Type': 'GBAE_IncCardStat', 'Element': 'Water', 'Fixed': 5}])");
  state->User->AddGBArtifact(row);
  state->User->AddGBArtifact(row);
  ASSERT_EQ(state->User->GBArtifacts.Count(), 1);
  const auto extension = state->User->GBArtifacts[0]->Extensions[0].Cast<GBAE_IncCardStat>();
  EXPECT_EQ(extension->ArtifactStack, 2);
  EXPECT_EQ(extension->Element, CardAttribute::Water);
  EXPECT_THROW(state->User->AddGBArtifact(AddRow(Tables().MasterGuildBattleArtifact, "'Type': 'Skill'")), KeyError);
}

// Apply gets the same numbers for each word, 3.5, 120.7 and 5, and the word decides how they are
// used. Shield cuts the first to 3 and the second to 120. InstantShield gets the lifetime -1 and
// the value 3.5 + 120.7, cut to 124. OdinBless takes its value from the third number.
// BaseMultiplierFlush finds its extra in the word's ending, and its value passes through a float.
// A bare number is not read as a buff type and gives NONE.
TEST(UserBuffTest, MagicWordsBecomeBuffs) {
  const struct {
    const char* magic;
    BuffType type;
    int lifeTime;
    double value;
    const char* extra;
  } cases[] = {
      {"Shield", BuffType::Shield, 3, 120, ""},
      {"InstantShield", BuffType::Shield, -1, 124, ""},
      {"DivineShield", BuffType::DivineShield, -1, 120.7, ""},
      {"OdinBless", BuffType::OdinBless, 3, 5, ""},
      {"SpecialCombination", BuffType::ExtraMultiplier, 3, 120.7, "None"},
      {"IncreaseAttackExtandable", BuffType::IncreaseAttack, 3, 120.7, "InHand"},
      {"FireFixedShieldAddBuffValue", BuffType::FireFixedShield, 3, 120, "InHand"},
      {"BaseMultiplierFlush", BuffType::BaseMultiplier, 3, 120.7f, "Flush"},
      {"7", BuffType::NONE, 3, 0, ""},
  };
  for (const auto& each : cases) {
    UserBuff buff;
    buff.Apply(each.magic, 3.5, 120.7, 5, "InHand");
    EXPECT_EQ(std::tuple(buff.buffType, buff.lifeTime, buff.value, buff.extraParam),
              std::tuple(each.type, each.lifeTime, each.value, each.extra))
        << each.magic;
  }
}

TEST_F(BattleUserTest, DungeonRulesBoostACardsShield) {
  AddRule(ComponentType::IncreaseShieldAmount, 0.25);
  AddRule(ComponentType::IncreaseShieldAmount, 0.25);
  AddRule(ComponentType::IncreaseShieldLifetime, 0.5);
  const UserBuff shield(state,
                        Cast(10, "'UserMagic': 'Shield', 'Param1': [3], 'Param2': [100], 'ActivateTiming': 'Wait'"));
  // The two boosts are added before they apply: 100 * (1 + 0.25 + 0.25) is 150, where one after
  // the other would give 156.25. The lifetime 3 * 1.5 = 4.5 is cut to 4.
  EXPECT_EQ(shield.maxValue, 150);
  EXPECT_EQ(shield.lifeTime, 4);
  EXPECT_EQ(shield.atb, CardAttribute::Water);
  EXPECT_TRUE(shield.isInstantBuff);
}

using StageInfoTest = LaidOutBattleTest;

TEST_F(StageInfoTest, ATauntOverrulesThePick) {
  const auto stage = state->DungeonInfo->GetCurrentStage();
  EXPECT_EQ(stage->GetTargetMonster(-1), Monster(0));
  EXPECT_EQ(stage->GetTargetMonster(Monster(2)->ID), Monster(2));
  Monster(1)->ActivateDebuff(state, 2, 0, DebuffType::ForceTaunt);
  EXPECT_EQ(stage->GetTargetMonster(Monster(2)->ID), Monster(1));
  // When two monsters taunt, the pick counts again as long as it falls on one of them.
  Monster(2)->ActivateDebuff(state, 2, 0, DebuffType::ForceTaunt);
  EXPECT_EQ(stage->GetTargetMonster(Monster(2)->ID), Monster(2));
  Monster(1)->treated = true;  // a taunt that has left the field draws nothing
  EXPECT_EQ(stage->GetTargetMonster(Monster(0)->ID), Monster(2));
  Monster(1)->treated = false;

  EXPECT_FALSE(state->DungeonInfo->IsClear());
  for (const auto& monster : stage->Monsters) monster->treated = true;
  EXPECT_FALSE(stage->GetTargetMonster(Monster(2)->ID));
  EXPECT_TRUE(state->DungeonInfo->IsClear());
}

TEST_F(StageInfoTest, AClearConditionReplacesTheMonsters) {
  const auto stage = state->DungeonInfo->GetCurrentStage();
  const auto goal = Fill(New<ExtraComponent>(),
                         "'Type': 'ClearStageCondition', 'Params': {'Condition': 'KillMonsterCnt', 'Value': 1}");
  stage->ExtraComponents.Add(ExtraComponent::CreateExtraComponent(state, goal));
  EXPECT_FALSE(stage->IsClear());
  // One kill meets the condition although other monsters still stand.
  Fill(Monster(0), "'treated': true, 'CurrentHP': 0");
  EXPECT_TRUE(stage->IsClear());
}

TEST_F(StageInfoTest, AMonsterEntersUnderTheDungeonsRules) {
  AddRule(ComponentType::PoisonGas, 50);
  for (int i = 0; i < 2; ++i) state->User->Artifacts.Add(Fill(New<Flashlight>(), "'Value': 2"));
  state->DungeonInfo->GetCurrentStage()->ApplyStageDebuffToMonster(state, Monster(0));
  EXPECT_EQ(Monster(0)->HasDebuff(DebuffType::Poison), 3);
  EXPECT_EQ(Monster(0)->CurrentHP, 4000);
  EXPECT_EQ(Monster(0)->attack, 400);
}

}  // namespace

/*
 * Plays skill messages, and the damage, heal, dodge and area-rule messages around them, through
 * the battle view and checks how long each holds the board and what it leaves behind. A script is
 * a message tree: Cast wraps a Skill in a CardSkill message, and Pause adds children of a known
 * length, so the expected totals are sums of those pauses and the view's own delays. Timed plays a
 * message through and returns its seconds. Where the board must be seen midway, a test starts
 * HandleMessage as a routine, steps the engine and ends with PlayOut. A Starts listener adds the
 * moment each message began, which shows overlap that a total would hide.
 */
#include "base/file.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/model/skill.h"
#include "battle/rules/components/extra_component.h"
#include "battle/view/strike_fixture.h"
#include "battle/view/widgets/card_control_center.h"
#include "battle/view/widgets/card_place.h"
#include "battle/view/widgets/extra_component_icon.h"
#include "battle/view/widgets/user_info_viewer.h"
#include "core/services/game_settings.h"
#include "data/master/illustration_info.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"
#include "platform/widgets/controls.h"

namespace {

constexpr int kLiftingSkill = 9;  // a skill of the starter data without presentation of its own

// All these skills share one master record and differ by caster and timing. The timing matters to
// the view: the first test passes "Wait" to have the opening and closing played once for a whole
// tree.
Ref<Skill> SkillOf(int casterID, const std::string& timing = "BeforeAttackStart") {
  const auto skill = New<Skill>();
  skill->masterSkillID = kLiftingSkill;
  skill->CasterCardID = casterID;
  skill->ActivateTiming = timing;
  return skill;
}

// Takes the card from the skill itself, so message and skill can't name different casters. The
// skill is shared and not cloned here, so a test may change it and cast it again.
Ref<GameMessage> Cast(const Ref<Skill>& skill) {
  return New<GameMessage>(MessageType::CardSkill)->Card(skill->CasterCardID)->Set("Skill", skill);
}

// Param1 stays 0 unless the caller adds Numbers, so a plain pause is heard as "Wait0" and a
// numbered one can be told apart.
Ref<GameMessage> Pause(float seconds) { return New<GameMessage>(MessageType::Wait)->Set("Time", seconds); }

// Notes when each message of the tree starts, in game seconds from the start of the tree.
struct Starts : Object, IGameMessageListener {
  // Must be set right before the tree starts, or the noted times also count whatever ran earlier.
  double origin = 0;
  List<std::string> heard;
  void ListenMessage(const Ref<GameMessage>& m) override {
    heard.Add(Format("{0}{1}@{2:0.0}", EnumName(m->Type), m->Param1, FrameClock::Now() - origin));
  }
};

}  // namespace

class SkillSequenceTest : public StrikeTest {
 protected:
  // Gives the table's own record, not a copy. Flags set on it before a cast hold for each skill
  // made by SkillOf, since they all carry this ID.
  Ref<MasterSkill> Lifting() { return MasterTable::Instance().MasterSkill[kLiftingSkill]; }
};

TEST_F(SkillSequenceTest, ASkillThatWaitsForItsMomentIsShownOnceATree) {
  const int caster = FieldCard(0)->cib()->ID;
  const Ref<GameMessage> root = Msg(MessageType::General);
  // Both casts hang from one root because the opening and closing are limited per tree. Two casts
  // played in full would take 1.8 s instead of 1.0 s, far outside the tolerance.
  for (int i = 0; i < 2; ++i) {
    const Ref<GameMessage> cast = root->Add(Cast(SkillOf(caster, "Wait")));
    cast->Add(Msg(MessageType::PreEff))->Add(Pause(0.4f));
    cast->Add(Pause(0.1f));
    cast->Add(Msg(MessageType::PostEff))->Add(Pause(0.4f));
  }
  // The first plays its opening, its result and its closing; the second only its result.
  EXPECT_NEAR(Timed(root), 0.4f + 0.1f + 0.4f + 0.1f, 0.06f);
}

TEST_F(SkillSequenceTest, AttacksCausedByASkillRunSideBySideAndTheCasterReturnsAfterThem) {
  Lifting()->Highlight = true;
  Lifting()->Unhighlight = true;
  const Handle<CardViewer> caster = FieldCard(1);
  // Remembered before the cast, because the lift gives the caster's node another parent and the
  // end of the skill has to bring it back to this one.
  const Handle<Node> place = caster->GetNode()->Parent();
  const Ref<GameMessage> cast = Cast(SkillOf(caster->cib()->ID))->Set("HighlightOrder", 2);
  for (int i = 0; i < 3; ++i) {
    cast->Add(Msg(MessageType::CardAttackReady)->Numbers(i))->Add(Pause(0.5f));
  }
  // Numbered 9 to stand out from the unnumbered pauses inside the attacks. It is a plain step
  // after them and shows when the skill moves on.
  cast->Add(Pause(0.2f)->Numbers(9));
  const auto starts = New<Starts>();
  view->preMessageListeners.Add(starts);
  starts->origin = FrameClock::Now();

  view->StartRoutine(view->HandleMessage(cast));
  // 0.4 s falls inside the 0.68 s lift, so the caster already hangs from attackPos while no attack
  // has begun.
  engine->StepFor(0.4f);
  EXPECT_EQ(caster->GetNode()->Parent(), view->attackPos);
  // Holds exactly when the depth is 142 or more; on a failure both figures are printed.
  EXPECT_EQ(caster->panelDepth(), std::max(142, caster->panelDepth()));
  ASSERT_TRUE(PlayOut());
  // Lifted for 0.68 s; the attacks 0.1 s apart; the wait after the last start; the way back after the slowest.
  EXPECT_EQ(starts->heard,
            (List<std::string>{"CardSkill0@0.0", "CardAttackReady0@0.7", "Wait0@0.7", "CardAttackReady1@0.8",
                               "Wait0@0.8", "CardAttackReady2@0.9", "Wait0@0.9", "Wait9@1.0"}));
  EXPECT_EQ(caster->GetNode()->Parent(), place);
  EXPECT_NEAR(caster->GetNode()->LocalScale().x, 1, 0.01f);
  // The last attack starts at 0.9 s and its pause ends at 1.4 s; the way back takes 0.68 s, 2.08 s
  // in all. The wait numbered 9 ends at about 1.2 s, so it doesn't delay the return.
  EXPECT_NEAR(FrameClock::Now() - starts->origin, 0.9 + 0.5 + 0.68, 0.04);
}

TEST_F(SkillSequenceTest, AnAttacksOwnBlowsCanWaitForTheNextStepInOrder) {
  const Ref<GameMessage> cast = Cast(SkillOf(FieldCard(0)->cib()->ID));
  // With NonParallelChildren the attack's children run one after the other and the next step waits
  // for them. They begin 0.1 s after the attack, so the pauses start at 0.1 and 0.4 and the
  // following step at 0.7, where side by side it would not have waited for the blows.
  const Ref<GameMessage> first =
      cast->Add(Msg(MessageType::CardAttackReady)->Numbers(1)->Set("NonParallelChildren", true));
  first->Add(Pause(0.3f)->Numbers(11));
  first->Add(Pause(0.3f)->Numbers(12));
  cast->Add(Pause(0.1f)->Numbers(2));
  const auto starts = New<Starts>();
  view->preMessageListeners.Add(starts);
  starts->origin = FrameClock::Now();
  // Played for what the listener hears; the returned seconds aren't needed.
  Timed(cast);
  EXPECT_EQ(starts->heard,
            (List<std::string>{"CardSkill0@0.0", "CardAttackReady1@0.0", "Wait11@0.1", "Wait12@0.4", "Wait2@0.7"}));
}

TEST_F(SkillSequenceTest, ASkillNamedAndShownSaysItsNameAndLightsTheCardsItChanged) {
  const Handle<CardViewer> target = FieldCard(2);
  const auto skill = SkillOf(FieldCard(0)->cib()->ID);
  skill->Particle = "ParticleEffect/{0}HitMid";
  skill->ParticlePivot = "EffectedCards";
  skill->Name = "SKILL_MEND";
  // The "EffectedCards" pivot places the particles on the cards listed here, so the one target
  // gains the one new child.
  skill->affectedCardIds = {target->cib()->ID};
  const int before = target->GetNode()->ChildCount();
  Timed(Cast(skill));
  EXPECT_EQ(target->GetNode()->ChildCount(), before + 1);
  EXPECT_EQ(hub->heard.Count([](const std::string& each) { return each.starts_with("RequireToastMsg"); }), 1);

  // Without a name it shows its particles but no toast.
  skill->Name = "";
  Timed(Cast(skill));
  // The hub's list is never cleared between the casts, so a count still at 1 means the second cast
  // added no toast.
  EXPECT_EQ(hub->heard.Count([](const std::string& each) { return each.starts_with("RequireToastMsg"); }), 1);
}

TEST_F(SkillSequenceTest, AParticleOnTheDeckDimsTheFirstFieldCardWhileTheSkillPlays) {
  const Handle<CardViewer> covered = view->ccc->fields[0]->realCard;
  // Stops the test here if the first field place holds no card, since the handle is read below.
  ASSERT_TRUE(covered);
  const auto skill = SkillOf(FieldCard(1)->cib()->ID);
  skill->Particle = "ParticleEffect/{0}HitMid";
  skill->ParticlePivot = "Deck";
  skill->WaitTime = 0.3f;
  const int before = view->deckEffPos->ChildCount();
  view->StartRoutine(view->HandleMessage(Cast(skill)));
  // Halfway through the 0.3 s WaitTime, when the card must be dimmed; after PlayOut its full alpha
  // must be back.
  engine->StepFor(0.15f);
  EXPECT_EQ(view->deckEffPos->ChildCount(), before + 1);
  EXPECT_FLOAT_EQ(covered->alpha, 0.25f);
  EXPECT_TRUE(PlayOut());
  EXPECT_FLOAT_EQ(covered->alpha, 1);
}

TEST_F(SkillSequenceTest, AHealShowsItsNumberAndCountsWhatItHealed) {
  const Handle<CardViewer> card = FieldCard(0);
  // Only the second number reaches the events: a heal of (10, 7) is reported with 7, and the 10
  // appears nowhere in them.
  const auto heal = [&](int before, int healed, bool byAttack) {
    return Msg(MessageType::Heal)
        ->Card(card->cib()->ID)
        ->Numbers(before, healed)
        ->Set("Ratio", 1.0)
        ->Set("ByAttack", byAttack);
  };
  // A heal of nothing still takes a moment but reports no event, which is checked before the real
  // heals fill the list.
  EXPECT_NEAR(Timed(heal(0, 0, false)), 0.05f, 0.03f);
  EXPECT_TRUE(events->heard.Empty());
  const float withNumber = Timed(heal(10, 7, false));
  const float byAttack = Timed(heal(10, 7, true));
  // A heal caused by an attack holds the board at least 0.25 s less. The events below are the same
  // for both, so only the showing differs, not the counting.
  EXPECT_GT(withNumber, byAttack + 0.25f);
  EXPECT_EQ(events->Named("Heal"), (List<std::string>{"Heal 7 1 7", "Heal 7 1 7"}));
  EXPECT_EQ(events->Named("AccHeal"), (List<std::string>{"AccHeal 7 7 ", "AccHeal 7 7 "}));
}

TEST_F(SkillSequenceTest, DamageThatLeavesNothingFellsTheCardsOnce) {
  // Damage and shield are the same in each blow, so differences in time come from the message
  // type, the hit points and the Immediately flag alone.
  const auto blow = [&](MessageType type, int64_t newHP, int64_t oldHP) {
    return Msg(type)
        ->Set(RuleValue::Damage, int64_t{120})
        ->Set(RuleValue::RealDamage, int64_t{0})
        ->Set("NewHP", newHP)
        ->Set("NewMaxHP", view->userInfo->maxHP)
        ->Set("NewShield", int64_t{0})
        ->Set("OldHP", oldHP);
  };
  const float survived = Timed(blow(MessageType::UserForceDamaged, 50, 60));
  // Setting Immediately to false drops the extra 0.1 s that event damage otherwise holds, which
  // leaves it as long as forced damage.
  const float quick = Timed(blow(MessageType::UserEventDamaged, 50, 50)->Set("Immediately", false));
  const float paused = Timed(blow(MessageType::UserEventDamaged, 50, 50));
  EXPECT_NEAR(paused - quick, 0.1f, 0.03f);
  EXPECT_NEAR(quick, survived, 0.03f);
  // Already dead: a cut of life does not fell the cards again.
  EXPECT_NEAR(Timed(blow(MessageType::UserCutLife, 0, 0)), survived, 0.03f);
  // Going from 40 to 0 fells the cards and costs 0.25 s more than a survived blow; going from 0 to
  // 0 above costs nothing extra.
  EXPECT_NEAR(Timed(blow(MessageType::UserCutLife, 0, 40)), survived + 0.25f, 0.04f);
}

TEST_F(SkillSequenceTest, APlainChangeOfHitPointsGainsOrSetsThemAndANewMaximumMovesTheBar) {
  // Played by itself, outside a tree, whose end puts the engine's own figures back on the status display.
  const auto run = [&](Routine routine) {
    const double begun = FrameClock::Now();
    const RoutineHandle running = view->StartRoutine(std::move(routine));
    // The limit of 200 fixed steps makes a routine that never ends fail the check below instead of
    // hanging the test.
    for (int frame = 0; frame < 200 && running.IsRunning(); ++frame) engine->StepFor(FrameClock::kFixedStep);
    EXPECT_FALSE(running.IsRunning());
    return static_cast<float>(FrameClock::Now() - begun);
  };
  const Handle<UserInfoViewer> status = view->userInfo;
  // Copied before the first change, since the status moves with each message and the expected
  // values below all count from this start.
  const int64_t hp = status->currentHP;
  const int64_t max = status->maxHP;
  const auto change = [&](int64_t diff, int64_t newHP) {
    return Msg(MessageType::ChangeHP)
        ->Set("Diff", diff)
        ->Set("NewHP", newHP)
        ->Set("NewMaxHP", max)
        ->Set("NewShield", int64_t{0});
  };
  // No gain takes the new values as they stand, a zero change too; a change without results pauses 0.5 s more.
  const float alone = run(view->ChangeHP(change(-40, hp - 40)));
  EXPECT_EQ(status->currentHP, hp - 40);
  run(view->ChangeHP(change(0, hp - 55)));
  EXPECT_EQ(status->currentHP, hp - 55);
  const Ref<GameMessage> withResult = change(-5, hp - 60);
  // The child does nothing by itself; its presence alone removes the half-second pause.
  withResult->Add(Msg(MessageType::General));
  const float followed = run(view->ChangeHP(withResult));
  EXPECT_NEAR(alone - followed, 0.5f, 0.04f);
  // A gain is added to what is shown.
  run(view->ChangeHP(change(25, 0)));
  // The loss before left hp - 60 on display, and the gain of 25 makes it hp - 35. The NewHP of 0
  // in the message is ignored, because a gain doesn't read it.
  EXPECT_EQ(status->currentHP, hp - 35);

  const Ref<GameMessage> grown =
      Msg(MessageType::MaxHPChange)->Set("NewMax", max + 100)->Set("NewCurr", static_cast<int>(hp + 10));
  EXPECT_GT(run(view->MaxHPChange(grown)), 0.45f);  // 30 frames
  EXPECT_EQ(status->maxHP, max + 100);
  // Taken from NewCurr as it stands, not worked out from the hp - 35 shown before.
  EXPECT_EQ(status->currentHP, hp + 10);
}

TEST_F(SkillSequenceTest, ADodgeShowsItsSkillsNameOnlyForACard) {
  const auto toasts = [&] {
    return hub->heard.Count([](const std::string& each) { return each.starts_with("RequireToastMsg"); });
  };
  const auto dodge = [&](int cardID) {
    return Msg(MessageType::DodgeActivated)->Card(cardID)->Set("MasterSkillID", std::string("9"));
  };
  // Without a card the message passes almost at once and shows nothing; with one it holds for 0.15
  // s and sends a single toast.
  EXPECT_LT(Timed(dodge(GameView::kNoTarget)), 0.02f);
  EXPECT_EQ(toasts(), 0);
  EXPECT_NEAR(Timed(dodge(FieldCard(0)->cib()->ID)), 0.15f, 0.03f);
  EXPECT_EQ(toasts(), 1);
}

TEST_F(SkillSequenceTest, AnAreaRuleOpensTheRowForItsStrikeAndFoldsItAfter) {
  const Handle<ExtraComponentIconController> row = view->extraComponentIconController;
  // Makes a new rule for each message, so a rule's start, updates and end are tied together by its
  // type and IDInBattle, not by being the same object.
  const auto message = [&](ComponentType type, UpdateState state) {
    const auto rule = New<ExtraComponent>(type);
    rule->IDInBattle = type == ComponentType::DamageAll ? 7 : 8;
    rule->Param2 = 25;
    rule->LifeTime = 3;
    rule->Params.Set("BuffIcon", "mobskill_icon04");
    rule->Params.Set("FieldEffect", "ParticleEffect/EarthHitMid");
    rule->Params.Set("AttackEffectDelay", "0.5");
    rule->SetState(state);
    return Msg(MessageType::ExtraComponent)->Set("ExtraComponent", rule);
  };
  const List<int> targets{FirstMonster()->Monster()->ID};

  EXPECT_NEAR(Timed(message(ComponentType::DamageAll, UpdateState::Start)), 0.2f, 0.03f);
  EXPECT_EQ(row->GetIconCount(), 1);
  EXPECT_NEAR(Timed(message(ComponentType::AllEnemyDamageOnTime, UpdateState::Start)), 0.21f, 0.03f);
  EXPECT_LT(Timed(message(ComponentType::DamageAll, UpdateState::Updated)), 0.03f);  // a turn without a strike

  // Having targets is what turns an update into a strike. The sum is 0.92 s, and its 0.5 equals
  // the AttackEffectDelay set on the rule.
  EXPECT_NEAR(Timed(message(ComponentType::DamageAll, UpdateState::Updated)->Set("Targets", targets)),
              0.02f + 0.2f + 0.5f + 0.2f, 0.04f);
  EXPECT_TRUE(row->boxCollider->IsEnabled());
  EXPECT_FALSE(row->showAll);
  // Unlike the DamageAll strike, this one leaves the row open with its collider off. Both go back
  // only after the rule has ended.
  Timed(message(ComponentType::AllEnemyDamageOnTime, UpdateState::Updated)->Set("Targets", targets));
  EXPECT_FALSE(row->boxCollider->IsEnabled());
  EXPECT_TRUE(row->showAll);

  // Both rules share one field effect, which stays until the second has ended.
  const Handle<Node> shared = view->fieldEffs["ParticleEffect/EarthHitMid"];
  EXPECT_NEAR(Timed(message(ComponentType::DamageAll, UpdateState::End)), 0.3f, 0.03f);
  // An empty handle passes too; where the effect's node exists it must still be active, because
  // the second rule is using it.
  EXPECT_TRUE(!shared || shared->IsActive());
  Timed(message(ComponentType::AllEnemyDamageOnTime, UpdateState::End));
  EXPECT_EQ(view->fieldEffUsingCount["ParticleEffect/EarthHitMid"], 0);
  EXPECT_EQ(row->GetIconCount(), 0);
  // The row folds with a delay after the last rule ends, so its state is read only after this
  // time.
  engine->StepFor(1.1f);
  EXPECT_FALSE(row->showAll);
  EXPECT_TRUE(row->boxCollider->IsEnabled());
}

TEST_F(SkillSequenceTest, AFightBackRuleTakesNoTimeToUpdate) {
  const auto rule = New<ExtraComponent>(ComponentType::CounterAtk);
  rule->Params.Set("BuffIcon", "mobskill_icon18");
  const auto message = [&](UpdateState state) {
    rule->SetState(state);
    // Cloned because the one rule is changed for each state, and a message must keep the state it
    // was made with.
    return Msg(MessageType::ExtraComponent)->Set("ExtraComponent", Clone(rule));
  };
  EXPECT_NEAR(Timed(message(UpdateState::Start)), 0.3f, 0.03f);
  EXPECT_LT(Timed(message(UpdateState::Updated)), 0.03f);
  EXPECT_NEAR(Timed(message(UpdateState::End)), 0.3f, 0.03f);
}

// With VORENDAL_SHOTS=DIR, pictures of a skill: its caster lifted, its cut-in, its particles on the cards it changed.
TEST_F(SkillSequenceTest, APictureStripOfASkill) {
  // Null when the variable isn't set. The skill is then still played and must still finish, but no
  // picture is written.
  const char* folder = std::getenv("VORENDAL_SHOTS");
  Lifting()->Highlight = true;
  Lifting()->Unhighlight = true;
  const Handle<CardViewer> caster = FieldCard(1);
  const auto skill = SkillOf(caster->cib()->ID);
  skill->Particle = "ParticleEffect/CriticalHealEff,ParticleEffect/{0}MassAtk";
  skill->ParticlePivot = "EffectedCards,EnemyField";
  skill->Name = "SKILL_MEND";
  skill->WaitTime = 0.4f;
  skill->affectedCardIds = {FieldCard(0)->cib()->ID, FieldCard(2)->cib()->ID};
  const auto info = New<IllustrationInfo>();
  info->Image = "CharImg/" + caster->cib()->GetCardImageString();  // the hero's own figure sweeps across
  info->ImageWidth = 360;
  info->ImageHeight = 360;
  info->Scale = 1;
  const Ref<GameMessage> cast = Cast(skill);
  // The cut-in hangs under PreEff, so it plays as part of the skill's opening.
  cast->Add(Msg(MessageType::PreEff))
      ->Add(Msg(MessageType::ShowIllustrationEff)->Card(caster->cib()->ID)->Set("IllustrationInfo", info));
  view->StartRoutine(view->HandleMessage(cast));
  // Takes at most 14 steps of 0.2 s, or 2.8 s, and stops sooner once the view has nothing left to
  // wait for. PlayOut finishes whatever remains.
  for (int shot = 0; shot < 14 && view->waitingForProcess; ++shot) {
    engine->StepFor(0.2f);
    if (folder) {
      File::MakeFolder(folder);
      driver->Shot(Format("{0}/skill-{1:D2}.png", folder, shot));
    }
  }
  EXPECT_TRUE(PlayOut());
}

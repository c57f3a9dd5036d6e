/*
 * Drives monster skills built from JSON and checks the state and messages they leave behind. A
 * skill is given to m1, an event reaches it through OnEvent, its conditions are tested, and its
 * extensions then act on monsters, the player, cards or score while writing into the shared out.
 * The table tests name just the condition or extension under test and let a helper or the loop
 * body wrap it in full JSON. The others raise events by hand, where order, repetition or message
 * ids matter. Skills have to be in place before the event is raised.
 */
#include "battle/rules/monsters/monster_conditions.h"
#include "battle/rules/rules_fixture.h"
#include "core/util.h"

namespace {

class MonsterSkillTest : public RulesTest {
 protected:
  // Hands the event straight to m1 and skips the engine's choice of monsters. Messages from
  // repeated calls pile up in out, so a later check sees those of earlier calls too.
  void Raise(const SkillEvent& event) { m[1]->OnEvent(*engine, m[1], event, out); }

  // m1 runs the extension whose class and fields the case gives.
  void RunExtensions(std::initializer_list<Case> cases, const std::function<void()>& prepare = {}) {
    RunCases(
        cases,
        [&](const Case& each) {
          // The case text is spliced in right after 'Type':, so it starts with a quoted class name
          // and may go on with further fields. Tying the skill to the user event Go keeps it quiet
          // while the case is being arranged.
          GiveSkill(m[1],
                    "{'Cndt':{'Type':'MSC_UserEvent','Event':'Go'},'Do':{'Type':" + std::string(each.what) + "}}");
          Raise("Go");
        },
        prepare);
  }

  // A pattern whose group N scores N on every player-side event "Go".
  void GivePattern(std::initializer_list<const char*> groups) {
    List<std::string> json;
    for (const char* fields : groups) {
      // Ids run from 1 because Count is read before the new group is added. Doubled braces come
      // out of Format as single ones. {0} serves as both id and score, so the final score tells
      // which groups ran.
      json.Add(
          Format("{{'Type':'MonsterSkillGroup','ID':{0},{1},'Skills':[{{'Type':'MonsterSkill',"
                 "'Cndt':{{'Type':'MSC_UserEvent','Event':'Go'}},"
                 "'Do':{{'Type':'MSScore','ScoreType':'AddScore','Score':{0}}}}}]}}",
                 json.Count() + 1, fields));
    }
    m[1]->Pattern = MonsterPattern::Read(Json("{'curSkillGroupID':1,'SkillGroups':[" + Text::Join(json, ",") + "]}"));
  }
};

TEST_F(MonsterSkillTest, Conditions) {
  struct ConditionCase {
    const char* what;
    const char* given;
    // A string makes a user event and an enumerator a monster or item event, so "Damaged" and
    // Damaged must not match the same condition. Empty braces stand for no particular event.
    SkillEvent event;
    bool holds;
    const char* then = "";
  };
  using enum MonsterEvent;
  // The prepare step runs before a row's given text, which is why a row can rewrite debuffs.0,
  // turning the poison into a stun or ending it. Treated monsters are left out of counts, and zero
  // HP alone does not make MSC_Live fail. For the HP ratio, 0.5 of 1001 is cut to 500, so 500 HP
  // is not below it but 499 is.
  RunCases<ConditionCase>(
      {
          {"'MSC_MonsterEvent','Event':'Damaged'", "", Damaged, true},
          {"'MSC_MonsterEvent','Event':'Damaged'", "", "Damaged", false},
          {"'MSC_MonsterEvent','Event':'Damaged'", "m1.CurrentHP=0", Damaged, false},
          {"'MSC_MonsterEvent','Event':'Damaged','IgnoreDie':true", "m1.CurrentHP=0", Damaged, true},
          {"'MSC_MonsterEvent','Event':'Die'", "m1.treated=true", Die, true},
          {"'MSC_MonsterEvent','Event':'Die'", "m1.debuffs.0.debuffType=Stun", Die, false},
          {"'MSC_MonsterEvent','Event':'Die','IgnoreStun':true", "m1.debuffs.0.debuffType=Stun", Die, true},
          {"'MSC_MonsterEvent','Event':'Always'", "", {}, true},
          {"'MSC_UserEvent','Event':'TurnPassed'", "", "TurnPassed", true},
          {"'MSC_UserEvent','Event':'TurnPassed'", "", TurnPassed, false},
          {"'MSC_MonsterItemEvent','Event':'Added'", "", MonsterItemEvent::Added, true},
          {"'MSC_MonsterItemEvent','Event':'Added'", "", None, false},
          {"'MSC_CheckCount','CheckType':'RegenCount','CheckSign':'GE','Value':2", "m1.regenCount=2", {}, true},
          {"'MSC_CheckCount','CheckType':'CurrentSwapChance','CheckSign':'L','Value':2", "", {}, false},
          {"'MSC_Item','ItemGUID':'hat'", "", {}, true},
          {"'MSC_Item','ItemGUID':'hat','Has':true", "", {}, false},
          {"'MSC_Live','Live':true", "m1.CurrentHP=0", {}, true},
          {"'MSC_MonsterSkillExist','SkillType':'Taunt'", "", {}, true},
          {"'MSC_MonsterDebuffExist','DebuffType':'Poison'", "", {}, true},
          {"'MSC_MonsterDebuffExist','DebuffType':'Poison'", "m1.debuffs.0.lifeTime=0", {}, false},
          {"'MSC_MonsterCount','LT':3,'E':3", "", {}, false},
          {"'MSC_MonsterCount','E':2", "m0.treated=true", {}, true},
          {"'MSC_MonsterCount','TargetMonsterMID':0,'GT':1", "", {}, false},
          {"'MSC_ExistMonster','MonsterMID':2", "", {}, true},
          {"'MSC_ExistMonster','MonsterMID':2,'NonExist':true", "m2.treated=true", {}, true},
          {"'MSC_CheckMod','Mod':'Mine','ModID':4", "battle.Mod=Mine battle.ModID=4", {}, true},
          {"'MSC_CheckMod','Mod':'Mine','ModID':4", "battle.Mod=Mine battle.ModID=5", {}, false},
          {"'MSC_CheckRemainHP','Ratio':0.5,'Sign':'L'", "m1.health=1001 m1.CurrentHP=500", {}, false},
          {"'MSC_CheckRemainHP','Ratio':0.5,'Sign':'L'", "m1.health=1001 m1.CurrentHP=499", {}, true},
          {"'MSC_CheckRemainHP','RemainHP':1000", "", {}, true},
          {"'MSC_CheckRemainHP'", "", {}, false},
      },
      [&](const ConditionCase& each) {
        // Check is called on the bare condition, without a skill around it. Its result is all that
        // the rows test, as they leave their then text empty.
        const auto condition = Util::ToObject<MonsterSkillCondition>(Json("{'Type':" + std::string(each.what) + "}"));
        EXPECT_EQ(condition->Check(battle, m[1], each.event), each.holds);
      },
      [&] { GiveDebuff(m[1], DebuffType::Poison, 1); });
}

TEST_F(MonsterSkillTest, ASkillShowsItsToastAndEffectsAroundItsWork) {
  GiveSkill(m[1],
            "{'Name':'n','ShowToast':true,'ActivateOnlyOnce':true,'Do':{'Type':'MSSetDodgeCount','SetValue':1},"
            "'PreEff':{'Type':'MonsterTalk','Talk':'hi'},"
            "'PreEffs':[{'Type':'MonsterPartsScaleTween'},{'Type':'MonsterEffIllustration'}],"
            "'PostEff':{'Type':'MonsterItemEffParticle'},'PostEffs':[{'Type':'HideMonster'}]}");
  Raise("Go");
  // The copy has to remember that the once-only skill has already run. If it forgot, the second
  // event would repeat the whole message list expected below.
  m[1] = Clone(m[1]);
  Raise("Go");
  // The order is the point here: the toast and its wait, PreEff before PreEffs, the work itself as
  // MonsterStatChanged, then PostEff before PostEffs.
  Expect(
      "out=MonsterSkillToast,WaitTime,MonsterTalk,MonsterPartsScaleTween,ShowMonsterIllustrationEff,"
      "MonsterStatChanged,AddParticle,HideMonster");
  Expect("out.2.Talk=hi out.3.EaseType=linear out.6.MonsterItemID=-1 draws=1");
}

TEST_F(MonsterSkillTest, ASkillStopsWhenItsConditionsCeaseToHold) {
  // Conditions are tested again between steps. Once m1 has retreated MSC_Live no longer holds, so
  // MSKillUser leaves the player at 1000 and the closing HideMonster is not shown.
  GiveSkill(m[1],
            "{'Cndts':[{'Type':'MSC_Live','Live':true}],'PostEff':{'Type':'HideMonster'},"
            "'Dos':[{'Type':'MSRetreat'},{'Type':'MSKillUser'}]}");
  Raise("Go");
  Expect("out=RetreatMonster user.currentHP=1000");
}

TEST_F(MonsterSkillTest, TheLastConditionAloneMakesASkillActivatable) {
  // Both skills carry the same bare MSC_Live, yet just the first is listed. What separates them is
  // Cndts, whose last entry decides.
  GiveSkill(m[1],
            "{'Cndt':{'Type':'MSC_Live'},"
            "'Cndts':[{'Type':'MSC_Live','Live':true},{'Type':'MSC_MonsterEvent','Event':'Die'}]}");
  GiveSkill(m[1], "{'Cndt':{'Type':'MSC_Live'}}");
  EXPECT_EQ(m[1]->GetActivatableSkills(battle), List{m[1]->MonsterSkills[0]});
}

TEST_F(MonsterSkillTest, PatternsMoveOnAfterTheirRepeats) {
  // Group 9 does not exist, so its weight is passed over and group 2 is certain.
  GivePattern({"'ChangeTiming':'Go','RepeatCnt':2,'NextSkillGroupIDs':[9,2,1],'NextSkillGroupChances':[1.0,1.0,0.0]",
               "'ChangeTiming':'Go'"});
  // The first Go scores 1. Other neither scores nor counts as a repeat. The second Go scores 1
  // again and completes the two repeats, so the pattern moves to group 2, and the last Go scores
  // 2: 1 + 1 + 2 = 4. The move comes after the skills have run; moving first would score 5.
  for (const char* event : {"Go", "Other", "Go", "Go"}) Raise(event);
  Expect("battle.Score=4 m1.Pattern.curSkillGroupID=2 draws=2");
}

TEST_F(MonsterSkillTest, GroupsThatChaseEachOtherAreAnError) {
  // Neither group names a ChangeTiming, so 1 leads to 2 and 2 back to 1 without settling. The
  // event must end in an Error instead of looping forever.
  GivePattern({"'NextSkillGroupIDs':[2]", "'NextSkillGroupIDs':[1]"});
  EXPECT_THROW(Raise("Go"), Error);
}

TEST_F(MonsterSkillTest, AnItemRunsItsSkillsUntilItRemovesItself) {
  // The hat answers its own life cycle: Added raises attack by 5, Knock makes it remove itself,
  // and that removal sets off Removed, which rolls the attack back.
  const auto hat = New<MasterMonsterItem>();
  hat->GUID = "hat";
  hat->Skills = Json(
                    "[{'Cndt':{'Type':'MSC_MonsterItemEvent','Event':'Added'},'Do':{'Type':'MSIncreaseAtk','Fixed':5}},"
                    "{'Cndt':{'Type':'MSC_MonsterItemEvent','Event':'Removed'},'Do':{'Type':'MSRollBackStat'}},"
                    "{'Type':'MonsterItemSkill','Cndt':{'Type':'MSC_UserEvent','Event':'Knock'},"
                    "'Do':{'Type':'MSIRemoveSelf'}}]")
                    .AsList();
  // The row has to be in the table before the event, since the skill names the item by GUID alone.
  Tables().MasterMonsterItem = {hat};
  // It runs once only because it has no condition: Knock would otherwise hand m1 another hat.
  GiveSkill(m[1], "{'ActivateOnlyOnce':true,'Do':{'Type':'MSAddItem','Item':{'GUID':'hat'}}}");
  Raise("Go");
  Expect("m1.MonsterItems.Count=1 m1.attack=105");
  Raise("Knock");
  Expect("m1.MonsterItems.Count=0 m1.attack=100");
  // This list spans both events. The item message comes before the stat change it causes, on
  // arrival as well as on removal.
  Expect("out=AddMonsterItem,MonsterStatChanged,RemoveMonsterItem,MonsterStatChanged");
}

// A player's event goes to the stage's untreated monsters as they stood when it came, in order: one that holds nothing
// when the event comes still hears it through an item that a monster before it gives it meanwhile.
TEST_F(MonsterSkillTest, APlayersEventReachesTheUntreatedMonstersAsTheyStoodAndTheItemsGivenMeanwhile) {
  // Monsters and hat share this one skill, so attack shows who heard the event: 105 if it was
  // heard once, 100 if not at all.
  constexpr const char* kRaise =
      "{'Cndt':{'Type':'MSC_UserEvent','Event':'Go'},'Do':{'Type':'MSIncreaseAtk','Fixed':5}}";
  const auto hat = New<MasterMonsterItem>();
  hat->GUID = "hat";
  hat->Skills = Json(std::string("[") + kRaise + "]").AsList();
  const auto givesAHat =
      "{'Cndt':{'Type':'MSC_UserEvent','Event':'Go'},"
      "'Do':{'Type':'MSAddItem','Target':'AllOthers','Item':{'GUID':'hat'}}}";
  struct EventCase {
    const char* what;
    std::vector<std::pair<int, const char*>> skills;  // monster, skill
    const char* given;
    const char* then;
  };
  // In the last case m1 is treated and gets no hat. m2 holds nothing when Go arrives, receives a
  // hat from m0 during that same event and still hears it through the hat, ending at 105.
  const EventCase cases[] = {
      {"none holds anything", {}, "", "out= m0.attack=100 m1.attack=100 m2.attack=100"},
      {"past a silent one, not a treated one",
       {{1, kRaise}, {2, kRaise}},
       "m1.treated=true",
       "m0.attack=100 m1.attack=100 m2.attack=105"},
      {"the first of several", {{0, kRaise}, {2, kRaise}}, "", "m0.attack=105 m1.attack=100 m2.attack=105"},
      {"an item given to a silent one",
       {{0, givesAHat}},
       "m1.treated=true",
       "m2.MonsterItems.Count=1 m2.attack=105 m1.MonsterItems.Count=0 m0.attack=100"},
  };
  for (const EventCase& each : cases) {
    SCOPED_TRACE(each.what);
    // This loop does not go through RunCases, so it resets the stage itself. The item row, the
    // skills and the given state must follow the reset, in time for the event.
    Reset();
    Tables().MasterMonsterItem = {hat};
    for (const auto& [monster, skill] : each.skills) GiveSkill(m[monster], skill);
    Arrange(each.given);
    // Goes through the engine instead of Raise, because which monsters are reached, and in what
    // order, is what is being tested.
    engine->OnUserEvent(out, "Go");
    Expect(each.then);
  }
}

TEST_F(MonsterSkillTest, ExtensionsThatBringOrRemoveMonsters) {
  // The stage starts with kinds 0, 1 and 2 under ids 20 to 22. Of five monsters asked for only
  // three arrive, which brings it to six. MaxSummonCnt includes those already standing: one of
  // kind 2 is there and the limit is 2, so one is added. A summoner that is not on stage means no
  // arrival and no random draw. MSRetreatOther takes away both monsters of kind 0, here m0 and the
  // relabelled m2.
  RunExtensions({
      {"'MSSummon','MasterMonsterID':3,'SummonCount':5", "m1.HealthDelta=2",
       "kinds=[0,3,3,1,3,2] draws=3 out=General out.0=SummonMonster stage.Monsters.1.health=2000 "
       "stage.Monsters.1.SummonBy=21"},
      {"'MSSummon','MasterMonsterIDs':[2],'SummonCount':3,'MaxSummonCnt':2,'Position':'First'", "", "kinds=[2,0,1,2]"},
      {"'MSSummon','MasterMonsterID':3,'SummonerMID':2,'Position':'Left'", "", "kinds=[0,1,3,2] out.0.0.Summoner=22"},
      {"'MSSummon','MasterMonsterID':3,'SummonerMID':4", "", "kinds=[0,1,2] draws=0 out="},
      {"'MSSummonInOrder','MasterMonsterIDs':[3,0,1,2,2,2,4]", "m0.treated=true", "kinds=[3,0,1,2,4] draws=0"},
      {"'MSSplit'", "", "kinds=[0,1,1,1,2] stage.Monsters.2.ID=21 out.0.Summoned.Count=2"},
      {"'MSRetreat'", "", "m1.treated=True out.0.Order=[20,22]"},
      {"'MSRetreatOther','TargetMonID':0", "m2.MasterMonsterID=0", "out.0.Order=[21] out.1.Param1=22"},
      {"'MSRetreatStage'", "", "out.0.Order=[21,22] out.2.Order=[]"},
      {"'MSMonsterDie'", "", "m1.treated=True out=MonsterDead out.0.Suicide=True user.currentMP=0"},
  });
  // Neither Invincibility nor a recovery set for BeforeDie may keep m0 alive, and its rows are
  // gone afterwards. m1, which does the killing, is spared.
  RunExtensions({{"'MSKillOthers'", "", "m0.treated=True m1.treated=False m2.treated=True m0.skill=[]"}}, [&] {
    GiveRow(m[0], "'Type':'Invincibility'");
    GiveRow(m[0], "'Type':'Recover','Condition':'BeforeDie','Param1':1");
  });
}

TEST_F(MonsterSkillTest, ExtensionsOnMonsterStats) {
  // Ratio and fixed parts both build on the old value: 100 + 50 + 10 = 160, and current HP grows
  // likewise, 50 + 25 + 10 = 85. Health must hold more than 32 bits, as 3000000000 doubles. A
  // countdown lowered by 5 stops at 1, and so does HP lowered by MSChangeCurrentHP. After four
  // regenerations, Mine brings m1 back with five times its HP and attack. MSDamageToMonster deals
  // 100 + 0.1 x 1000 = 200 per match; m2 matches both AllOthers and TargetMonMID, so it loses 400.
  RunExtensions({
      {"'MSIncreaseAtk','Ratio':0.5,'Fixed':10,'Target':'AllOthers'", "", "m0.attack=160 m1.attack=100 m2.attack=160"},
      {"'MSIncreaseAtkHth','Ratio':0.5,'Fixed':10", "m1.CurrentHP=50", "m1.attack=160 m1.health=1510 m1.CurrentHP=85"},
      {"'MSIncreaseHth','Fixed':10,'TargetParticle':{'Particle':'p'}", "",
       "m1.attack=100 m1.health=1010 out=AddParticle,MonsterStatChanged"},
      {"'MSIncreaseDelta','Ratio':1", "m1.health=3000000000", "m1.HealthDelta=2 m1.attack=200 m1.health=6000000000"},
      {"'MSRollBackStat','StatType':'Def'", "m1.defence=9", "m1.defence=0"},
      {"'MSRollBackStat','StatType':'AtkTurn'", "m1.TurnToAtk=9 m1.currentTurnToAtk=8", "m1.currentTurnToAtk=3"},
      {"'MSDisturbStun','Value':0.25", "m1.StunResist=0.5", "m1.StunResist=0.75"},
      {"'MSDisturbLeech','Value':0.25", "", "m1.LeechResist=0.25"},
      {"'MSChangeTTA','NewTTA':2,'TargetMID':2", "m2.currentTurnToAtk=1", "m2.TurnToAtk=2 m2.currentTurnToAtk=1"},
      {"'MSChangeTTA','NewTTA':5,'ResetCTA':true", "", "m0.currentTurnToAtk=5 out.0=UpdateMonsterAction"},
      {"'MSChangeCTA','Value':-5,'Target':'All'", "m0.TurnToAtk=0", "m0.currentTurnToAtk=3 m1.currentTurnToAtk=1"},
      {"'MSRecover','Ratio':0.25", "m1.health=1001 m1.CurrentHP=1", "m1.CurrentHP=251"},
      {"'MSRegenHP','MaxRegenCount':1,'RegenType':'LostHP'", "m1.CurrentHP=300",
       "m1.CurrentHP=1000 m1.regenCount=1 out=MonsterRecoverHP,Regen"},
      {"'MSRegenHP','MaxRegenCount':1,'RegenType':'LostHP'", "", "m1.regenCount=0 out="},
      {"'MSRegenHP','MaxRegenCount':9,'RegenType':'Mine'", "m1.regenCount=4", "m1.CurrentHP=5000 m1.attack=500"},
      {"'MSRegenHP','MaxRegenCount':1,'RegenType':'MaxHP'", "m1.regenCount=1", "out="},
      {"'MSChangeCurrentHP','Ratio':0.5", "m1.CurrentHP=7", "m1.CurrentHP=3"},
      {"'MSChangeCurrentHP','Ratio':0,'Fixed':-100", "", "m1.CurrentHP=1"},
      // The sum is cut to a whole number, not the share alone: 20 - 7.5 leaves 12.
      {"'MSChangeCurrentHP','Ratio':-0.5,'Fixed':20", "m1.CurrentHP=15", "m1.CurrentHP=12"},
      {"'MSDamageToMonster','target':'AllOthers','TargetMonMID':2,'AtkRatio':1,'HealthRatio':0.1", "",
       "m0.CurrentHP=800 m1.CurrentHP=1000 m2.CurrentHP=600"},
      {"'MSActiveDebuff','DebuffType':'Poison','TargetMon':'Me','Value':5,'LifeTime':2", "",
       "m1.debuffs.0.value=5 out=UpdateMonsterDebuffs"},
  });
  // Removing Sleep leaves SleepImmune behind, so clearing All ends with one entry, not none.
  // Resistance also weakens a debuff already held: 10 x 0.75 is 7.5, cut to 7.
  RunExtensions(
      {
          {"'MSRemoveDebuff','TargetDebuffs':['All'],'TargetMon':'Me'", "",
           "m1.debuffs.Count=1 m1.debuffs.0.debuffType=SleepImmune"},
          {"'MSResistDebuff','DebuffType':'Poison','Resistance':0.25", "", "m1.debuffs.0.value=7"},
      },
      [&] { GiveDebuff(m[1], DebuffType::Poison, 2, 10), GiveDebuff(m[1], DebuffType::Sleep, 2); });
}

TEST_F(MonsterSkillTest, ExtensionsThatReadTheHit) {
  // A tenth of the 234 hit is cut to 23, giving attack 123. With a ceiling of 5, health becomes
  // 1005 and HP 1000 - 234 + 5 = 771. LostHPToScore adds all the HP missing, 100 + 234, to 500 and
  // gives 834. The Renew form replaces the score only when the loss is higher: 234 beats 200 but
  // not 500.
  RunCases<Case>(
      {
          {"'MSIncreaseStatByDamage','Value':0.1", "", "m1.attack=123"},
          {"'MSIncreaseStatByDamage','Value':0.1,'StatType':'Hth','IncreaseMax':5", "",
           "m1.health=1005 m1.CurrentHP=771"},
          {"'MSIncreaseStatByDamage','Value':0.1,'StatType':'Def','DamageType':1", "", "m1.defence=0"},
          {"'MSScore','ScoreType':'DamageToScore'", "battle.Score=500", "battle.Score=734"},
          {"'MSScore','ScoreType':'LostHPToScore'", "battle.Score=500 m1.CurrentHP=900", "battle.Score=834"},
          {"'MSScore','ScoreType':'LostHPToScoreRenew'", "battle.Score=500", "battle.Score=500 out.0="},
          {"'MSScore','ScoreType':'LostHPToScoreRenew'", "battle.Score=200", "battle.Score=234"},
      },
      [&](const Case& each) {
        // These extensions need the figures of a real hit, so the skill listens for Damaged and
        // not for the Go that RunExtensions raises.
        GiveSkill(m[1], "{'Cndt':{'Type':'MSC_MonsterEvent','Event':'Damaged'},'Do':{'Type':" + std::string(each.what) +
                            "}}");
        Hit(m[1], 234);
      });
}

TEST_F(MonsterSkillTest, ExtensionsOnAppearance) {
  // Messages name a monster by its stage id, so TargetMID 2 shows up as 22. Changing to the image
  // m1 already has sends nothing. Adding 5 to the gauge stops at 3, its oriDamageGaugeValue.
  RunExtensions({
      {"'MSTransform','Img':'wolf','TargetMID':2", "", "m2.Img=wolf out.0.TargetMonID=22"},
      {"'MSTransform','Img':'wolf'", "m1.Img=wolf", "out="},
      {"'MSChangeIdleAnim','IdleName':'sit'", "", "out.0.IdleName=sit out.0.TargetMonID=21"},
      {"'MSSetActiveAniParts','PartsList':['a','b'],'LimitIndexType':'PartsCount'", "", "out.0.LimitIndex=2"},
      {"'MSSetActiveAniParts','PartsList':['a','b'],'LimitIndexType':'ActivatedSkill'", "", "out.0.LimitIndex=0"},
      {"'MSSetActiveExtraGauge','Active':true", "", "out.0.Active=True"},
      {"'MSSetExtraGauge','GaugeType':'AddValue','Value':5", "m1.oriDamageGaugeValue=3", "out.0.Curr=3"},
      {"'MSRefillExtraGauge'", "m1.oriDamageGaugeValue=3", "m1.damageGaugeValue=3"},
  });
  // The gauge takes its maximum from m1's own MSRegenHP, which is found even though it sits in the
  // Dos list of another skill. With 3 allowed and 1 used, it shows 2.
  RunExtensions({{"'MSSetExtraGauge','GaugeType':'RegenCount'", "m1.regenCount=1", "out.0.Curr=2 out.0.Max=3"}}, [&] {
    GiveSkill(m[1], "{'Cndt':{'Type':'MSC_Live'},'Dos':[{'Type':'MSRegenHP','MaxRegenCount':3}]}");
  });
}

TEST_F(MonsterSkillTest, ExtensionsOnThePlayer) {
  // The player holds a Shield of 50 and Immortal. MSDamage comes to 100 + 0.1 x 1000 = 200, of
  // which the shield takes 50, leaving 850. Fixed damage of 500 passes the shield by and leaves it
  // at 50. Immortal stops a blow of 9900 at 1 HP but does not stop MSKillUser. Removing two random
  // buffs out of two takes no draw, as there is nothing to choose.
  RunExtensions(
      {
          {"'MSDamage','AtkRatio':1,'HealthRatio':0.1", "", "user.currentHP=850 out.0.Damage=200 out.0.NewShield=0"},
          {"'MSFixedDamage','DamageOverride':500,'AtkRatio':1", "", "user.currentHP=500 out.0.NewShield=50"},
          {"'MSFixedDamage','AtkRatio':99", "", "user.currentHP=1"},
          {"'MSKillUser'", "", "user.currentHP=0"},
          {"'MSUserDebuff','BuffType':'Bleeding','LifeTime':2,'Value':0.5", "", "user.userBuffList.2.value=50"},
          {"'MSUserBuff','BuffType':'Shield','LifeTime':2,'Value':5,'AccValue':true", "",
           "user.userBuffList.Count=3 user.userBuffList.2.fromEnemy=True"},
          {"'MSRemoveUserBuff'", "", "user.userBuffList.Count=0 out=UserMagicUpdate,UpdateUserInfo"},
          {"'MSRemoveUserBuff','RemoveType':'Random'", "", "user.userBuffList.Count=1 draws=2"},
          {"'MSRemoveUserBuff','RemoveType':'Random','RemoveCnt':2", "", "user.userBuffList.Count=0 draws=0"},
          {"'MSAddSwapChance','AddValue':3", "", "user.CurrentSwapChance=3 out=UpdateSwapChance"},
          {"'MSAddSwapChance','AddValue':-3", "", "user.CurrentSwapChance=0"},
      },
      [&] { GiveBuff(BuffType::Shield, 50), GiveBuff(BuffType::Immortal, 0); });
  // IncBuffTurn lengthens the Weaken already held instead of adding a second one, so the count
  // stays 1 and the value stays 1, not 5. The held one is marked as the enemy's, like the buffs
  // this extension gives.
  RunExtensions({{"'MSUserBuff','BuffType':'Weaken','LifeTime':2,'Value':5,'IncBuffTurn':true", "",
                  "user.userBuffList.Count=1 user.userBuffList.0.lifeTime=5 user.userBuffList.0.value=1"}},
                [&] { GiveBuff(BuffType::Weaken, 1), Arrange("user.userBuffList.0.fromEnemy=true"); });
}

TEST_F(MonsterSkillTest, ExtensionsOnCardsAndRules) {
  // Made cards get ids from 10000 up and take m1's attribute unless UseOrigin is set. The middle
  // field slot yields no DestroyCard, so there are two. MSDeckToTrash stops once the deck is
  // empty, while MSDiscardCards reshuffles: with three cards in the deck, the fourth discard
  // follows a General step. If deck and used pile are both empty, it sends DiscardDeckReady and
  // takes no draw. Discarding the hand draws 8 and 7 from the deck to refill it.
  RunExtensions({
      {"'MSCreateCard','CardCount':2,'SkillIDs':[1]", "m1.atb=Earth",
       "battle.used=[9,10,10000,10001] c10000.attribute=Earth c10000.MadeBy=1 out.0.Delay= out.1.Delay=0.5 draws=2"},
      {"'MSCreateCard','UseOrigin':true,'ToDeck':true", "", "battle.deck.Count=4 c10000.attribute=Water draws=1"},
      {"'MSCreateCard','CardMID':77", "", "out="},
      {"'MSDestroyCard','Target':'Field'", "battle.field=[1,-99,3]",
       "c1.Destroyed=True out=DestroyCard,DestroyCard,ClearFieldSlotEffects"},
      {"'MSDestroyCard','Target':'Killer'", "", "out="},
      {"'MSDeckToTrash','CardCnt':5", "", "battle.deck=[] battle.used=[9,10,8,7,6]"},
      {"'MSDeckToTrash','CardCnt':1,'IsForward':false", "", "battle.used=[9]"},
      {"'MSDiscardCards','TargetField':'Deck','DiscardCnt':4", "",
       "out.0=DiscardDeck,DiscardDeck,DiscardDeck,General,DiscardDeck out.0.2.Index=2 out.0.4.Index=0"},
      {"'MSDiscardCards','TargetField':'Deck','DiscardCnt':4", "battle.deck=[] battle.used=[]",
       "out=DiscardDeckReady out.0=General draws=0"},
      {"'MSDiscardCards','TargetField':'Hand'", "", "battle.hand=[8,7] battle.used=[9,10,4,5]"},
      {"'MSDiscardCards','TargetField':'Field'", "user.currentHP=0", "out="},
      {"'MSFastForward','Turn':2", "", "out=TurnPassed,TurnPassed battle.turn=3 user.currentHP=1000"},
      {"'MSAddExtraComponent','AddTo':'Stage','EcType':'Gas','param1':0.5,'LifeTime':4", "",
       "stage.ExtraComponents.0=ECGas stage.ExtraComponents.0.LifeTime=4 out=ExtraComponent"},
  });
}

// Message ids follow the steps: a summoner's flourish comes before the arrival, and a card that no master row has
// still takes the id of its announcement.
TEST_F(MonsterSkillTest, SummonsAndMadeCardsTakeTheirMessageIdsInStepOrder) {
  GiveSkill(m[1],
            "{'Cndt':{'Type':'MSC_UserEvent','Event':'Go'},'Do':{'Type':'MSSummon','MasterMonsterID':3,"
            "'SummonerParticle':{'Type':'MonsterEffParticle','Particle':'p'}}}");
  Raise("Go");
  const Ref<GameMessage> group = out->children.First();
  // An ASSERT, because the next line indexes both children and must not run on a shorter list.
  ASSERT_EQ(group->children.Count(), 2);
  EXPECT_LT(group->children[0]->ID, group->children[1]->ID);
  Expect("out.0=AddParticle,SummonMonster");

  Reset();
  GiveSkill(m[1], "{'Cndt':{'Type':'MSC_UserEvent','Event':'Go'},'Do':{'Type':'MSCreateCard','CardMID':77}}");
  // Reading the counter makes a message and so uses up an id. The reading after the event uses one
  // too, so a difference of 2 leaves exactly one id for the announcement.
  const int before = GameMessage().ID;
  Raise("Go");
  EXPECT_EQ(GameMessage().ID - before, 2);
  Expect("out=");
}

// The fourth discard finds the deck empty: its message is made first, then the shuffle's, and it stands after them.
TEST_F(MonsterSkillTest, ADiscardTakesItsMessageIdBeforeTheShuffleItWaitsFor) {
  GiveSkill(m[1],
            "{'Cndt':{'Type':'MSC_UserEvent','Event':'Go'},'Do':{'Type':'MSDiscardCards','TargetField':'Deck',"
            "'DiscardCnt':4}}");
  Raise("Go");
  Expect("out.0=DiscardDeck,DiscardDeck,DiscardDeck,General,DiscardDeck");
  const List<Ref<GameMessage>>& steps = out->children.First()->children;
  // Indexes give the order shown, ids the order of making. Index 2 is the third discard, 3 the
  // shuffle and 4 the fourth discard, so by id they must run 2, 4, 3.
  EXPECT_LT(steps[2]->ID, steps[4]->ID);
  EXPECT_LT(steps[4]->ID, steps[3]->ID) << "the shuffle came after the discard that waited for it";
}

TEST_F(MonsterSkillTest, ExtensionsWordTheirSkill) {
  Localization::Set("N", "Call {0}");
  // The brackets and the bar make a blank value visible in the expected texts.
  Localization::Set("D", "<{0}|{1}>");
  Localization::Set("Rat", "rat");
  Localization::Set("MonDebuff_Name_Stun", "stun");
  Tables().MasterMonster[3]->Name = "Rat";
  // Texts are read from a skill built straight from JSON that no monster holds. Only the bleeding
  // text below is handed a monster, since its number depends on one.
  const auto read = [](const std::string& name, const std::string& extension) {
    return MonsterSkill::Read(Json("{'Name':'" + name + "','Desc':'D','Do':{'Type':" + extension + "}}"));
  };
  EXPECT_EQ(read("N", "'MSSummon','MasterMonsterIDs':[3]")->GetName(), "Call rat");
  EXPECT_EQ(read("N", "'MSSummon','MasterMonsterID':3,'SummonCount':2")->GetDesc(), "<rat|2>");
  EXPECT_EQ(read("N", "'MSSummon','MasterMonsterID':3,'MasterMonsterIDs':[3,99]")->GetDesc(), "<rat,rat|1>");
  // The single id's name comes first, then a comma, then the known names from the list. 99 has no
  // row and adds nothing, which leaves the comma hanging when the list holds nothing else.
  EXPECT_EQ(read("N", "'MSSummon','MasterMonsterID':3,'MasterMonsterIDs':[99]")->GetDesc(), "<rat,|1>");
  // A part that is not set prints as blank, not as 0.
  EXPECT_EQ(read("N", "'MSIncreaseAtk','Fixed':30")->GetDesc(), "<|30>");
  EXPECT_EQ(read("N", "'MSIncreaseAtkHth','Ratio':0.5")->GetDesc(), "<0.5|>");
  EXPECT_EQ(read("Rat", "'MSDisturbStun','Value':0.125")->GetName(), "rat (12.5%)");
  // 0.045 of m0's attack of 100 is 4.5, cut to 4 and padded to two digits.
  EXPECT_EQ(read("Rat", "'MSUserDebuff','BuffType':'Bleeding','Value':0.045")->GetName(m[0]), "rat(04)");
  // A key passed to GetDesc is used in place of the skill's own Desc, and NONE is left out of the
  // listed immunities.
  EXPECT_EQ(read("N", "'MSDebuffImmune','Immunes':['Stun','NONE']")->GetDesc("N"), "Call stun");
}

}  // namespace

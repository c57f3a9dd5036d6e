#include "battle/model/card_info.h"
#include "battle/model/tr_skill.h"
#include "core/json_binding.h"
#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"
#include "data/master/master_tr.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/calls/wallet.h"
#include "server/service_fixture.h"

namespace {

// The shipped tables: readying a tier-0 card costs 50 + 5 x (3 free re-draws + 1) = 70 diamonds, a paid re-draw 5; a
// re-draw's candidates score 10, 20, 30 or 50 by tier towards a guarantee at 300.
class Transcendence : public ServiceTest {
 protected:
  Transcendence() : ServiceTest(Paths::SourceDir() + "/content") {
    Seed([](UserInfo& user, CardInfo& card) {
      user.Cash = 1000;
      card.Grade = card.GetMasterCard()->LvLimit.Count();
      card.Level = card.GetMasterCard()->MaxLv;
    });
  }

  void Seed(std::function<void(UserInfo&, CardInfo&)> change) {
    RunAsFunction([&](CloudCall& call) { change(*call.user(), *call.user()->allCards[0]); });
    card = BootedUser()->allCards[0];
  }
  Ref<CardInfo> Now() { return card = BootedUser()->GetCardInfo(card->ID); }
  int Held(const std::string& currency) { return BootedUser()->GetCurrency(currency); }
  List<int> CandidateIDs() {
    return Now()->TrSkillCandidates.Select([](const Ref<TrSkill>& skill) { return skill->ID; });
  }

  Answer Ready() { return Call("TranscendenceReady", {{"CardObjectID", card->objectId}}); }
  Answer Redraw(std::optional<int> seen = {}) {
    return Call("TranscendenceSkillMulligan",
                {{"CardObjectID", card->objectId}, {"TrMulliganCnt", seen.value_or(Now()->TrMulliganCnt)}});
  }
  Answer Confirm(int choice, int slot = 0) {
    return Call("TranscendenceConfirm",
                {{"CardObjectID", card->objectId}, {"SelectedSkillIdx", choice}, {"SelectedTrSkillIdx", slot}});
  }

  Ref<CardInfo> card;
};

TEST_F(Transcendence, TheClientCannotChooseAResultTheServerDidNotDraw) {
  EXPECT_EQ(Confirm(0).error, "NO_TR_CANDIDATE") << "nothing drawn yet";

  const Answer ready = Ready();
  ASSERT_EQ(ready.error, "");
  const List<int> drawn = CandidateIDs();
  ASSERT_EQ(drawn.Count(), 3);
  EXPECT_EQ(Held("Cash"), 1000 - 70);
  EXPECT_EQ(Now()->TrGrade, 0);
  EXPECT_FALSE(card->IsTr) << "ready, not yet transcended";
  EXPECT_GT(ready.result["TrSkillPool"].AsList().Count(), 3);

  for (const int forged : {3, -1, 99}) EXPECT_EQ(Confirm(forged).error, "NOT_A_TR_CANDIDATE") << forged;
  // A skill that the pool holds but the server did not draw cannot be named at all: the client names a place, and
  // whatever else it sends is not read.
  const Ref<MasterTR> undrawn = MasterTable::Instance().MasterTR.Find(
      [&](const Ref<MasterTR>& row) { return !drawn.Contains(row->ID) && row->ShowAble(card, 0); });
  ASSERT_TRUE(undrawn);
  const Answer forged = Call("TranscendenceConfirm", {{"CardObjectID", card->objectId},
                                                      {"SelectedSkillIdx", 1},
                                                      {"SelectedTrSkillIdx", 0},
                                                      {"SkillID", undrawn->ID},
                                                      {"TrSkill", Dict{{"ID", undrawn->ID}}}});
  ASSERT_EQ(forged.error, "");
  EXPECT_EQ(Now()->TrSkill->ID, drawn[1]);
  EXPECT_TRUE(card->IsTr);
  EXPECT_TRUE(card->TrSkillCandidates.Empty());

  EXPECT_EQ(Confirm(1).error, "NO_TR_CANDIDATE") << "a new press finds nothing left to choose";
  EXPECT_EQ(Now()->TrSkill->ID, drawn[1]);
  EXPECT_EQ(Ready().error, "");
  EXPECT_EQ(Confirm(0, 1).error, "TR_SLOT_LOCKED");
}

TEST_F(Transcendence, AReadyingIsPaidOnceAndRedrawsAreFreeThenTicketsThenDiamonds) {
  NextCallIsPress("ready");
  ASSERT_EQ(Ready().error, "");
  NextCallIsPress("ready");
  EXPECT_EQ(Ready().error, "") << "a repeat";
  EXPECT_EQ(Ready().error, "TR_READY") << "a new press would pay to draw the waiting candidates anew";
  EXPECT_EQ(Held("Cash"), 930);
  Seed([](UserInfo& user, CardInfo&) { user.TRSkillTicket = 1; });

  for (int redraw = 0; redraw < 3; ++redraw) ASSERT_EQ(Redraw().error, "");
  EXPECT_EQ(Held("Cash"), 930) << "three free re-draws";
  EXPECT_EQ(Held("TRSkillTicket"), 1);
  ASSERT_EQ(Redraw().error, "");
  EXPECT_EQ(Held("TRSkillTicket"), 0);
  EXPECT_EQ(Held("Cash"), 930);
  ASSERT_EQ(Redraw().error, "");
  EXPECT_EQ(Held("Cash"), 925);
  EXPECT_EQ(Now()->TrMulliganCnt, 5);

  const List<int> before = CandidateIDs();
  EXPECT_EQ(Redraw(4).error, "CARD_CHANGED") << "a screen that showed the re-draws before";
  EXPECT_EQ(Redraw(7).error, "CARD_CHANGED");
  EXPECT_EQ(CandidateIDs(), before);
  EXPECT_EQ(Held("Cash"), 925);

  Seed([](UserInfo& user, CardInfo&) { user.Cash = 4; });
  EXPECT_EQ(Redraw().error, "SHORTAGE_CASH");
}

TEST_F(Transcendence, RedrawsFillTheGuaranteeCountAndAFullCountBringsTheNamedSkill) {
  ASSERT_EQ(Ready().error, "");
  int count = Now()->TRSkillGuaranteeCount;
  for (int redraw = 0; redraw < 3; ++redraw) {
    ASSERT_EQ(Redraw().error, "");
    int score = 0;
    for (const Ref<TrSkill>& skill : Now()->TrSkillCandidates) score += List<int>{10, 20, 30, 50}[skill->Tier];
    const int raised = card->TRSkillGuaranteeCount - count;
    EXPECT_TRUE(raised == score || raised == 2 * score || raised == 3 * score) << raised << " for " << score;
    count = card->TRSkillGuaranteeCount;
  }

  // The rarest skill there is, at a full count.
  const int wanted = 7;  // Radiant Edge, tier 2, shown to every card
  ASSERT_EQ(Call("SetGuaranteeSkill", {{"UserCardID", card->ID}, {"SkillID", wanted}}).error, "");
  Seed([](UserInfo&, CardInfo& card) { card.TRSkillGuaranteeCount = 300; });
  ASSERT_EQ(Redraw().error, "");
  EXPECT_TRUE(CandidateIDs().Contains(wanted));
  EXPECT_EQ(card->TRSkillGuaranteeCount, 0);
}

TEST_F(Transcendence, TargetsAreSkillsThatMayAppearForTheCard) {
  const int waterOnly = 9;   // Tide Soul; card 0 is a fire knight
  const int lateSkill = 11;  // War Drums, from transcendence grade 1
  struct Case {
    const char* function;
    Dict params;
    const char* error;
  };
  const List<Case> cases = {
      {"SetGuaranteeSkill", {{"SkillID", waterOnly}}, "TR_SKILL_NOT_FOR_CARD"},
      {"SetGuaranteeSkill", {{"SkillID", lateSkill}}, "TR_SKILL_NOT_FOR_CARD"},
      {"SetGuaranteeSkill", {{"SkillID", 99}}, "TR_SKILL_NOT_FOR_CARD"},
      {"SetGuaranteeSkill", {{"SkillID", 8}}, ""},
      {"SetGuaranteeSkill", {{"SkillID", -1}}, ""},
      {"SetAutoTargetTRSkillIDs", {{"TRSkillIDs", Value(List<int>{0, 1, 2, 3})}}, "TOAST_TRSKILL_SELECT_LIMIT"},
      {"SetAutoTargetTRSkillIDs", {{"TRSkillIDs", Value(List<int>{0, 0})}}, "TR_SKILL_TWICE"},
      {"SetAutoTargetTRSkillIDs", {{"TRSkillIDs", Value(List<int>{0, waterOnly})}}, "TR_SKILL_NOT_FOR_CARD"},
      {"SetAutoTargetTRSkillIDs", {{"TRSkillIDs", Value(List<int>{-1, 2, 0})}}, ""},
  };
  for (const Case& test : cases) {
    Dict params = test.params;
    params.Set("UserCardID", card->ID);
    EXPECT_EQ(Call(test.function, params).error, test.error) << test.function << " " << ToJson(Value(test.params));
  }
  EXPECT_EQ(Now()->GuaranteeSkillID, -1);
  EXPECT_EQ(card->AutoTargetTRSkillIDs, (List<int>{2, 0}));

  Seed([](UserInfo&, CardInfo& card) {
    card.TrSkill = New<TrSkill>();
    card.TrSkill->ID = 2;
  });
  EXPECT_EQ(Call("SetGuaranteeSkill", {{"UserCardID", card->ID}, {"SkillID", 2}}).error, "TOAST_ALREADY_EQUIP_SKILL");
}

TEST_F(Transcendence, EvolvingPaysTheGradesMaterialsOnceAndAtTheTopReadiesTheCard) {
  Seed([](UserInfo& user, CardInfo& card) {
    card.Grade = 0;
    card.Level = card.GetMasterCard()->LvLimit[0];
    AddCurrency(user, "FireGem", 100);
    AddCurrency(user, "WaterGem", 100);
    AddCurrency(user, "EarthGem", 100);
    AddCurrency(user, "SuperGem", 10);
  });
  const auto evolve = [&](int seen, bool tr) {
    return Call("Evolve", {{"UserCardID", card->ID}, {"IsTr", tr}, {"Grade", seen}});
  };
  NextCallIsPress("evolve");
  ASSERT_EQ(evolve(0, false).error, "");
  EXPECT_EQ(Now()->Grade, 1);
  EXPECT_EQ(Held("FireGem"), 95);
  NextCallIsPress("evolve");
  EXPECT_EQ(evolve(0, false).error, "") << "a repeat";
  EXPECT_EQ(evolve(0, false).error, "CARD_CHANGED") << "a new press of the grade before";
  EXPECT_EQ(Held("FireGem"), 95);
  EXPECT_EQ(Now()->Grade, 1);
  EXPECT_EQ(evolve(1, false).error, "NOT_MAX_LEVEL");

  Seed([](UserInfo&, CardInfo& card) {
    card.Grade = card.GetMasterCard()->LvLimit.Count();
    card.Level = card.GetMasterCard()->MaxLv;
  });
  EXPECT_EQ(evolve(-1, false).error, "CARD_CHANGED") << "the client thought it an ordinary step";
  const Answer top = evolve(-1, true);
  ASSERT_EQ(top.error, "");
  EXPECT_EQ(Now()->TrGrade, 0);
  EXPECT_EQ(card->TrSkillCandidates.Count(), 3);
  EXPECT_TRUE(top.result.Contains("TrSkillPool"));
  EXPECT_EQ(Held("SuperGem"), 8);
  EXPECT_EQ(evolve(0, true).error, "TR_READY");
}

// A transcendence grade that no longer offers a chosen target drops it, and the answer names it.
TEST_F(Transcendence, ATranscendenceEvolveNamesTheTargetsThatItsGradeDropped) {
  MasterTable::Instance().MasterTR[3]->MaxGrade = 0;
  Seed([](UserInfo& user, CardInfo& card) {
    card.IsTr = true;
    card.TrGrade = 0;
    card.TrLevel = card.GetMasterCard()->GetMaxLv(0);
    card.Plus = 100;
    card.AutoTargetTRSkillIDs = {3, 2};
    for (const char* gem : {"FireGem", "WaterGem", "EarthGem", "SuperGem"}) AddCurrency(user, gem, 100);
    AddCurrency(user, "TrPiece", 100);
  });
  const Answer evolved = Call("Evolve", {{"UserCardID", card->ID}, {"IsTr", true}, {"Grade", 0}});
  ASSERT_EQ(evolved.error, "");
  EXPECT_EQ(Now()->TrGrade, 1);
  EXPECT_EQ(card->AutoTargetTRSkillIDs, List<int>{2});
  EXPECT_EQ(ToJson(evolved.result["RemovedTargetTRSkillIDs"]), "[3]");
}

TEST_F(Transcendence, TicketsTranscendAndRaiseTheGrade) {
  Seed([](UserInfo& user, CardInfo& card) {
    card.Grade = 0;
    card.Level = 1;
    user.TRTicket = 1;
    user.TREvolveTicket = 2;
  });
  NextCallIsPress("ticket");
  const Answer ticket = Call("TranscendenceByTRTicket", {{"CardObjectID", card->objectId}});
  ASSERT_EQ(ticket.error, "");
  EXPECT_TRUE(Now()->IsTr);
  EXPECT_EQ(card->Grade, card->GetMasterCard()->LvLimit.Count());
  EXPECT_EQ(card->Level, card->GetMasterCard()->MaxLv);
  EXPECT_EQ(card->TrSkillCandidates.Count(), 3);
  NextCallIsPress("ticket");
  EXPECT_EQ(Call("TranscendenceByTRTicket", {{"CardObjectID", card->objectId}}).error, "") << "a repeat";
  EXPECT_EQ(Call("TranscendenceByTRTicket", {{"CardObjectID", card->objectId}}).error, "ALREADY_TR");
  EXPECT_EQ(Held("TRTicket"), 0);

  const auto evolve = [&](int seen) {
    return Call("UseTREvolveTicket", {{"CardObjectID", card->objectId}, {"TrGrade", seen}});
  };
  NextCallIsPress("evolve");
  ASSERT_EQ(evolve(0).error, "");
  EXPECT_EQ(Now()->TrGrade, 1);
  EXPECT_EQ(card->TrLevel, card->GetMasterCard()->LvLimit[0]);
  EXPECT_EQ(Held("TREvolveTicket"), 1);
  NextCallIsPress("evolve");
  EXPECT_EQ(evolve(0).error, "") << "a repeat";
  EXPECT_EQ(evolve(0).error, "CARD_CHANGED") << "a new press of the grade before";
  EXPECT_EQ(Held("TREvolveTicket"), 1);
  EXPECT_EQ(evolve(1).error, "SHORTAGE_TREVOLVETICKET") << "grade 1 to 2 costs two";

  ASSERT_EQ(Call("TranscendenceOff", {{"CardObjectID", card->objectId}}).error, "");
  EXPECT_FALSE(Now()->IsTr);
  EXPECT_EQ(card->TrGrade, -1);
  EXPECT_TRUE(card->TrSkillCandidates.Empty());
}

}  // namespace

TEST_F(Transcendence, AShippedSkillThatADrawMayBringMakesTheHeroBelongToEveryElement) {
  Seed([](UserInfo& user, CardInfo&) { user.Cash = 100'000; });
  const List<int> wild =
      MasterTable::Instance()
          .MasterTR.Where([](const Ref<MasterTR>& row) { return row->GetMasterSkill()->IsAtbWildSkill(); })
          .Select([](const Ref<MasterTR>& row) { return row->ID; });
  ASSERT_FALSE(wild.Empty()) << "no shipped transcendence skill makes a hero wild";
  ASSERT_EQ(Ready().error, "");
  for (int redraw = 0; redraw < 500 && !CandidateIDs().Any([&](int id) { return wild.Contains(id); }); ++redraw) {
    ASSERT_EQ(Redraw().error, "");
  }
  const int choice = CandidateIDs().FindIndex([&](int id) { return wild.Contains(id); });
  ASSERT_GE(choice, 0) << "500 re-draws never brought it";
  ASSERT_EQ(Confirm(choice).error, "");
  const Ref<CardInfo> transcended = Now();
  transcended->UpdateBasicInfo();
  EXPECT_TRUE(transcended->TrSkill->IsWildSkill());
  EXPECT_EQ(transcended->atb, CardAttribute::Wild);
  EXPECT_EQ(transcended->GetWildTrSkillIdx(), 0);
}

// The myth heroes' screen after the server agreed to an upgrade: the card takes its place, the screen locks while the
// presentation runs, and a title earned by it is shown before the screen unlocks. And what the screen leaves behind.

#include "base/json.h"
#include "battle/model/card_info.h"
#include "core/local_text.h"
#include "core/record_copy.h"
#include "data/client/rooms/lobby_connection.h"
#include "data/master/master_card.h"
#include "data/player/player_fixture.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_panels.h"
#include "features/cards/growth/evolve_menu.h"
#include "features/cards/myth/myth_card_menu.h"
#include "platform/render/texture.h"
#include "platform/scene/scene.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/cards/skill_box.h"

namespace {

constexpr int kAurel = 54;  // a myth hero

class MythPresentation : public ScreenTest {
 protected:
  MythPresentation() {
    anchor = Show<Widget>(R"(<Widget name="anchor" size="100 140" pos="0 -300"/>)");
    card = CardInfo::CreateMockCardInfo(7000, kAurel, 10, 0, false);
    card->objectId = "aurel";
    user->allCards.Add(card);
    menu = Open<MythCardMenu>("MythCardMenu", [&](Handle<MythCardMenu> screen) { screen->Open(user, card, anchor); });
    engine->StepFor(1.5f);
  }
  // As the server's answer reads once it has come over the wire.
  static Value Sent(const Ref<CardInfo>& upgraded) { return ParseJson(ToJson(Value(upgraded))); }
  Dict Reply(int level, List<Value> titles = {}) {
    const Ref<CardInfo> upgraded = Util::DeepCopy(card);
    upgraded->Level = level;
    return Dict{{"UserCardInfo", Sent(upgraded)}, {"NewTitles", Value(titles)}};
  }
  int Heard(const std::string& start) {
    return hub->heard.Count([&](const std::string& line) { return line.starts_with(start); });
  }

  Handle<Widget> anchor;
  Ref<CardInfo> card;
  Handle<MythCardMenu> menu;
};

TEST_F(MythPresentation, ASkillUpLocksAndUnlocksWithoutAResultAndATitleIsShownBeforeTheUnlock) {
  ASSERT_TRUE(menu);
  const RoutineHandle shown = menu->StartRoutine(menu->OnUpgradeComplete(Reply(11), "SkillUp"));
  engine->StepFor(0.2f);
  EXPECT_FALSE(shown.IsRunning());
  EXPECT_FALSE(menu->enchanting);
  EXPECT_FALSE(menu->upgradeResult->GetNode()->IsActive()) << "a skill's step shows no result box";
  EXPECT_EQ(user->GetCardInfo(7000)->Level, 11);
  EXPECT_EQ(Heard("FFMode MythCardMenu " + Value(true).ToString()), 1) << "locked and running fast while held";
  EXPECT_EQ(Heard("FFMode MythCardMenu " + Value(false).ToString()), 1);
  EXPECT_EQ(Heard("NewUserInfoReceived"), 1);

  // A title earned on the way waits for its pop-up before the screen unlocks.
  menu->StartRoutine(menu->OnUpgradeComplete(Reply(12, {Value("12")}), "SkillUp"));
  engine->StepFor(0.5f);
  EXPECT_TRUE(menu->enchanting);
  EXPECT_TRUE(driver->IsVisible("RewardPopup/button"));
  Shot("myth-title");
  driver->Tap("RewardPopup/button");
  engine->StepFor(0.5f);
  EXPECT_FALSE(menu->enchanting);
}

TEST_F(MythPresentation, AnEvolutionFliesAStarOntoTheFirstGradeStarAndItsResultLeadsBackToTheDetails) {
  ASSERT_TRUE(menu);
  const Ref<CardInfo> grown = Util::DeepCopy(card);
  grown->Grade = 1;
  menu->StartRoutine(menu->OnUpgradeComplete(Dict{{"UserCardInfo", Sent(grown)}}, "Evolve"));
  engine->StepFor(0.2f);
  const Handle<MenuCardViewer> viewer = menu->GetSelectedCardViewer();
  ASSERT_TRUE(viewer && viewer->grade);
  const Handle<Node> firstStar = viewer->grade->GetNode()->Child(0);
  EXPECT_EQ(firstStar->LocalScale().x, 0) << "the star is still flying";
  EXPECT_EQ(Heard("ShakeCamera"), 0);
  engine->StepFor(0.4f);
  EXPECT_EQ(firstStar->LocalScale().x, 1);
  EXPECT_EQ(Heard("ShakeCamera"), 1);
  engine->StepFor(3);
  EXPECT_TRUE(menu->upgradeResult->GetNode()->IsActive());
  EXPECT_FALSE(menu->enchanting);
  Shot("myth-evolved");
  menu->CloseUpgradeResult();
  EXPECT_EQ(menu->cardManageBox->GetCurPage(), CardManageBoxSpinner::PageType::CardDetail);

  // A reply about another card changes the player only.
  const Ref<CardInfo> other = CardInfo::CreateMockCardInfo(7001, kAurel, 1, 0, false);
  user->allCards.Add(other);
  const Ref<CardInfo> changed = Util::DeepCopy(other);
  changed->Level = 5;
  menu->StartRoutine(menu->OnUpgradeComplete(Dict{{"UserCardInfo", Sent(changed)}}, "Enchant"));
  engine->StepFor(0.1f);
  EXPECT_FALSE(menu->enchanting);
  EXPECT_EQ(user->GetCardInfo(7001)->Level, 5);
}

// The evolve page on the myth screen hands the server's answer to this screen, which plays it: before, an evolution
// agreed to by the server showed nothing on the myth screen. The answer has already brought the evolved card into the
// player's record, as every answer does, and the result still compares it with the card as it was.
TEST_F(MythPresentation, AnEvolutionFromItsOwnPageIsPlayedOnTheMythScreen) {
  ASSERT_TRUE(menu);
  card->Level = card->maxLevel();
  card->Plus = 99;
  for (const char* gem : {"FireGem", "WaterGem", "EarthGem", "SuperGem"}) SetField(*user, gem, 9999);
  menu->ShowEvolveMenu();
  engine->StepFor(1);
  menu->evolveMenu->EvolveNOW();
  Settle();
  if (driver->IsVisible("\"Yes\"")) driver->Tap("\"Yes\"");
  ASSERT_FALSE(offline->calls.Empty());
  EXPECT_EQ(offline->calls.Last().function, "Evolve");
  const Ref<CardInfo> was = Util::DeepCopy(card);
  const Ref<CardInfo> grown = Util::DeepCopy(card);
  grown->Grade = 1;
  grown->UpdateBasicInfo();
  ASSERT_NE(grown->GetBaseStat(StatType::Atk), was->GetBaseStat(StatType::Atk));
  const Dict reply = {{"ErrNo", "0"}, {"AddedCards", Value(List<Value>{Sent(grown)})}, {"UserCardInfo", Sent(grown)}};
  user->ApplyUserDiff(reply);
  offline->calls.Last().finish({.reply = reply});
  engine->StepFor(0.2f);
  EXPECT_TRUE(menu->enchanting) << "the evolution plays";
  engine->StepFor(4);
  EXPECT_TRUE(menu->upgradeResult->GetNode()->IsActive());
  EXPECT_EQ(user->GetCardInfo(card->ID)->Grade, 1);
  EXPECT_EQ(menu->upgradeResult->oldStat->GetText(),
            Format("{0}\n{1}\n{2}\n{3}", was->level(), was->GetBaseStat(StatType::Atk), was->GetBaseStat(StatType::Hth),
                   was->GetBaseStat(StatType::Rcv)));
}

// While a match is searched for, only a transcendence step is held back; an ordinary grade's page opens.
TEST_F(MythPresentation, ASearchForAMatchHoldsBackOnlyTheTranscendenceStep) {
  ASSERT_TRUE(menu);
  const int topGrade = card->GetMasterCard()->LvLimit.Count();
  const std::string refusal = ClientUtil::GetLocalStr("IN_PVP_SEARCHING");
  LobbyConnection::lobbyRoom = New<JoinedRoom>();
  for (const auto& [grade, opens] : {std::pair{topGrade - 1, true}, {topGrade, false}}) {
    menu->ShowCardDetail();
    card->Grade = grade;
    hub->toasts.Clear();
    menu->ShowEvolveMenu();
    engine->StepFor(0.1f);
    EXPECT_EQ(menu->cardManageBox->GetCurPage() == CardManageBoxSpinner::PageType::Evolve, opens) << grade;
    EXPECT_EQ(hub->toasts, opens ? List<std::string>{} : List<std::string>{refusal}) << grade;
  }
  LobbyConnection::lobbyRoom = nullptr;
  menu->ShowEvolveMenu();
  engine->StepFor(0.1f);
  EXPECT_EQ(menu->cardManageBox->GetCurPage(), CardManageBoxSpinner::PageType::Evolve) << "without a search it opens";
}

// Closed, the screen lets go of the pictures that only it showed once its rows have flown back and its scene has gone.
TEST_F(MythPresentation, TheScreenLetsGoOfItsOwnPicturesOnceItHasGone) {
  const Handle<SkillBox> box = menu->skillMenu->skillBoxes.Find(
      [](const auto& each) { return each->GetNode()->IsActive() && each->skillIcon && each->skillIcon->GetTexture(); });
  ASSERT_TRUE(box);
  const Weak<Texture> icon = box->skillIcon->GetTexture();
  menu->Close();
  engine->StepFrames(1);
  EXPECT_TRUE(icon.Lock()) << "the rows are still flying back";
  engine->StepFor(3);
  EXPECT_FALSE(Scenes::Find<MythCardMenu>());
  EXPECT_FALSE(icon.Lock()) << "nothing holds it any more, the picture cache included";
}

}  // namespace

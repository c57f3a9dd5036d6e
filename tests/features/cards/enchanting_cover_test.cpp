// The cover that the growth screens put over every press while an upgrade plays: it falls however the presentation
// ends. The engine stops the routines of a screen that leaves the scene, and before, a presentation stopped that way
// left its cover up for good, the fast-forward on and the way back refused.

#include "base/json.h"
#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "data/master/master_card.h"
#include "data/player/player_fixture.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/card_menu/card_menu_fixture.h"
#include "features/cards/card_menu/card_panels.h"
#include "features/cards/growth/card_bt_menu.h"
#include "features/cards/growth/enchanting_hold.h"
#include "features/cards/growth/transcendence_menu.h"
#include "features/cards/myth/myth_card_menu.h"
#include "ui/framework/counters/count.h"
#include "ui/screen_fixture.h"

namespace {

constexpr int kAurel = 54;  // a myth hero

// An answer that raises the card by several levels, so that the presentation runs for a while.
Dict Raised(const Ref<CardInfo>& card, bool breakthrough) {
  const Ref<CardInfo> upgraded = Util::DeepCopy(card);
  if (breakthrough) {
    upgraded->BTAddLevel = 4;
  } else {
    upgraded->Level = card->Level + 6;
  }
  return {{"ErrNo", "0"}, {"UserCardInfo", ParseJson(ToJson(Value(upgraded)))}};
}

// A growth screen opened on a card at its enchant page, and its presentation of the server's answer.
struct Opened {
  Handle<ScenePopupController> screen;
  std::function<RoutineHandle()> present;
  std::function<bool()> enchanting;
  Handle<Node> cover;
};

}  // namespace

TEST_F(CardMenuTest, APresentationCutShortStillLiftsTheCoverAndEndsTheFastForward) {
  const struct {
    std::string name;
    std::function<Opened()> open;
  } screens[] = {
      {"CardMenu",
       [&] {
         const Ref<CardInfo> hero = user->allCards[0];
         const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, hero, anchor, 0); });
         menu->ShowEnchantMenu();
         return Opened{menu,
                       [=] { return menu->StartRoutine(menu->OnUpgradeComplete(Raised(hero, false), "Enchant")); },
                       [=] { return menu->enchanting; }, menu->enchantingBlocker};
       }},
      {"MythCardMenu",
       [&] {
         const Ref<CardInfo> myth = CardInfo::CreateMockCardInfo(7000, kAurel, 10, 0, false);
         myth->objectId = "aurel";
         user->allCards.Add(myth);
         const auto menu =
             Open<MythCardMenu>("MythCardMenu", [&](Handle<MythCardMenu> m) { m->Open(user, myth, anchor); });
         menu->ShowEnchantMenu();
         return Opened{menu,
                       [=] { return menu->StartRoutine(menu->OnUpgradeComplete(Raised(myth, false), "Enchant")); },
                       [=] { return menu->enchanting; }, menu->enchantingBlocker};
       }},
      {"CardBTMenu",
       [&] {
         const Ref<CardInfo> hero = user->allCards[0];
         hero->BTLevel = 5;
         const auto bt = Open<CardBTMenu>("CardBTMenu", [&](Handle<CardBTMenu> s) { s->Open(user, hero, 0, {}); });
         bt->ShowEnchantMenu();
         return Opened{bt, [=] { return bt->StartRoutine(bt->OnUpgradeComplete(Raised(hero, true), "Enchant")); },
                       [=] { return bt->enchanting; }, bt->enchantingBlocker};
       }},
  };
  for (const auto& [name, open] : screens) {
    SCOPED_TRACE(name);
    const Opened opened = open();
    ASSERT_TRUE(opened.screen);
    Settle();
    const RoutineHandle presentation = opened.present();
    engine->StepFor(0.5f);
    ASSERT_TRUE(presentation.IsRunning()) << "the levels are still counting up";
    ASSERT_TRUE(opened.enchanting() && opened.cover->IsActive());

    presentation.Stop();  // as the engine stops it when the screen leaves the scene
    engine->StepFor(0.1f);
    EXPECT_FALSE(opened.enchanting());
    EXPECT_FALSE(opened.cover->IsActive());
    EXPECT_TRUE(opened.screen->CanClose()) << "the way back is open again";
    const List<std::string> fastForward =
        hub->heard.Where([&](const std::string& line) { return line.starts_with("FFMode " + name + " "); });
    ASSERT_FALSE(fastForward.Empty());
    EXPECT_EQ(fastForward.Last(), "FFMode " + name + " " + Value(false).ToString());

    opened.screen->Close();
    Settle();
  }
  // A pop-up still open when its screen goes says so in the log.
  EXPECT_THAT(TakeErrors(), testing::Each(testing::StartsWith("PopupContorller를 닫을 떄 Close 함수를 사용하시오\n")));
}

// Holds nest in any order: the state ends with the last of them, the fast-forward with the last that asked for it, and
// each starts once.
TEST(EnchantHoldsTest, TheStateAndTheFastForwardEndWithTheirLastHolder) {
  EnchantHolds holds;
  EXPECT_TRUE(holds.Take(true));
  EXPECT_FALSE(holds.Take(false));
  EXPECT_FALSE(holds.Take(true)) << "already fast";
  EnchantHolds::Ended ended = holds.Give(true);
  EXPECT_FALSE(ended.state || ended.fastForward);
  ended = holds.Give(true);
  EXPECT_FALSE(ended.state) << "the slow hold still holds the screen";
  EXPECT_TRUE(ended.fastForward);
  EXPECT_TRUE(holds.Last());
  ended = holds.Give(false);
  EXPECT_TRUE(ended.state);
  EXPECT_FALSE(ended.fastForward);
  EXPECT_TRUE(holds.Take(true)) << "a new hold starts afresh";
}

// Leaving the page of transcendence candidates while their roll waits to start cuts the roll, and starts none anew:
// the screen is free at once. Before, the page's last refresh on leaving started the roll again behind the card's
// details: the screen stayed enchanting under a lowered cover, and the way back was refused until that roll ended.
TEST_F(CardMenuTest, LeavingTheCandidatesPageDuringTheirRollLeavesTheScreenFree) {
  const int topGrade = FindByID(MasterTable::Instance().MasterCard, kDameCinder)->LvLimit.Count();
  const int skill = AddCardSkill("None");
  const Ref<CardInfo> card = Owned(900, kDameCinder, 80, topGrade);
  card->IsTr = true;
  card->TrGrade = 1;
  card->TrSkillCandidates = {GrantingTrSkill(skill), GrantingTrSkill(skill), GrantingTrSkill(skill)};
  card->UpdateBasicInfo();
  user->allCards.Add(card);
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, card, anchor, 0); });
  ASSERT_TRUE(menu);
  Settle();
  for (int i = 0; i < 6; ++i) menu->transcendenceMenu->skillPool.Add(GrantingTrSkill(skill));
  menu->ShowTranscendenceMenu(false);
  engine->StepFor(0.1f);
  ASSERT_TRUE(menu->enchanting && menu->enchantingBlocker->IsActive()) << "the roll waits under the cover";

  menu->ShowCardDetail();
  EXPECT_FALSE(menu->enchanting);
  EXPECT_FALSE(menu->enchantingBlocker->IsActive());
  EXPECT_TRUE(menu->CanClose());
  engine->StepFor(3.f);
  EXPECT_FALSE(menu->enchanting);
}

// A ticket's presentation counts the card's levels up one by one on the information panel, under the cover. An update
// of the card that reaches the panel meanwhile, as another copy of the card or as the same one shown again, sets the
// bar to that card's experience. Before, the count then waited for good for a fill that never came: the cover stayed
// up over the menu and the way back was refused.
TEST_F(CardMenuTest, TheCardUpdatedDuringATicketsCountStillLetsThePresentationEnd) {
  const struct {
    std::string name;
    std::function<void(const Handle<CardMenu>&)> update;
  } updates[] = {
      {"the transcended card from another screen",
       [&](const Handle<CardMenu>& menu) {
         menu->OnMessage(nullptr, EPopupMsg::CardInfoUpdated, {user->GetCardInfo(901)});
       }},
      {"the card in the middle shown again",
       [](const Handle<CardMenu>& menu) { menu->OnMessage(nullptr, EPopupMsg::CardListUpdated, {}); }},
  };
  user->TRTicket = 10;
  for (const auto& [name, update] : updates) {
    SCOPED_TRACE(name);
    user->allCards.RemoveAll([](const Ref<CardInfo>& card) { return card->ID == 901; });
    const Ref<CardInfo> hero = Owned(901, kDameCinder, 1, 0);  // a long count, from level 1 to the top
    user->allCards.Add(hero);
    const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, hero, anchor, 0); });
    ASSERT_TRUE(menu);
    menu->UseTRTicket();
    Settle();
    driver->Tap("useTicket");
    ASSERT_FALSE(offline->calls.Empty());
    const Ref<CardInfo> transcended = Owned(901, kDameCinder, 99, 5);
    transcended->IsTr = true;
    transcended->TrGrade = 0;
    transcended->TrLevel = 1;
    offline->calls.Last().finish({.reply = {{"ErrNo", "0"}, {"UserCardInfo", ParseJson(ToJson(Value(transcended)))}}});
    engine->StepFor(3.f);  // the first level rolls from where the card stood
    ASSERT_TRUE(menu->enchanting && menu->enchantingBlocker->IsActive()) << "the levels are still counting up";
    ASSERT_GT(menu->infoBox->ci->level(), 1);

    update(menu);
    engine->StepFor(60.f);  // the rest of a long count: each level holds half a second
    driver->WaitUntil([&] { return !menu->enchanting; }, "the presentation to end");
    EXPECT_FALSE(menu->enchantingBlocker->IsActive());
    EXPECT_TRUE(menu->CanClose());
    EXPECT_TRUE(menu->infoBox->ci->IsTr) << "the panel ends on the transcended card";
    menu->Close();
    Settle();
  }
}

namespace {

// The hero as a transcendence ticket leaves it, at the top of its grades, as the server answers.
Ref<CardInfo> Transcended(int id) {
  const Ref<CardInfo> card = Owned(id, kDameCinder, 99, 5);
  card->IsTr = true;
  card->TrGrade = 0;
  card->TrLevel = 1;
  return card;
}

// The levels that the panel's label showed, each with how long, in game time, it stayed.
struct Shown {
  std::string text;
  double seconds = 0;
};

}  // namespace

// The count of a ticket's levels quickens as it goes: each level's bar rolls faster than the one before, and each
// level holds half a second once its bar is full, so even a count of 98 reads level by level. The bar has no set
// duration of its own, which would set its speed again whenever it was aimed, and the count would never quicken.
TEST_F(CardMenuTest, ATicketsCountQuickensAndShowsEachLevelInTurn) {
  constexpr double kHold = 0.5;  // seconds of game time a full bar waits before the next level
  for (const int from : {1, 97}) {
    SCOPED_TRACE(from);
    user->allCards.RemoveAll([](const Ref<CardInfo>& card) { return card->ID == 902; });
    const Ref<CardInfo> hero = Owned(902, kDameCinder, from, from == 1 ? 0 : 5);
    user->allCards.Add(hero);
    const auto menu = ConfirmTicket(hero);
    ASSERT_TRUE(menu);
    ASSERT_FALSE(offline->calls.Empty());
    const Ref<CardInfo> transcended = Transcended(902);
    offline->calls.Last().finish({.reply = {{"ErrNo", "0"}, {"UserCardInfo", ParseJson(ToJson(Value(transcended)))}}});

    const double start = FrameClock::Now();
    List<Shown> shown;
    const auto label = [&] { return menu->infoBox->level->GetText(); };
    while (menu->infoBox->ci->level() < 99 && FrameClock::Now() - start < 180) {
      if (shown.Empty() || shown.Last().text != label()) shown.Add({label()});
      engine->StepFrames(1);
      shown.Last().seconds += FrameClock::Delta();
    }
    ASSERT_EQ(shown.Count(), 99 - from) << "each level on its own, the top one still to come";
    for (int i = 1; i < shown.Count(); ++i) EXPECT_GE(shown[i].seconds, kHold) << shown[i].text;
    if (shown.Count() > 3) {
      EXPECT_LT(shown.Last().seconds, shown[1].seconds) << "a later level rolls faster than an early one";
    }

    driver->WaitUntil([&] { return !menu->enchanting; }, "the presentation to end");
    EXPECT_FALSE(menu->enchantingBlocker->IsActive());
    EXPECT_TRUE(menu->CanClose());
    const Ref<CardInfo> ends = menu->infoBox->ci;
    EXPECT_TRUE(ends->IsTr);
    EXPECT_EQ(ends->level(), transcended->level());
    const Handle<Gauge> bar = menu->infoBox->expBar;
    EXPECT_EQ(bar->getTargetValue(), transcended->currentExp());
    EXPECT_EQ(bar->mMax, std::max(transcended->GetReqExp(transcended->level()), 1));
    EXPECT_DOUBLE_EQ(bar->mValue, bar->getTargetValue() / bar->mMax) << "the bar has come to rest";
    menu->Close();
    Settle();
  }
}

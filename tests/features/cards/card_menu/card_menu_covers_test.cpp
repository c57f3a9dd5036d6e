// The card menus' covers against the player's taps while a presentation plays, and the ticket presentations' ends:
// the result's OK, a reward pop-up over the menu, and an answer that comes once the menu has been closed.

#include "base/json.h"
#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "data/player/player_fixture.h"
#include "features/cards/card_menu/card_menu_fixture.h"
#include "features/cards/card_menu/card_panels.h"
#include "features/cards/myth/myth_card_menu.h"
#include "ui/screen_fixture.h"

namespace {

constexpr int kAurel = 54;  // a myth hero

// The server's answer to an enchant (six levels) or an evolve (a grade) of the card.
Dict Upgraded(const Ref<CardInfo>& card, const std::string& type) {
  const Ref<CardInfo> upgraded = Util::DeepCopy(card);
  if (type == "Evolve") {
    upgraded->Grade = card->Grade + 1;
  } else {
    upgraded->Level = card->Level + 6;
  }
  return {{"ErrNo", "0"}, {"UserCardInfo", ParseJson(ToJson(Value(upgraded)))}};
}

// A growth screen over a card of the player's, its presentation of an answer, and what the player taps next.
struct Growing {
  Handle<CardMenuBase> screen;
  std::function<RoutineHandle()> present;
  std::string nextTap;  // a button of the card's details
};

Ref<CardInfo> TranscendedAtOnce(int id) {
  const Ref<CardInfo> card = Owned(id, kDameCinder, 99, 5);
  card->IsTr = true;
  card->TrGrade = 0;
  card->TrLevel = 1;
  return card;
}

}  // namespace

// The result of an enchant or an evolve shows while the presentation still plays on, and its OK goes back to the
// card's details at once. The cover stays over them until the presentation has ended. Before, the details came back
// uncovered while the menu still enchanted: the player could open the enchant page again, whose chosen items the
// ending presentation then cleared, and the way back was refused with nothing in sight to wait for.
TEST_F(CardMenuTest, TheResultsOkBeforeThePresentationEndsLeavesTheCoverUpUntilItDoes) {
  const auto onCard = [&](const std::string& type) {
    return [this, type] {
      const Ref<CardInfo> hero = user->allCards[0];
      const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, hero, anchor, 0); });
      type == "Evolve" ? menu->ShowEvolveMenu() : menu->ShowEnchantMenu();
      menu->cardBeforeUpgrade = Util::DeepCopy(hero);
      return Growing{menu, [=] { return menu->StartRoutine(menu->OnUpgradeComplete(Upgraded(hero, type), type)); },
                     "enchant"};
    };
  };
  // The myth heroes' enchant page stays open under its result: only their evolve goes back to the details.
  const auto onMyth = [this] {
    const Ref<CardInfo> myth = CardInfo::CreateMockCardInfo(7000, kAurel, 10, 0, false);
    myth->objectId = "aurel";
    user->allCards.Add(myth);
    const auto menu = Open<MythCardMenu>("MythCardMenu", [&](Handle<MythCardMenu> m) { m->Open(user, myth, anchor); });
    menu->ShowEvolveMenu();
    menu->cardBeforeUpgrade = Util::DeepCopy(myth);
    return Growing{menu,
                   [=] { return menu->StartRoutine(menu->OnUpgradeComplete(Upgraded(myth, "Evolve"), "Evolve")); },
                   "mythEnchant"};
  };
  const struct {
    std::string name;
    std::function<Growing()> open;
  } cases[] = {
      {"an enchant", onCard("Enchant")},
      {"an evolve", onCard("Evolve")},
      {"a myth hero's evolve", onMyth},
  };
  for (const auto& [name, open] : cases) {
    SCOPED_TRACE(name);
    const Growing growing = open();
    ASSERT_TRUE(growing.screen);
    Settle();
    const RoutineHandle presentation = growing.present();
    driver->WaitUntil([&] { return growing.screen->upgradeResult->GetNode()->IsActive(); }, "the result");
    driver->Tap("resultOk");
    ASSERT_TRUE(presentation.IsRunning()) << "the presentation plays on after the result";
    ASSERT_TRUE(growing.screen->enchanting);
    EXPECT_TRUE(growing.screen->enchantingBlocker->IsActive());
    EXPECT_THROW(driver->Tap(growing.nextTap), DriveError) << "covered while the menu enchants";

    driver->WaitUntil([&] { return !presentation.IsRunning(); }, "the presentation to end");
    EXPECT_FALSE(growing.screen->enchanting);
    EXPECT_FALSE(growing.screen->enchantingBlocker->IsActive());
    EXPECT_TRUE(growing.screen->CanClose());
    EXPECT_NO_THROW(driver->Tap(growing.nextTap));
    growing.screen->Close();
    Settle();
  }
  // A pop-up still open when its screen goes says so in the log.
  EXPECT_THAT(TakeErrors(), testing::Each(testing::StartsWith("PopupContorller를 닫을 떄 Close 함수를 사용하시오\n")));
}

// A ticket's rewards come in a pop-up over the menu, at the end of its presentation. The pop-up takes the player's
// taps and closes, and the menu is free after it, its cover down, for both tickets.
TEST_F(CardMenuTest, ATicketsRewardPopUpClosesAndTheMenuIsFreeAfter) {
  const Value rewards = List<Value>{ParseJson(R"({"Gold": 100})")};
  const struct {
    std::string name;
    std::function<Handle<CardMenu>(const Ref<CardInfo>&)> confirm;
    std::function<Ref<CardInfo>()> after;
  } tickets[] = {
      {"the transcendence ticket", [&](const Ref<CardInfo>& hero) { return ConfirmTicket(hero); },
       [] { return TranscendedAtOnce(903); }},
      {"the grade-up ticket",
       [&](const Ref<CardInfo>& hero) {
         user->TREvolveTicket = 3;
         const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, hero, anchor, 0); });
         menu->UseTREvolveTicket();
         Settle();
         driver->Tap("useTicket");
         return menu;
       },
       [] {
         const Ref<CardInfo> card = TranscendedAtOnce(903);
         card->TrGrade = 1;
         return card;
       }},
  };
  for (const auto& [name, confirm, after] : tickets) {
    SCOPED_TRACE(name);
    user->allCards.RemoveAll([](const Ref<CardInfo>& card) { return card->ID == 903; });
    const Ref<CardInfo> hero = name == "the grade-up ticket" ? TranscendedAtOnce(903) : Owned(903, kDameCinder, 97, 5);
    user->allCards.Add(hero);
    const auto menu = confirm(hero);
    ASSERT_TRUE(menu);
    ASSERT_FALSE(offline->calls.Empty());
    offline->calls.Last().finish(
        {.reply = {{"ErrNo", "0"}, {"UserCardInfo", ParseJson(ToJson(Value(after())))}, {"Rewards", rewards}}});
    driver->WaitFor("RewardPopup/button");
    driver->Tap("RewardPopup/button");
    driver->WaitUntil([&] { return !menu->enchanting && !driver->IsVisible("RewardPopup/button"); },
                      "the pop-up to close and the presentation to end");
    EXPECT_FALSE(menu->enchantingBlocker->IsActive());
    EXPECT_TRUE(menu->CanClose());
    menu->Close();
    Settle();
  }
}

// The wait box keeps the player on the menu while a ticket's call is on its way, but the menu may still be closed
// from elsewhere meanwhile: the answer then comes while its rows fly back, or once it has gone. It is taken into the
// player's cards all the same, the wait box closes, and nothing plays on the menu that is leaving. Before, an answer
// after the menu had gone was dropped, the card left as it was and the wait box up for good, and one during the
// flight started the presentation and the fast-forward there.
TEST_F(CardMenuTest, ATicketsAnswerAfterTheMenuClosedIsTakenWithoutAPresentation) {
  const struct {
    std::string name;
    float closedFor;  // seconds between the menu's close and the answer
  } answers[] = {{"while the rows fly back", 0.f}, {"once the menu has gone", 2.f}};
  for (const auto& [name, closedFor] : answers) {
    SCOPED_TRACE(name);
    user->allCards.RemoveAll([](const Ref<CardInfo>& card) { return card->ID == 904; });
    user->allCards.Add(Owned(904, kDameCinder, 97, 5));
    const auto menu = ConfirmTicket(user->GetCardInfo(904));
    ASSERT_TRUE(menu);
    ASSERT_FALSE(offline->calls.Empty());
    menu->Close();
    engine->StepFrames(1);
    engine->StepFor(closedFor);
    hub->heard.Clear();
    offline->calls.Last().finish(
        {.reply = {{"ErrNo", "0"}, {"UserCardInfo", ParseJson(ToJson(Value(TranscendedAtOnce(904))))}}});
    engine->StepFor(4.f);
    EXPECT_TRUE(user->GetCardInfo(904)->IsTr) << "the answer is taken all the same";
    EXPECT_FALSE(menu) << "the menu has gone";
    const List<std::string> fastForward = hub->heard.Where(
        [](const std::string& line) { return line.starts_with("FFMode") && !line.ends_with(Value(false).ToString()); });
    EXPECT_TRUE(fastForward.Empty()) << fastForward.First();
    EXPECT_FALSE(hub->packetWaitBox->GetNode()->IsActive()) << "the wait box closes";
  }
}

// The card menus' covers against the player's taps while a presentation plays.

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
}

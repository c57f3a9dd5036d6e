#include "features/cards/decks/deck_screens.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_seed.h"
#include "data/player/battle_setting.h"
#include "data/player/battle_setting_packet.h"
#include "data/player/player_fixture.h"
#include "data/player/user_info.h"
#include "platform/widgets/controls.h"
#include "ui/game_data_fixture.h"
#include "ui/screen_fixture.h"

namespace {

using DeckScreens = ScreenTest;

TEST_F(DeckScreens, TheNameWindowSendsOnlyANewNameWithoutTheCodesOwnMarks) {
  user->BattleSetting[0]->CardDeckName = "Meadow";
  const auto window = Open<DeckNameWindow>("DeckNameWindow", [&](auto opened) { opened->Apply(user, 0); });
  struct Case {
    std::string typed;
    bool enabled, sent;
  };
  for (const Case& test : {Case{"  Meadow ", false, false}, Case{"Me#dow", true, false},
                           Case{"[ff0000]Meadow", true, false}, Case{"", true, true}}) {
    offline->calls.Clear();
    window->inputBox->SetText(test.typed);
    window->OnChange();
    EXPECT_EQ(window->okBtn->IsInteractable(), test.enabled) << test.typed;
    window->OnSummit();
    EXPECT_EQ(offline->calls.Count(), test.sent ? 1 : 0) << test.typed;
  }
  EXPECT_EQ(offline->calls[0].parameters["CardDeckName"], Value(""));
  EXPECT_EQ(hub->toasts.Count(), 2);
}

TEST_F(DeckScreens, AnotherPlayersDeckIsCopiedForAPaste) {
  const auto seed = New<BattleSeed>();
  seed->battleInfo = New<BattleSnapShot>();
  seed->userInfo = MakeNewPlayer("bob");
  seed->userInfo->Nickname = "Bob";
  seed->battleSetting = seed->userInfo->BattleSetting[0];
  const auto popup = Open<UserBattleSettingPopup>("UserBattleSettingPopup", [&](auto opened) { opened->Apply(seed); });
  Shot("other-deck");
  driver->Tap("copyDeck");
  const std::string heard =
      hub->heard.Find([](const std::string& line) { return line.starts_with("CopyBattleSettingOther"); });
  EXPECT_FALSE(heard.empty());
  EXPECT_EQ(hub->toasts.Count(), 1);
}

}  // namespace

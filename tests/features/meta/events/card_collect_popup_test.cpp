/*
 * Runs the card-collect popup against a roll-call event made up by the test and checks its
 * background, its hiding under the shop and the look of its reward rows. An event reaches the
 * popup through services.running, which has to be set before Open, because the popup's Apply runs
 * while it opens. The looping tests close the popup and settle before the next pass, so each pass
 * reads a freshly opened screen.
 */
#include "features/meta/events/card_collect_popup.h"
#include "core/server_clock.h"
#include "data/master/enchant_event.h"
#include "platform/render/texture.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/popup_controller.h"
#include "ui/screen_fixture.h"

namespace {

// A roll-call of two heroes that names its own background.
Ref<EnchantEvent> RollCall(const std::string& background) {
  const auto event = New<EnchantEvent>();
  event->ID = 900;
  event->Action = "CardCollectEvent";
  event->DayOfWeek = -1;
  // The dates lie one day either side of the server's present time, so the event is running
  // whenever the test is run.
  event->BeginDate = ServerDateTime::FromServerTime(Util::GetServerTime().AddDays(-1));
  event->EndDate = ServerDateTime::FromServerTime(Util::GetServerTime().AddDays(1));
  event->Param = Dict{
      {"CardIDs", List<Value>{0, 9}},
      {"Background", background},
      {"Rewards", List<Value>{Dict{{"CardCnt", 1}, {"Reward", Dict{{"RewardType", "Gold"}, {"RewardValue", 100}}}}}}};
  return event;
}

}  // namespace

// The background is the event's own where it can be had: a picture that does not exist leaves the scene's.
TEST_F(ScreenTest, ACardCollectBackgroundReplacesTheScenesOnlyWithAPictureThatExists) {
  // The flag says whether the scene's own picture, Map/snow, must still be showing: true for the
  // name that has no picture, false for Map/meadow.
  for (const auto& [name, kept] : {std::pair{"NoSuchPicture", true}, std::pair{"Map/meadow", false}}) {
    services.running = {RollCall(name)};
    const Handle<CardCollectEventPopup> popup =
        Open<CardCollectEventPopup>("CardCollectEventPopup", [&](auto screen) { screen->Apply(user); });
    const Ref<Texture> shown = popup->backgroundTexture->GetTexture();
    ASSERT_TRUE(shown) << name;
    EXPECT_EQ(shown == Texture::Load("Map/snow"), kept) << name;
    popup->Close();
    Settle();
  }
}

// The shop covers the roll-call while it is open; another screen does not.
TEST_F(ScreenTest, ACardCollectScreenWaitsHiddenWhileTheShopIsOpen) {
  services.running = {RollCall("Map/meadow")};
  const Handle<CardCollectEventPopup> popup =
      Open<CardCollectEventPopup>("CardCollectEventPopup", [&](auto screen) { screen->Apply(user); });
  // Both screens are the same inactive component and differ only in name, so the name alone can
  // tell the popup which one covers it.
  const auto other = Show<PopupController>(R"(<Widget name="RuneMenu" component="PopupController" active="false"/>)");
  const auto shop = Show<PopupController>(R"(<Widget name="ShopMenu" component="PopupController" active="false"/>)");
  popup->OnMessage(other.Lock(), EPopupMsg::Opened, {});
  EXPECT_TRUE(popup->IsActive());
  popup->OnMessage(shop.Lock(), EPopupMsg::Opened, {});
  EXPECT_FALSE(popup->IsActive());
  // The other screen closes while the shop is still open; if any Closed message brought the popup
  // back, it would show here too early.
  popup->OnMessage(other.Lock(), EPopupMsg::Closed, {});
  EXPECT_FALSE(popup->IsActive());
  popup->OnMessage(shop.Lock(), EPopupMsg::Closed, {});
  EXPECT_TRUE(popup->IsActive());
}

// The event restyles every step's take button, its base and its spike, and turns the spike as it names; a turn it does
// not name leaves the spike as it stands.
TEST_F(ScreenTest, ACardCollectEventDressesEveryStepsTakeButtonInItsOwnSprites) {
  const Ref<EnchantEvent> event = RollCall("Map/meadow");
  // Two steps replace the single one from RollCall, so a popup that dressed only its first row
  // would fail.
  event->Param.Set("Rewards", List<Value>{Dict{{"CardCnt", 1}, {"Reward", Dict{{"RewardType", "Gold"}}}},
                                          Dict{{"CardCnt", 2}, {"Reward", Dict{{"RewardType", "Gold"}}}}});
  event->Param.Set("RewardBtn", "button_confirm");
  event->Param.Set("RewardBtnSpike", "talk_arrow");
  const auto sprites = [](const Handle<UIListItemCardCollectEventReward>& row) {
    const Handle<Node> button = row->takeBtn->GetNode();
    return std::pair{button->FindDeep("rewardBtn")->Get<Sprite>(), button->FindDeep("rewardBtnSpike")->Get<Sprite>()};
  };
  // "Upside" is the turn that the event does not properly name: the spike must keep Flip::Nothing,
  // while "Vertically" must turn it.
  for (const auto& [flip, turned] : {std::pair{"Vertically", Flip::Vertically}, std::pair{"Upside", Flip::Nothing}}) {
    event->Param.Set("RewardBtnSpikeFlip", flip);
    services.running = {event};
    const Handle<CardCollectEventPopup> popup =
        Open<CardCollectEventPopup>("CardCollectEventPopup", [&](auto screen) { screen->Apply(user); });
    const auto rows = popup->rewardList->GetAllItems<UIListItemCardCollectEventReward>();
    ASSERT_EQ(rows.Count(), 2);
    for (const auto& row : rows) {
      const auto [base, spike] = sprites(row);
      ASSERT_TRUE(base && spike);
      EXPECT_EQ(base->SpriteName(), "button_confirm");
      EXPECT_EQ(spike->SpriteName(), "talk_arrow");
      EXPECT_EQ(spike->flip, turned) << flip;
    }
    // The picture is taken on the second pass only, before the popup closes.
    if (turned == Flip::Nothing) Shot("card-collect-dressed");
    popup->Close();
    Settle();
  }
}

#pragma once

#include "data/player/player_fixture.h"
#include "ui/screen_fixture.h"

// What the offers to tell friends share: a telling that the server refuses leaves the offer open with the reason in
// words; a told one thanks and closes, and the opener hears.
class BragTest : public ScreenTest {
 protected:
  template <class Offer>
  void ExpectRefusedThenTold(const Handle<Offer>& offer, const std::string& function, const CloudResult& refusal,
                             const bool& closed) {
    driver->Tap("brag");
    ASSERT_EQ(offline->calls.Count(), 1);
    EXPECT_EQ(offline->calls.Last().function, function);
    offline->calls.Last().finish(refusal);
    Settle();
    EXPECT_TRUE(offer);
    EXPECT_FALSE(closed);
    ASSERT_FALSE(hub->toasts.Empty());
    EXPECT_EQ(hub->toasts.Last(), "Choose your captain's name before telling your friends.");
    driver->Tap("brag");
    offline->calls.Last().finish({.reply = Dict{{"ErrNo", "0"}}});
    Settle();
    EXPECT_EQ(hub->toasts.Last(), "Your friends have been told.");
    EXPECT_TRUE(closed);
    EXPECT_FALSE(Scenes::Find<Offer>());
  }
};

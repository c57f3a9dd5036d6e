/*
 * Applies lists of blocked contents through the hub's hosts and checks that the haptics setting
 * and the content blocker follow.
 */
#include "app/hub/hub_hosts.h"
#include "core/services/services_fixture.h"
#include "core/services/sound_manager.h"
#include "platform/device/haptics.h"
#include "ui/framework/parts/content_blocker.h"

class HubHostsTest : public ServicesTest {
 protected:
  struct Motor : HapticMotor {
    void Play(HapticPreset) override {}
    void Vibrate(const List<int64_t>&, const List<int>&) override {}
  };

  // The blocker is reached through static calls, so an empty list at the end keeps these tags from
  // later tests.
  ~HubHostsTest() override { ContentBlocker::Apply({}); }
};

// The server's list of blocked contents turns the haptics off when it names them, or blocks everything.
TEST_F(HubHostsTest, BlockedContentsStopTheHapticsWhenTheyNameThemOrEverything) {
  const struct {
    List<std::string> tags;
    bool hapticsLeftOn;
  } cases[] = {
      {{"Guild"}, true},
      {{"Guild", "Haptic"}, false},
      {{"AllContents"}, false},
  };
  for (const auto& given : cases) {
    Restart();
    Haptics::Get().motor = std::make_unique<Motor>();
    Load<SoundManager>("<SoundManager/>");
    // Switched on first, so that finding it off afterwards can only come from the blocked list.
    SoundManager::SetUseHaptic(true);
    Engine::Current().Use<HubHosts>();

    ServerClientHost::Get().ApplyBlockedContents(given.tags);
    EXPECT_EQ(SoundManager::UseHaptic(), given.hapticsLeftOn) << Text::Join(given.tags, ",");
    EXPECT_TRUE(ContentBlocker::CheckBlocking(given.tags.Last()));
  }
}

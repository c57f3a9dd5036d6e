#include "features/guild/guild_profiles.h"

#include "data/player/guild_info.h"
#include "data/player/user_base.h"
#include "data/player/user_info.h"
#include "platform/scene/clock.h"
#include "ui/framework/screen.h"

namespace GuildProfiles {

void Show(const Ref<UserInfo>& player, const std::string& playerId, bool loadedOnly,
          const UserProfilePopup::Cache& cache, const PopupListener& listener,
          std::function<void(EPopupMsg, List<Value>)> send, std::function<void()> shown) {
  const Ref<GuildInfo> guild = player->GuildInfo;
  const Ref<GuildUser> member = guild ? guild->GetGuildUser(playerId) : nullptr;
  Ref<UserBase> profile;
  if (playerId == player->objectId) {
    profile = player;
  } else if (member && member->Owner && (!loadedOnly || member->Owner->StarCount > 0)) {
    profile = member->Owner;
  }
  if (profile) {
    ClientUtil::LoadScene<UserProfilePopup>(
        "UserProfilePopup", [player, profile, guild](auto popup) { popup->OnInit(player, profile, guild); }, listener);
    if (shown) shown();
    return;
  }
  // A fresh cached profile is at hand too: the menu goes as its pop-up is asked for, not once it has loaded.
  const Ref<UserProfileCache>* held = cache->Find(playerId);
  const bool atHand = held && !(*held)->IsExpired(FrameClock::RealNow());
  // A refusal is told with the server's message as it comes, not looked up among the texts.
  UserProfilePopup::Show(
      player, playerId, cache, listener, std::move(send),
      [member, shown, atHand](const Handle<UserProfilePopup>& popup) {
        if (member) member->Owner = popup->info;  // the guild record holds it from now on
        if (shown && !atHand) shown();
      },
      false, true);
  if (shown && atHand) shown();
}

}  // namespace GuildProfiles

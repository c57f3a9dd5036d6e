#include "features/guild/guild_profiles.h"

#include "data/player/guild_info.h"
#include "data/player/user_base.h"
#include "data/player/user_info.h"
#include "ui/framework/screen.h"

namespace GuildProfiles {

void Show(const Ref<UserInfo>& player, const std::string& playerId, bool loadedOnly,
          const UserProfilePopup::Cache& cache, const PopupListener& listener,
          std::function<void(EPopupMsg, List<Value>)> send) {
  const Ref<GuildInfo> guild = player->GuildInfo;
  Ref<UserBase> shown;
  if (playerId == player->objectId) {
    shown = player;
  } else if (const Ref<GuildUser> member = guild ? guild->GetGuildUser(playerId) : nullptr;
             member && member->Owner && (!loadedOnly || member->Owner->StarCount > 0)) {
    shown = member->Owner;
  }
  if (!shown) return UserProfilePopup::Show(player, playerId, cache, listener, std::move(send));
  ClientUtil::LoadScene<UserProfilePopup>(
      "UserProfilePopup", [player, shown, guild](auto popup) { popup->OnInit(player, shown, guild); }, listener);
}

}  // namespace GuildProfiles

#pragma once

#include "features/meta/social/profile/user_profile_popup.h"

// Opens the profile of whoever wrote a line of the guild's log: the player's own and a member's with the guild, anyone
// else's from the cache while fresh or else from the server, without it.
namespace GuildProfiles {

// `loadedOnly`: a member whose profile the guild record has not brought yet (no stars) is fetched like a stranger.
void Show(const Ref<UserInfo>& player, const std::string& playerId, bool loadedOnly,
          const UserProfilePopup::Cache& cache, const PopupListener& listener,
          std::function<void(EPopupMsg, List<Value>)> send);

}  // namespace GuildProfiles

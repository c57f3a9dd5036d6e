#pragma once

#include "features/meta/social/profile/user_profile_popup.h"

// Opens the profile of whoever wrote a line of the guild's log: the player's own and a member's with the guild, anyone
// else's from the cache while fresh or else from the server, without it.
namespace GuildProfiles {

// `loadedOnly`: a member whose profile the guild record has not brought yet (no stars) is fetched like a stranger, and
// the fetched profile becomes that member's. `shown` runs once a profile is on its way to the screen: at once for a
// profile at hand, else once it has come; never when the server refused it.
void Show(const Ref<UserInfo>& player, const std::string& playerId, bool loadedOnly,
          const UserProfilePopup::Cache& cache, const PopupListener& listener,
          std::function<void(EPopupMsg, List<Value>)> send, std::function<void()> shown);

}  // namespace GuildProfiles

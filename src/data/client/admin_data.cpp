/*
 * Decides whether a notice or an operators' event is on, from its switch and its dates by the
 * server's clock.
 */
#include "data/client/admin_data.h"

#include "core/server_clock.h"
#include "data/player/user_info.h"

std::optional<std::string> NoticeInGame::Localize() const {
  // There is no fall back to another language.
  const Value* text = Notice.Find(Localization::Language());
  return text ? std::optional(text->ToString()) : std::nullopt;
}

bool NoticeInGame::Activatable(const std::string& kind, const Ref<UserInfo>& user) const {
  const DateTime now = Util::GetServerTime();
  // The start counts and the end does not, so of two notices that meet at one instant only the
  // later is on.
  return Activated && StartDate.ToServerTime() <= now && now < EndDate.ToServerTime() &&
         Text::EqualsIgnoreCase(NoticeType, kind) && user->Level >= ReqMinLevel &&
         (ReqMaxLevel < 0 || user->Level <= ReqMaxLevel);
}

bool AdminEvent::Activatable() const {
  const DateTime now = Util::GetServerTime();
  return Activated && StartDate.ToServerTime() < now && now < EndDate.ToServerTime();
}

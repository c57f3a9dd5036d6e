/*
 * Answers questions about a public profile from its stored fields, without changing them.
 * Membership queries rest on GetMembershipDate and title queries on UsableTitle, so a new
 * membership or title rule belongs there. Answers that depend on time read the clock at each call
 * and can differ from one call to the next.
 */
#include "data/player/player_support.h"

namespace {

// Gives null for a missing, disabled or expired title, so callers need a single test.
Ref<MasterUserTitle> UsableTitle(const Ref<TemporaryUserTitle>& title) {
  return title && title->IsUsable() ? title->GetMasterUserTitle() : nullptr;
}

}  // namespace

// Both records exist from the start, whereas CurrentTitle stays null until it is set.
UserBase::UserBase() : RepresentCard(New<CardInfo>()), LastPvPSeasonRecord(New<PvPRankRecord>()) {}

// Cuts at the last "#", so "A#B#7" gives "A#B"; without one, rfind returns npos and the whole name
// is kept.
std::string UserBase::GetNickname(const std::string& nick) { return nick.substr(0, nick.rfind('#')); }

// Starts where the nickname ends, so the tag keeps its "#": "Ann#12" gives "#12", and a name
// without a tag gives an empty text.
std::string UserBase::GetTag(const std::string& nick) { return nick.substr(GetNickname(nick).size()); }

std::string UserBase::GetFullname(const std::string& nick, const std::string& tagColor) {
  const std::string tag = GetTag(nick);
  if (tag.empty() || IsNullOrEmptyOrNone(tagColor)) return nick;
  // "Ann#12" with the colour "ff0000" becomes "Ann[ff0000]#12[-]".
  return GetNickname(nick) + "[" + tagColor + "]" + tag + "[-]";
}

std::string UserBase::GetNickname() const { return GetNickname(Nickname); }

std::string UserBase::GetTag() const { return GetTag(Nickname); }

std::string UserBase::GetFullname(const std::string& tagColor) const { return GetFullname(Nickname, tagColor); }

int UserBase::GetTotalMasteryStat() const { return std::min(MasterTable::Const()->MaxMasteryPoint, Level - 1); }

// Half the level, rounded down: level 7 gives 3, and from level 40 on it stays at 20.
int UserBase::GetTotalBaseMasteryStat() const { return std::min(20, Level / 2); }

DateTime UserBase::GetMembershipDate(MembershipType type) const {
  switch (type) {
    case MembershipType::LoginMembership: return ChainLoginBoostDate;
    case MembershipType::DiaMembership: return DiamondMemberDate;
    case MembershipType::GoldMembership: return GoldMemberDate;
    case MembershipType::StaminaMembership: return StaminaMemberDate;
    case MembershipType::SummonMembership: return SummonMemberDate;
  }
  // A value outside the enum gets a date long past, so it counts as an ended membership.
  return DateTime(2000, 1, 1);
}

bool UserBase::IsActiveMembership(MembershipType type) const { return GetServerTime() < GetMembershipDate(type); }

int UserBase::GetMembershipCount() const { return GetMembershipCount(GetServerTime()); }

int UserBase::GetMembershipCount(DateTime now) const {
  // Every type is held against the same moment, so the count cannot mix two readings of the clock.
  return EnumValues<MembershipType>().Count([&](MembershipType type) { return now < GetMembershipDate(type); });
}

bool UserBase::IsDoubleMember() const { return GetMembershipCount() > 1; }

List<bool> UserBase::GetMembershipStatus() const {
  using enum MembershipType;
  return {IsActiveMembership(DiaMembership), IsActiveMembership(LoginMembership), IsActiveMembership(GoldMembership)};
}

std::string UserBase::GetMembershipBonusIcon(const std::string& defaultIcon, const std::string&) const {
  const int count = GetMembershipCount();
  if (count < 2) return defaultIcon;
  // Four and five memberships share the last icon.
  return count == 2 ? "button_icon_13" : count == 3 ? "button_icon_25" : "button_icon_26";
}

std::string UserBase::GetTitle(bool colored) const {
  const Ref<MasterUserTitle> title = UsableTitle(CurrentTitle);
  if (!title) return "";
  return colored ? title->GetNameWithTierColor() : title->GetName();
}

std::string UserBase::GetTitleIconName() const {
  const Ref<MasterUserTitle> title = UsableTitle(CurrentTitle);
  return title ? title->TitleIcon : "";
}

int UserBase::GetCurFame() const {
  // Both sides are cut to whole UTC days, so a login at 23:00 UTC is one day old two hours later.
  const DateTime lastLoginDay = Util::ToLocalTime(LastLoginDate).ToUniversalTime().Date();
  const int days = (DateTime::UtcNow().Date() - lastLoginDay).Days();
  // With a ratio of 0.5, a fame of 1000 is 250 after two days; on the login day it is unchanged.
  return FloorToInt(std::pow(1 - MasterTable::Const()->FameDecRatio, days) * Fame);
}

int UserBase::GetMaxFriendCount() const {
  const Ref<ConstValue> tunables = MasterTable::Const();
  return tunables->BaseMaxFriendCount + Divide(Level, tunables->IncMaxFriendCountLevel) + ExtraFriendSlot;
}

int UserBase::GetRewardedAchivementCnt() const {
  // IDs at or beyond the size of the achievement table are left out of the count.
  return RewardedAchievement.Count([](int id) { return id < Tables().MasterAchievement.Count(); });
}

Ref<MasterUserTitle> TemporaryUserTitle::GetMasterUserTitle() const {
  return FindByID(Tables().MasterUserTitle, MasterTitleID);
}

bool TemporaryUserTitle::IsUsable() const {
  const Ref<MasterUserTitle> title = GetMasterUserTitle();
  // A duration below 1 means that the title does not expire, and its end date is ignored.
  return title && title->Enabled && (title->Duration < 1 || GetServerTime() < EndDate);
}

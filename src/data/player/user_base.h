#pragma once

#include "battle/model/cc_clonable.h"

struct CardInfo;
struct PvPRankRecord;
struct TemporaryUserTitle;

// The memberships a player can hold. Shop products and bonus rows name them by these texts.
enum class MembershipType { LoginMembership, DiaMembership, GoldMembership, StaminaMembership, SummonMembership };

// What anyone may see of a player: the profile shown for friends, guild members and senders of mail.
// Field names are the keys of the server's user record.
struct UserBase : CCClonable {
  std::string objectId;
  int Level = 0;
  std::string Nickname;  // The name, optionally followed by "#" and a tag.

  // When each membership ends.
  DateTime DiamondMemberDate;
  DateTime GoldMemberDate;
  DateTime ChainLoginBoostDate;
  DateTime StaminaMemberDate;
  DateTime SummonMemberDate;

  DateTime LastLoginDate;
  int StarCount = 0;
  int TrStarCount = 0;
  int ExtraFriendSlot = 0;
  int FriendCnt = 0;
  int ChainLogin = 0;  // Consecutive login days.
  Ref<CardInfo> RepresentCard;
  Ref<PvPRankRecord> LastPvPSeasonRecord;
  List<int> RewardedAchievement;
  DateTime LastMailFetch;  // Friend lists show it as the last activity.
  std::string Language;
  std::string NationCode;
  std::string StatusMsg;
  std::string EventTitle;
  int CP = 0;
  int CardCount = 0;
  int Fame = 0;  // As of the last login; see GetCurFame.
  Ref<TemporaryUserTitle> CurrentTitle;

  UserBase();

  static std::string GetNickname(const std::string& nick);
  static std::string GetTag(const std::string& nick);
  static std::string GetFullname(const std::string& nick, const std::string& tagColor);
  std::string GetNickname() const;
  std::string GetTag() const;
  std::string GetFullname(const std::string& tagColor) const;

  int GetTotalMasteryStat() const;
  int GetTotalBaseMasteryStat() const;

  DateTime GetMembershipDate(MembershipType type) const;
  bool IsActiveMembership(MembershipType type) const;
  int GetMembershipCount() const;
  int GetMembershipCount(DateTime now) const;  // by a clock of the caller's own, as the server's calls have
  bool IsDoubleMember() const;
  bool IsDoubleMember(DateTime now) const { return GetMembershipCount(now) > 1; }
  List<bool> GetMembershipStatus() const;  // Diamond, login boost, gold.
  std::string GetMembershipBonusIcon(const std::string& defaultIcon, const std::string& noAdsDefaultIcon = "") const;

  std::string GetTitle(bool colored) const;
  std::string GetTitleIconName() const;
  int GetCurFame() const;  // Fame decays once for each calendar day since the last login.
  int GetMaxFriendCount() const;
  int GetRewardedAchivementCnt() const;
};

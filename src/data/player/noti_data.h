#pragma once

#include "base/base.h"

struct CardInfo;
struct EquipmentInfo;
struct RuneInfo;
struct TemporaryUserTitle;
struct UserInfo;

// What the player has gained and not looked at yet, and the other reasons for a red dot. Kept on the device.
struct NotiData : Object {
  List<Ref<CardInfo>> NewCards;
  List<Ref<RuneInfo>> NewRunes;
  List<Ref<EquipmentInfo>> NewEquips;
  List<int> NewCardBack;
  List<int> NewUISkin;
  List<int> LevelUpCard;
  List<int> RuneCombinationFound;
  List<Ref<TemporaryUserTitle>> NewTempUserTitles;
  List<int> NewUserTitles;
  List<int> NewOpenedStoryDungeon;

  // Whether the rune is marked new. Matched by its id, as the marks read back from the device are copies.
  bool IsNewRune(const Ref<RuneInfo>& rune) const;

  static bool IsAchievementNoti(const Ref<UserInfo>& user);
  static int GetAchievementNotiCount(const Ref<UserInfo>& user);
  static bool IsCardPieceNoti(const Ref<UserInfo>& user);
  static bool IsMasteryNoti(const Ref<UserInfo>& user, int deckIndex);
  static bool IsMasteryNoti(const Ref<UserInfo>& user, const List<int>& mastery);
  static bool IsNewEquipNoti(const Ref<UserInfo>& user, int deckIndex = 0);
  static bool ExistEquippableRune(const Ref<UserInfo>& user, int deckIndex);
  static bool ExistEquippableEquip(const Ref<UserInfo>& user, int deckIndex);
  static bool IsMailNoti(const Ref<UserInfo>& user);
  static bool IsUserTitleNoti(const Ref<UserInfo>& user);
};

// One statistic that changed with a level-up.
struct UserStat : Object {
  std::string title;  // A text key.
  int prev = 0;
  int curr = 0;

  UserStat() = default;
  UserStat(std::string titleKey, int before, int after) : title(std::move(titleKey)), prev(before), curr(after) {}
};

#pragma once

#include "base/base.h"

struct GeneralReward;
struct UserBase;

// One mail: a reward, a friend request, a ticket or a selection box.
struct UserMail : Object {
  DateTime createdAt;
  DateTime ExpireAt;  // The zero date for a mail that never expires.
  std::string Msg;
  std::string Title;
  std::string objectId;
  Dict MulLangMsg;  // By language.
  Dict MulLangTitle;
  Ref<UserBase> From;
  List<Ref<GeneralReward>> Rewards;
  List<int> Candidates;
  bool Claimed = false;
  std::string Type;

  // `text` as a key, else the entry for the current language, else `text` itself.
  static std::string GetLocalized(const Dict& byLanguage, const std::string& text);
  std::string GetTitle() const;
  std::string GetMsg() const;
  TimeSpan LeftTime() const;
  std::string GetRemain() const;
  bool IsNewUserGiftMail() const;
};

// One edge of the social graph's answer to the mail query.
struct UserMailWrapper : Object {
  Ref<UserMail> node;
};

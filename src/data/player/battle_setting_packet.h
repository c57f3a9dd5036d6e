#pragma once

#include "base/base.h"

struct BattleSetting;
struct UserInfo;

// A deck preset in master-data terms, so that another player can rebuild it from their own cards, runes and
// equipment. Its code is a line of 224 letters and digits: 27 cards, 7 pieces of equipment, 3 runes, 3 guild skills,
// the myth card, then 27 pairs of a card and its transcendence skill.
//
// A code comes from outside: its digits are checked before it is read, and IDs that the master data does not know
// are kept, for the preset to fill their places from the owner's own.
struct BattleSettingPacket : Object {
  static constexpr int CODE_NEGATIVE_BUFFER = 100;  // added to every number, so that -1 can be written
  static constexpr int CODE_LENGTH = 224;
  static constexpr int SHORTEST_READABLE_LINE = 87;  // without the myth card and the pairs
  // The message of the error that an unreadable code raises: a text key.
  static constexpr const char* UNREADABLE = "DECK_CODE_UNREADABLE";

  std::string Nickname;  // of the player whose preset it was; only when made from a preset
  std::string UID;
  int CardBackID = -1;  // not in the code
  int UISkinID = -1;
  std::string CardDeckName;
  List<int> CardList;            // master card by deck slot
  List<int> RuneList;            // master rune by rune slot, -1 for none
  List<int> EquipList;           // master equipment by slot, -1 for none
  List<int> GuildSkills;         // -1 for none
  Map<int, int> TRSkillIdxList;  // [no-reflect] master card to the master skill of its transcendence, in slot order
  int MythCard = -1;             // 0 when the preset had none
  // By slot, the places that the writer's deck left free. Such a place is written as its slot, and its pair as the
  // slot's number with no skill; a hero whose master ID is that number keeps its own entry in TRSkillIdxList.
  List<bool> FreePlaces;  // [no-reflect]

  static const std::string& CHAR_LIST();  // the 62 digits of the code

  // The player's own preset.
  static Ref<BattleSettingPacket> FromDeck(const UserInfo& user, const BattleSetting& bs);
  // A code, or a whole share message around one. Throws a FormatError whose message is UNREADABLE.
  static Ref<BattleSettingPacket> FromCode(const std::string& text);
  // Whether the text carries a line that may be a code. Reading it may still refuse it.
  static bool IsValidCode(const std::string& text);

  std::string GetCode() const;  // throws a FormatError for a number that the code cannot hold
  std::string GetShareText() const;

  // A preset of the owner's own cards, runes and equipment that comes closest. A card the owner lacks leaves its
  // place to one of theirs that may stand there, or empty; an ID the master data does not know leaves it empty.
  // Name and looks are the defaults: the caller takes those of the place that it fills.
  Ref<BattleSetting> toBattleSetting(const Ref<UserInfo>& owner) const;
  // Whether the user lacks something that the packet names.
  bool IsInvalid(const UserInfo& user) const;
  bool IsMine(const UserInfo& user) const;
  void Copy(const BattleSettingPacket& other);
};

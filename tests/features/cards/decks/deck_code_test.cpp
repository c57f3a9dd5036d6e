#include "battle/model/card_info.h"
#include "core/local_text.h"
#include "core/record_copy.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/player/battle_setting.h"
#include "data/player/battle_setting_packet.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu_fixture.h"
#include "testing.h"
#include "ui/game_data_fixture.h"
#include "ui/screen_fixture.h"

namespace {

// Ada's first deck is her 27 starting cards; Bob has the same heroes under other card IDs.
class DeckCode : public ScreenTest {
 protected:
  DeckCode() : ada(user), bob(MakeNewPlayer("bob")) {
    for (const Ref<CardInfo>& card : bob->allCards) card->ID += 500;
  }

  std::string AdasCode() const { return BattleSettingPacket::FromDeck(*ada, *ada->BattleSetting[0])->GetCode(); }
  // The code with the two digits of a number at `position` put in place of its own.
  static std::string WithNumber(std::string code, int position, int number) {
    const std::string& digits = BattleSettingPacket::CHAR_LIST();
    const int d = number + BattleSettingPacket::CODE_NEGATIVE_BUFFER;
    code[position] = digits[d / 62];
    code[position + 1] = digits[d % 62];
    return code;
  }

  Ref<UserInfo> ada;
  Ref<UserInfo> bob;
};

TEST_F(DeckCode, ADeckReadsBackAndIsRebuiltFromAnotherPlayersOwnCards) {
  const Ref<BattleSetting> deck = ada->BattleSetting[0];
  const auto written = BattleSettingPacket::FromDeck(*ada, *deck);
  const std::string code = written->GetCode();
  ASSERT_EQ(code.size(), 224u);
  // A free rune slot, -1, is the digits of 99 = 1 x 62 + 37.
  const std::string minusOne = {BattleSettingPacket::CHAR_LIST()[1], BattleSettingPacket::CHAR_LIST()[37]};
  EXPECT_EQ(code.substr(75, 2), minusOne);

  const auto read =
      BattleSettingPacket::FromCode("# Ada's deck, with a long heading line that is not the code at all, no\n" + code);
  EXPECT_EQ(read->CardList, written->CardList);
  EXPECT_EQ(read->EquipList, written->EquipList);
  EXPECT_EQ(read->RuneList, written->RuneList);
  EXPECT_EQ(read->GuildSkills, written->GuildSkills);
  EXPECT_EQ(read->MythCard, 0);
  EXPECT_EQ(read->TRSkillIdxList.Keys(), written->TRSkillIdxList.Keys());

  const Ref<BattleSetting> mine = read->toBattleSetting(bob);
  EXPECT_EQ(mine->CardList, deck->CardList.Select([](int id) { return id + 500; }));
  EXPECT_EQ(mine->CardList, read->toBattleSetting(bob)->CardList);  // the owner's cards are left as they were
}

TEST_F(DeckCode, OnlyALineOfTheCodesOwnDigitsIsACodeAndOnlyOneNamingACardTwiceIsRefused) {
  const std::string code = AdasCode();
  const std::string repeated = WithNumber(WithNumber(code, 89 + 5, ada->allCards[0]->MasterCardID), 2,
                                          ada->allCards[0]->MasterCardID);  // slot 1 names slot 0's card again
  // A code written by hand: its card and its pair of slot 3 name a hero this game does not know.
  const std::string changed = WithNumber(WithNumber(code, 6, 2000), 89 + 3 * 5, 2000);
  // Its pair of slot 3 names another card than its place, and a rune below -1.
  const std::string odd = WithNumber(WithNumber(code, 89 + 3 * 5, 3000), 75, -50);
  struct Case {
    std::string name, text;
    bool valid, readable;
    std::string reads;  // the code that it reads as
  };
  for (const Case& test : {
           Case{"the code", code, true, true, code},
           Case{"one character short", code.substr(0, 223), false, false, ""},
           Case{"one character more", code + "x", true, true, code},
           Case{"after a heading", "# A deck\n" + code + "\n# more", true, true, code},
           // The line that made the text a code is the one read, not a shorter line of the digits above it.
           Case{"below a shorter line of digits", code.substr(0, 100) + "\n" + code, true, true, code},
           Case{"a heading only", "#" + code, false, false, ""},
           Case{"with a carriage return", code + "\r", false, false, ""},
           Case{"with a blank", code.substr(0, 100) + " " + code.substr(101), false, false, ""},
           Case{"a card no game knows", changed, true, true, changed},
           Case{"a pair of another card", odd, true, true, ""},
           Case{"a card named twice", repeated, true, false, ""},
           Case{"nothing", "", false, false, ""},
       }) {
    EXPECT_EQ(BattleSettingPacket::IsValidCode(test.text), test.valid) << test.name;
    if (!test.valid) continue;
    try {
      const auto packet = BattleSettingPacket::FromCode(test.text);
      EXPECT_TRUE(test.readable) << test.name;
      if (!test.reads.empty()) EXPECT_EQ(packet->GetCode(), test.reads) << test.name;
    } catch (const FormatError& error) {
      EXPECT_FALSE(test.readable) << test.name;
      EXPECT_STREQ(error.what(), BattleSettingPacket::UNREADABLE) << test.name;
    }
  }

  // The odd pair is kept under its own key; slot 3's hero, with no pair of its own, stands with no skill, and the
  // rune below -1 leaves its place empty.
  const auto read = BattleSettingPacket::FromCode(odd);
  EXPECT_EQ(read->TRSkillIdxList.GetOr(3000, 0), -1);
  EXPECT_EQ(read->RuneList[0], -50);
  const Ref<BattleSetting> mine = read->toBattleSetting(bob);
  EXPECT_EQ(mine->CardList[3], ada->BattleSetting[0]->CardList[3] + 500);
  EXPECT_EQ(mine->GetCardTrSkillIdx(mine->CardList[3]), 0);
  EXPECT_EQ(mine->RuneSetting[0], "");
}

// A free place is written as its slot and keyed by the slot's number, which may be the master ID of a hero in another
// place: the hero keeps its skill, and the code reads back with the place still free, before or after the hero.
TEST_F(DeckCode, AFreePlaceWhoseNumberIsAHerosOfTheDeckReadsBackWithTheHerosSkill) {
  const Ref<BattleSetting> deck = Util::DeepCopy(ada->BattleSetting[0]);
  const List<int> masters = deck->CardList.Select([&](int id) { return ada->GetCardInfo(id)->MasterCardID; });
  int free = -1;  // a place whose number is the master ID of a hero in a later place
  for (int slot = 1; slot < DECK_SLOT_COUNT && free < 0; ++slot) {
    if (masters.IndexOf(slot + 1) > slot) free = slot;
  }
  ASSERT_GE(free, 1);
  const int later = masters.IndexOf(free + 1);
  deck->CardList[free] = BattleSetting::kEmptySlot;
  for (const bool heroFirst : {false, true}) {
    SCOPED_TRACE(heroFirst ? "the hero before the free place" : "the hero after the free place");
    const auto written = BattleSettingPacket::FromDeck(*ada, *deck);
    int hero = later;
    if (heroFirst) {  // no starting deck has one, but a code may name its heroes anywhere
      std::swap(written->CardList[0], written->CardList[hero]);
      hero = 0;
    }
    written->TRSkillIdxList.Set(free + 1, 7);  // the hero's chosen skill, which the free place must not take
    const std::string code = written->GetCode();
    ASSERT_EQ(code.size(), 224u);
    const auto read = BattleSettingPacket::FromCode(code);
    EXPECT_EQ(read->GetCode(), code);
    EXPECT_EQ(read->TRSkillIdxList.GetOr(free + 1, 0), 7);
    EXPECT_TRUE(read->FreePlaces[free]);
    EXPECT_FALSE(read->FreePlaces[hero]);
    if (heroFirst) continue;
    // Bob's rebuilt deck has the hero in its place, and the free place a stand-in of his own.
    const Ref<BattleSetting> mine = read->toBattleSetting(bob);
    EXPECT_EQ(mine->CardList[hero], deck->CardList[hero] + 500);
    EXPECT_NE(mine->CardList[free], mine->CardList[hero]);
  }

  // One hero in two places cannot be read back as either, so it is not written.
  const auto twice = BattleSettingPacket::FromDeck(*ada, *ada->BattleSetting[0]);
  twice->CardList[1] = twice->CardList[0];
  EXPECT_THROW(twice->GetCode(), FormatError);

  int clear = -1;  // a place whose number no hero has
  for (int slot = 0; slot < DECK_SLOT_COUNT && clear < 0; ++slot) {
    if (!masters.Contains(slot + 1)) clear = slot;
  }
  ASSERT_GE(clear, 0);
  deck->CardList = ada->BattleSetting[0]->CardList;
  deck->CardList[clear] = BattleSetting::kEmptySlot;
  const auto packet = BattleSettingPacket::FromDeck(*ada, *deck);
  const std::string code = packet->GetCode();
  EXPECT_EQ(BattleSettingPacket::FromCode(code)->GetCode(), code);

  // Its share message names the 26 heroes there are, not the hero whose master ID is the free place's slot; a deck
  // without runes says so in their place.
  const std::string text = packet->GetShareText();
  const std::string heroes =
      Text::Split(text, '\n').Find([](const std::string& line) { return line.starts_with("# Heroes: "); });
  EXPECT_EQ(Text::Split(heroes.substr(10), ", ").Count(), DECK_SLOT_COUNT - 1) << heroes;
  EXPECT_TRUE(Text::Contains(text, "# Runes: " + ClientUtil::GetLocalStr("EMPTY_GET_ITEM"))) << text;
  EXPECT_EQ(BattleSettingPacket::FromCode(text)->GetCode(), code);
}

TEST_F(DeckCode, WhatTheOwnerLacksOrNoGameKnowsIsFilledFromTheirCardsAndAnUnknownPieceStaysEmpty) {
  const auto packet = BattleSettingPacket::FromDeck(*ada, *ada->BattleSetting[0]);
  const int slotOfUnknown = 4;
  const int unknownCard = 3000;
  ASSERT_FALSE(FindByID(MasterTable::Instance().MasterCard, unknownCard));
  packet->TRSkillIdxList.Clear();
  for (int slot = 0; slot < DECK_SLOT_COUNT; ++slot) {
    if (slot == slotOfUnknown) packet->CardList[slot] = unknownCard;
    packet->TRSkillIdxList.Add(packet->CardList[slot], -1);
  }
  packet->EquipList[0] = 9999;
  const auto read = BattleSettingPacket::FromCode(packet->GetCode());
  EXPECT_EQ(read->CardList[slotOfUnknown], unknownCard);
  EXPECT_EQ(read->EquipList[0], 9999);

  // Bob has lost the hero of slot 7, and owns another of the same element and job, whose card ID is 7.
  const Ref<CardInfo> lost = bob->GetCardInfo(ada->BattleSetting[0]->CardList[7] + 500);
  const Ref<MasterCard> own = lost->GetMasterCard();
  const Ref<MasterCard> other = FindRow(MasterTable::Instance().MasterCard, [&](const MasterCard& row) {
    return row.ID != own->ID && row.Element == own->Element && row.Job == own->Job && row.Tier < MYTH_TIER;
  });
  ASSERT_TRUE(other);
  lost->MasterCardID = other->ID;
  lost->ID = 7;
  // In use in a slot of its own, whose skill would let it stand anywhere.
  lost->IsTr = true;
  lost->TrGrade = 0;
  lost->TRSkillSlotStates = {0, 0};
  lost->TrSkill = GrantingTrSkill(AddCardSkill("None"));
  lost->TRSkills = {GrantingTrSkill(AddCardSkill("WildCard"))};
  lost->UpdateBasicInfo(1, false);

  const Ref<BattleSetting> mine = read->toBattleSetting(bob);
  ASSERT_FALSE(bob->GetCardInfo(slotOfUnknown));
  EXPECT_EQ(mine->CardList[slotOfUnknown], BattleSetting::kEmptySlot)
      << "an unknown hero's place takes the owner's card numbered as the place, and Bob has none: no other hero";
  EXPECT_EQ(mine->CardList[7], 7);
  EXPECT_EQ(mine->GetCardTrSkillIdx(7), 0) << "the card numbered as the place stands in in its base form";
  EXPECT_EQ(lost->GetCurTrSkillIdx(), 1);
  EXPECT_EQ(mine->EquippedItems[0], "");
  for (const int id : mine->CardList) EXPECT_TRUE(id == -1 || bob->GetCardInfo(id)) << id;
  EXPECT_TRUE(read->IsInvalid(*bob));
}

}  // namespace

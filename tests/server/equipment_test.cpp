/*
 * Plays one signed-up player through the equipment calls on the shipped content: levelling,
 * composing, ability draws, saving the deck, and the mailbox for pieces over the cap. A test
 * writes pieces and currency straight into the user record through RunAsFunction, sends a call by
 * name, then reads the user back and compares. Piece ids tie these steps together, since a piece
 * is fetched again by id after a call. Costs and limits come from the master tables where the test
 * needs them, but the master ids are fixed numbers and must go on matching the content. Two calls
 * under the same press name stand for one press sent twice.
 */
#include <cmath>

#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "data/master/const_value.h"
#include "data/master/extra_ability.h"
#include "data/master/general_reward.h"
#include "data/master/master_equipment.h"
#include "data/master/master_outpost.h"
#include "data/master/master_table.h"
#include "data/player/battle_setting.h"
#include "data/player/owned_items.h"
#include "data/player/user_info.h"
#include "server/calls/battle_road.h"
#include "server/calls/cloud_call.h"
#include "server/calls/equipment_draws.h"
#include "server/calls/wallet.h"
#include "server/service_fixture.h"

namespace {

// Masters of the shipped content: a chain of staves, and a cloak whose tier has one ability slot.
constexpr int kHazelStaff = 0;  // tier 0, makes a rowan rod
constexpr int kRowanRod = 7;    // tier 1, one ability slot
constexpr int kStormcallStaff = 8;
// Worn in slot 2 and levelled with EquipEnchantScroll2, while a staff goes in slot 0 and takes
// EquipEnchantScroll0.
constexpr int kCloak = 2;

// The helpers that prepare a test write to the user record directly, past the calls under test, so
// none of those calls' checks or prices apply to them.
class EquipmentFunctions : public ServiceTest {
 protected:
  EquipmentFunctions() : ServiceTest(Paths::SourceDir() + "/content") { SignUpPlayer("ada"); }

  // Adds the copies within one server function and returns their ids in the order they were added,
  // which matters where a test treats the first id as special. The level is written onto the piece
  // after it is added, so nothing is paid for it.
  List<std::string> Give(int master, int count, int level = 1) {
    List<std::string> ids;
    RunAsFunction([&](CloudCall& call) {
      for (int i = 0; i < count; ++i) {
        const Ref<EquipmentInfo> piece = AddEquipment(*call.user(), master);
        piece->Level = level;
        ids.Add(piece->objectId);
      }
    });
    return ids;
  }
  // Overwrites both balances instead of adding to them, so that a test knows the exact purse
  // before its next call, whatever the calls before have spent.
  void SetPurse(int gold, int staffScrolls) {
    RunAsFunction([&](CloudCall& call) {
      call.user()->Gold = gold;
      call.user()->EquipEnchantScroll0 = staffScrolls;
    });
  }
  // GetEquips answers in the order asked, with null in the place of an id that the player no
  // longer owns. The result must therefore not be dereferenced for a piece that has been spent.
  Ref<EquipmentInfo> Piece(const std::string& id) { return BootedUser()->GetEquips({id})[0]; }
  Ref<BattleSetting> Deck() { return BootedUser()->BattleSetting[0]; }
  // This and the next helper convert between lists of ids and the Values that calls send and
  // return, so that answers can be compared with plain lists.
  static List<std::string> Texts(const Value& ids) {
    return ids.AsList().Select([](const Value& id) { return id.AsText(); });
  }
  static Value Ids(const List<std::string>& ids) {
    return Value(ids.Select([](const std::string& id) { return Value(id); }));
  }
};

TEST_F(EquipmentFunctions, AnUpgradeCostsTheLevelsBetweenAndARepeatPaysOnce) {
  const std::string staff = Give(kHazelStaff, 1, 2)[0];
  const auto& scrolls = MasterTable::Const()->EnchantEquipScroll;
  const auto& prices = MasterTable::Const()->EnchantEquipPrice;
  // The tables are indexed by the level a step starts from, less one. Going from level 2 to 5
  // takes the steps 2 to 3, 3 to 4 and 4 to 5, which cost entries 1, 2 and 3.
  const int needScrolls = scrolls[1] + scrolls[2] + scrolls[3];
  const int needGold = prices[1] + prices[2] + prices[3];
  const auto enchant = [&](int level) {
    return Call("EnchantEquipment", {{"EquipID", staff}, {"TargetLevel", level}}).error;
  };

  // Each purse is short by a single unit of one currency and has enough of the other, so the error
  // shows which of the two was counted and that the sum is right to the last unit.
  SetPurse(needGold, needScrolls - 1);
  EXPECT_EQ(enchant(5), "SHORTAGE_EQUIPENCHANTSCROLL0");
  SetPurse(needGold - 1, needScrolls);
  EXPECT_EQ(enchant(5), "SHORTAGE_GOLD");
  // The seven gold over the price must be left at the end, so a wrong sum shows in the balance.
  SetPurse(needGold + 7, needScrolls);
  // Both calls named "enchant" count as one press, and the second is answered without being
  // carried out again. The third call has no name, so it is a new press, and it fails because the
  // staff already stands at level 5.
  NextCallIsPress("enchant");
  ASSERT_EQ(enchant(5), "");
  NextCallIsPress("enchant");
  EXPECT_EQ(enchant(5), "");  // the first answer was lost
  EXPECT_EQ(enchant(5), "EQUIP_LEVEL_CHANGED") << "a new press from a screen of the piece before";
  EXPECT_EQ(Piece(staff)->Level, 5);
  EXPECT_EQ(BootedUser()->Gold, 7);
  EXPECT_EQ(BootedUser()->EquipEnchantScroll0, 0);

  // With plenty of both currencies only the level rules can refuse. A target of 3 lies below the
  // present level 5, one above MaxLevel is past the top, and MaxLevel itself must still be
  // reachable.
  SetPurse(1'000'000, 1'000);
  EXPECT_EQ(enchant(3), "EQUIP_LEVEL_CHANGED");
  const int top = Piece(staff)->GetMasterEquip()->MaxLevel;
  EXPECT_EQ(enchant(top + 1), "Label_Equip_MaxLevel");
  ASSERT_EQ(enchant(top), "");
  EXPECT_EQ(Call("EnchantEquipment", {{"EquipID", "someone else's"}, {"TargetLevel", 2}}).error, "EQUIPMENT_NOT_FOUND");
}

// The first id listed is the piece that survives: it becomes the rod under its old id, and the
// other two are spent. The worn staff is listed second on purpose, so that the deck would point at
// a spent piece if the result did not take over its slot.
TEST_F(EquipmentFunctions, ThreeEqualPiecesMakeTheFirstIntoTheNextTierAndItKeepsItsPlace) {
  const List<std::string> staves = Give(kHazelStaff, 3, 1);
  const std::string starter = Deck()->EquippedItems[0];  // the newcomer wears a staff already
  ASSERT_EQ(Piece(starter)->MasterID, kHazelStaff);
  // Takes the third staff away again, which leaves a real id that the player no longer owns for
  // the not-found case. The two other staves and the starter are then exactly the three needed.
  RunAsFunction([&](CloudCall& call) {
    call.user()->allEquipItems.RemoveAll([&](const auto& p) { return p->objectId == staves[2]; });
  });
  const List<std::string> ids = {staves[0], starter, staves[1]};  // the worn one is spent

  const auto compose = [&](const List<std::string>& three, int master) {
    return Call("ComposeEquipment", {{"EquipIDs", Ids(three)}, {"EquipMasterID", master}, {"BattleSettingIndex", 0}});
  };
  // Each call breaks one rule: a piece listed twice, only two pieces, a piece no longer owned, a
  // piece of another master, and a master that none of the three has. The same three pieces are
  // composed afterwards, so a refusal must not spend any of them.
  EXPECT_EQ(compose({staves[0], staves[0], starter}, kHazelStaff).error, "Invalid_Compose_Equipment");
  EXPECT_EQ(compose({staves[0], starter}, kHazelStaff).error, "Invalid_Compose_Equipment");
  EXPECT_EQ(compose({staves[0], starter, staves[2]}, kHazelStaff).error, "EQUIPMENT_NOT_FOUND");
  const std::string cloak = Give(kCloak, 1)[0];
  EXPECT_EQ(compose({staves[0], starter, cloak}, kHazelStaff).error, "Invalid_Compose_Equipment");
  EXPECT_EQ(compose(ids, kCloak).error, "Invalid_Compose_Equipment");

  NextCallIsPress("compose");
  ASSERT_EQ(compose(ids, kHazelStaff).error, "");
  NextCallIsPress("compose");
  EXPECT_EQ(compose(ids, kHazelStaff).error, "");  // the first answer was lost
  EXPECT_EQ(compose(ids, kHazelStaff).error, "EQUIPMENT_NOT_FOUND") << "a new press of the spent pieces";
  const Ref<UserInfo> user = BootedUser();
  EXPECT_EQ(user->GetEquips(ids)[0]->MasterID, kRowanRod);
  EXPECT_EQ(user->GetEquips({starter, staves[1]}), (List<Ref<EquipmentInfo>>{nullptr, nullptr}));
  EXPECT_EQ(user->BattleSetting[0]->EquippedItems[0], staves[0]);  // the result stands where the worn staff stood
}

TEST_F(EquipmentFunctions, ASecondRingWornBesideTheResultIsTakenOff) {
  const int ring = 26;
  const List<std::string> rings = Give(ring, 3);
  Ref<BattleSetting> deck = Deck();
  // Slots 5 and 6 both take rings. Composing keeps rings[0] as the result and spends rings[1], so
  // the result moves into slot 5, where the spent ring was. It would then be worn twice, in 5 and
  // 6, and so its old slot 6 is emptied.
  deck->EquippedItems[5] = rings[1];
  deck->EquippedItems[6] = rings[0];
  ASSERT_EQ(
      Call("SaveEquipmentSetting", {{"BattleSettingIndex", 0}, {"EquippedItems", Ids(deck->EquippedItems)}}).error, "");
  const Answer answer =
      Call("ComposeEquipment", {{"EquipIDs", Ids(rings)}, {"EquipMasterID", ring}, {"BattleSettingIndex", 0}});
  ASSERT_EQ(answer.error, "");
  // The emptied slot is reported as the text "6" and not as a number.
  EXPECT_EQ(answer.result["RemoveSlotIdx"], Value("6"));
  EXPECT_EQ(Deck()->EquippedItems[5], rings[0]);
  EXPECT_EQ(Deck()->EquippedItems[6], "");
}

TEST_F(EquipmentFunctions, ComposingAllGoesTierByTierAndARepeatMakesNothingMore) {
  // With the starter and the level 2 staff below, the player owns eleven hazel staves. Nine of
  // them are listed, so two must be left at the end.
  List<std::string> ids = Give(kHazelStaff, 9);
  const std::string rod = Give(kRowanRod, 1)[0];
  const std::string levelled = Give(kHazelStaff, 1, 2)[0];
  ids.Add(rod);
  const auto composeAll = [&](const List<std::string>& listed, int top) {
    return Call("MultiComposeEquipment", {{"EquipIDs", Ids(listed)}, {"TargetMaxTier", top}});
  };
  // A staff above level 1 makes the whole request fail; it is not passed over while the rest is
  // composed.
  List<std::string> withLevelled = ids;
  withLevelled.Add(levelled);
  EXPECT_EQ(composeAll(withLevelled, 3).error, "EQUIP_COMPOSE_ALL_INVALID");
  EXPECT_EQ(composeAll(ids, MasterTable::Const()->ComposeAllEquipMaxTier + 1).error, "EQUIP_COMPOSE_ALL_INVALID");
  // One rod alone is a proper list from which nothing can be made, and that has its own error,
  // apart from the one for a bad list.
  EXPECT_EQ(composeAll({rod}, 3).error, "EQUIP_COMPOSE_ALL_NONE");

  // Nine staves make three rods; with the real rod, three of the four make a stormcall staff.
  NextCallIsPress("all");
  const Answer first = composeAll(ids, 3);
  ASSERT_EQ(first.error, "");
  NextCallIsPress("all");
  const Answer repeat = composeAll(ids, 3);
  ASSERT_EQ(repeat.error, "");
  EXPECT_EQ(Texts(repeat.result["UpdatedEquipmentIDs"]), Texts(first.result["UpdatedEquipmentIDs"]));
  const Ref<UserInfo> user = BootedUser();
  // All ten ids that were sent come back as deleted, in the order sent. What is left of them is
  // found through the updated ids instead.
  EXPECT_EQ(Texts(first.result["DeletedEquipmentIDs"]), ids);
  List<int> made;
  for (const Value& id : first.result["UpdatedEquipmentIDs"].AsList())
    made.Add(user->GetEquips({id.AsText()})[0]->MasterID);
  // Sorted because the order in which the two pieces are reported is not part of what is checked.
  made.Sort();
  EXPECT_EQ(made, (List<int>{kRowanRod, kStormcallStaff}));
  EXPECT_EQ(user->allEquipItems.Count([](const auto& p) { return p->MasterID == kHazelStaff; }),
            2);  // starter, levelled
}

TEST_F(EquipmentFunctions, AnAbilityDrawCostsDoubleForEachLockAndKeepsTheLockedSlots) {
  const int cloak = 16;  // tier 3: two slots
  const std::string target = Give(cloak, 1)[0];
  const std::string staff = Give(kHazelStaff, 1)[0];
  const List<std::string> shawls = Give(14, 3, 3);  // tier 0 cloaks at level 3
  const auto price = MasterTable::Instance().MasterEquipmentAdditionalAbilityPrice[0];
  const auto attach = [&](const std::string& spent, const List<int>& locks) {
    return Call("AttachAbilityEquipment", {{"EquipID", target},
                                           {"SpendEquipID", spent},
                                           {"LockSkillIdx", Value(locks.Select([](int i) { return Value(i); }))}});
  };
  // Three times the base price pays for both draws below: one base price with no lock, and two
  // with one lock.
  RunAsFunction([&](CloudCall& call) {
    call.user()->Gold = price->ReqGold * 3;
    call.user()->EquipEnchantScroll2 = price->ReqEquipScroll * 3;
  });
  // A refusal must not cost anything. The scroll balance checked after the first draw has room for
  // one payment only, so a charge for any of these three calls would show there.
  EXPECT_EQ(attach(staff, {}).error, "EQUIP_SPEND_OTHER_TYPE");
  EXPECT_EQ(attach(target, {}).error, "EQUIP_SPEND_ITSELF");
  EXPECT_EQ(attach(shawls[0], {0}).error, "EQUIP_ABILITY_LOCK_INVALID");  // nothing there to keep yet

  NextCallIsPress("attach");
  const Answer first = attach(shawls[0], {});
  ASSERT_EQ(first.error, "");
  NextCallIsPress("attach");
  EXPECT_EQ(attach(shawls[0], {}).error, "");  // the first answer was lost
  EXPECT_EQ(attach(shawls[0], {}).error, "EQUIPMENT_NOT_FOUND") << "a new press of the spent piece";
  // An id of zero or more means that the slot was filled. The pair is kept so that slot 1 can be
  // compared after the draw that locks it.
  const List<int> drawn = Piece(target)->AdditionalAbility;
  ASSERT_EQ(drawn.Count(), 2);
  EXPECT_TRUE(drawn.All([](int id) { return id >= 0; }));
  // Its two levels come back as the scrolls that they cost.
  const auto& scrolls = MasterTable::Const()->EnchantEquipScroll;
  // Of three base prices in scrolls one is spent, which leaves two. The shawl of level 3 adds
  // entries 0 and 1, the steps from 1 to 2 and from 2 to 3.
  EXPECT_EQ(BootedUser()->EquipEnchantScroll2, price->ReqEquipScroll * 2 + scrolls[0] + scrolls[1]);
  EXPECT_FALSE(first.result["Rewards"].IsNone());

  // With both of the two slots locked nothing would be left to draw, so at least one must stay
  // open.
  EXPECT_EQ(attach(shawls[1], {0, 1}).error, "Toast_Equip_Ability_Lock_Max");
  // One gold below twice the base price. Without the doubling for the lock this purse would be
  // enough, so the refusal proves that the lock is charged.
  RunAsFunction([&](CloudCall& call) { call.user()->Gold = price->ReqGold * 2 - 1; });
  EXPECT_EQ(attach(shawls[1], {1}).error, "SHORTAGE_GOLD");
  RunAsFunction([&](CloudCall& call) { call.user()->Gold = price->ReqGold * 2; });
  ASSERT_EQ(attach(shawls[1], {1}).error, "");
  // Only the locked slot is compared, because a new draw in slot 0 may bring the same ability
  // again.
  EXPECT_EQ(Piece(target)->AdditionalAbility[1], drawn[1]);
  EXPECT_EQ(BootedUser()->Gold, 0);

  // kCloak - 2 is 0, the same number as kHazelStaff. The piece to spend is a staff as well, so the
  // types match and the missing slot is what is refused.
  const std::string plain = Give(kCloak - 2, 2)[0];  // tier 0 staff: no slot at all
  EXPECT_EQ(Call("AttachAbilityEquipment", {{"EquipID", plain}, {"SpendEquipID", staff}}).error,
            "EQUIP_NO_ABILITY_SLOT");
}

TEST_F(EquipmentFunctions, TheEquipmentSettingTakesOnlyPiecesOfTheSlotsType) {
  const std::string cloak = Give(kCloak, 1)[0];
  List<std::string> items = Deck()->EquippedItems;
  items[2] = cloak;
  const auto save = [&](const List<std::string>& equipped) {
    return Call("SaveEquipmentSetting", {{"BattleSettingIndex", 0}, {"EquippedItems", Ids(equipped)}}).error;
  };
  // The cloak moves from slot 2 to slot 3 and its old place is cleared, so it is listed once and
  // only its slot is wrong.
  List<std::string> wrong = items;
  wrong[3] = cloak;
  wrong[2] = "";
  EXPECT_EQ(save(wrong), "INVALID_DECK_EQUIPMENT");
  // The list needs an entry for every slot, with empty text where nothing is worn. A list with a
  // place missing gets a different error from a piece in the wrong slot.
  List<std::string> short_ = items;
  short_.RemoveAt(6);
  EXPECT_EQ(save(short_), "INVALID_DECK");
  ASSERT_EQ(save(items), "");
  EXPECT_EQ(Deck()->EquippedItems, items);

  // The bookmark is kept on the piece itself, so it is read back from there and not from the deck.
  ASSERT_EQ(Call("SaveEquipmentBookmark", {{"EquipmentID", cloak}, {"IsBookmarked", true}}).error, "");
  EXPECT_TRUE(Piece(cloak)->IsBookmarked);
}

// What the equipment screen saves and upgrades is what the next battle's player is made of.
TEST_F(EquipmentFunctions, TheNextBattleCountsTheSavedPiecesAtTheirLevels) {
  // The baseline has to be taken before the cloak is saved. The exact comparison below also relies
  // on a newcomer whose slot 2 adds nothing to the health ratio.
  const Ref<BattleUser> before = NextBattleUser();
  const std::string cloak = Give(kCloak, 1)[0];
  List<std::string> items = Deck()->EquippedItems;
  items[2] = cloak;
  ASSERT_EQ(Call("SaveEquipmentSetting", {{"BattleSettingIndex", 0}, {"EquippedItems", Ids(items)}}).error, "");
  const Ref<BattleUser> dressed = NextBattleUser();
  // The ratio must rise by exactly what the cloak's first ability gives at 1, the level that Give
  // sets. The margin only takes up floating point rounding.
  EXPECT_NEAR(dressed->MaxHPRatio - before->MaxHPRatio, Piece(cloak)->GetMasterEquip()->Abilities[0]->GetTotalParam(1),
              1e-9);
  EXPECT_GT(dressed->maxHP, before->maxHP);

  SetPurse(1'000'000, 0);
  RunAsFunction([](CloudCall& call) { call.user()->EquipEnchantScroll2 = 100; });
  ASSERT_EQ(Call("EnchantEquipment", {{"EquipID", cloak}, {"TargetLevel", 5}}).error, "");
  EXPECT_GT(NextBattleUser()->maxHP, dressed->maxHP);
}

// The odds that the odds screen shows are the odds the server draws by.
TEST_F(EquipmentFunctions, AbilityDrawsFollowTheShownOddsOverAHundredThousandDraws) {
  constexpr int kDraws = 100'000;
  // Odds and draws are asked for with the same type and spent tier, and counted afresh for each
  // pair, since the counts of one pair say nothing about another.
  for (const auto& [type, spentTier] : {std::pair{2, 0}, std::pair{5, 3}}) {
    const List<AdditionalAbilityOdds> odds = GetAdditionalAbilityOdds(type, spentTier);
    ASSERT_FALSE(odds.Empty());
    Map<int, int> seen;
    for (int i = 0; i < kDraws; ++i) {
      const auto drawn = DrawAdditionalAbility(type, spentTier);
      ASSERT_TRUE(drawn);
      seen.GetOrAdd(drawn->ID) += 1;
    }
    double total = 0;
    for (const AdditionalAbilityOdds& entry : odds) {
      total += entry.chance;
      const double p = entry.chance;
      const double frequency = seen.GetOr(entry.ability->ID, 0) / static_cast<double>(kDraws);
      // The margin is 4.5 standard deviations of a share measured over kDraws. For p = 0.1 that is
      // 4.5 * sqrt(0.09 / 100000), about 0.0043, so a right table very rarely fails by chance. The
      // added 1e-9 keeps the margin above zero when p is 0 or 1.
      EXPECT_NEAR(frequency, p, 4.5 * std::sqrt(p * (1 - p) / kDraws) + 1e-9) << entry.ability->Name;
    }
    EXPECT_NEAR(total, 1, 1e-5);
    int listed = 0;
    for (const AdditionalAbilityOdds& entry : odds) listed += seen.GetOr(entry.ability->ID, 0);
    EXPECT_EQ(listed, kDraws);  // nothing is drawn that the screen does not list
  }
}

}  // namespace

TEST_F(EquipmentFunctions, APieceBeyondTheStoresCapWaitsInTheMailboxUntilAPlaceIsFree) {
  const int cap = MasterTable::Const()->EquipmentMaxCount;
  // Fills the store to one below its cap. With a cap of 100 and 6 pieces owned, 93 are given and
  // 99 are there.
  const List<std::string> owned = Give(kCloak, cap - BootedUser()->allEquipItems.Count() - 1);
  // The lambda has to return void, because a failed ASSERT_EQ leaves the function it stands in
  // with a bare return.
  const auto reward = [&] {
    ASSERT_EQ(RunAsFunction([](CloudCall& call) { Grant(call, GeneralReward("Equipment", kHazelStaff)); }).error, "");
  };
  reward();  // the last place
  ASSERT_EQ(BootedUser()->allEquipItems.Count(), cap);
  // The store is full now, yet granting must still succeed: the piece goes to the mailbox, and the
  // count stays at the cap.
  reward();
  EXPECT_EQ(BootedUser()->allEquipItems.Count(), cap);

  // The player may have other mail too, so the mails are picked by title before they are counted.
  const List<Value> mails =
      Call("FetchUserMail", {{"TimeZoneOffset", 0}}).result["Mails"].AsList().Where([](const Value& mail) {
        return mail["Title"] == Value("MAIL_EQUIPMENT_FULL_TITLE");
      });
  ASSERT_EQ(mails.Count(), 1);
  const std::string mail = mails[0]["objectId"].AsText();
  // Claiming is held to the same cap. The refused claim must leave the mail as it was, because the
  // same mail is claimed again once a cloak has made room.
  EXPECT_EQ(Call("ClaimMailReward", {{"objID", mail}}).error, "MAX_EQUIP_COUNT");
  RunAsFunction([&](CloudCall& call) { call.user()->DeleteEquipment({owned[0]}); });
  ASSERT_EQ(Call("ClaimMailReward", {{"objID", mail}}).error, "");
  EXPECT_EQ(BootedUser()->allEquipItems.Count(), cap);
  EXPECT_EQ(BootedUser()->allEquipItems.Last()->MasterID, kHazelStaff);
}

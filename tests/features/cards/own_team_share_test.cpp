// The player's own hero, wherever a record brings a copy of it, reads as the card menu shows it: with the share that
// its team mates of the same job and element give it. Another player's hero reads as their record says.

#include "battle/model/battle_seed.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/card_info.h"
#include "core/json_binding.h"
#include "core/record_copy.h"
#include "core/rooms/room_states.h"
#include "data/player/battle_setting.h"
#include "data/player/event_records.h"
#include "data/player/reward_data.h"
#include "features/gacha/gacha_card.h"
#include "features/gacha/selection_gacha.h"
#include "features/online/pvp/pvp_loading.h"
#include "features/online/pvp/pvp_scene.h"
#include "features/online/pvp/sparring/online_user_viewer.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/cards/card_viewer_simple.h"

namespace {

// Gives the player two knights, lets several screens build a card from a record, and compares the
// attack each shows with one worked out directly. MenuAttack supplies the figure with the team
// share, and a plain rebuild inside the test supplies the one without it. The sparring and duel
// rows send the same card under two owner ids, so only the owner can make their results differ.
// The constructor names the player "me" and fills their cards first, because the records and both
// figures depend on it.
class OwnTeamShare : public ScreenTest {
 protected:
  // Two fire knights: the first (card 1) gets a share of the second (card 2).
  OwnTeamShare() {
    user->objectId = "me";
    user->allCards.Clear();
    for (const auto& [id, master, level] : {std::tuple(1, 0, 30), std::tuple(2, 27, 40)}) {
      const auto card = New<CardInfo>();
      card->ID = id;
      card->MasterCardID = master;
      card->Level = level;
      card->UpdateBasicInfo(0, false);
      user->allCards.Add(card);
    }
  }

  // The first knight's attack on the card menu, with `copies` more copies of it.
  int MenuAttack(int copies = 0) const {
    // The sums are done on a deep copy, so the player's own card keeps its Plus and stats from one
    // call to the next. The team bonus comes last, on top of the rebuilt stats; `bare` in the test
    // is the same sequence without that step.
    const Ref<CardInfo> card = Util::DeepCopy(user->allCards[0]);
    card->Plus += copies;
    card->ResetStat();
    card->UpdateBasicInfo(0, false);
    card->CalcTeamBonus(user);
    return card->GetStat(StatType::Atk);
  }

  // Number, master card and level match the first card of the constructor, so a difference in
  // attack cannot come from the record itself.
  static constexpr const char* kKnight = R"({"ID": 1, "MasterCardID": 0, "Level": 30})";
};

TEST_F(OwnTeamShare, AScreensCopyOfTheOwnHeroHasItsTeamShareAndAnotherPlayersHasNone) {
  const int bare = [&] {
    const Ref<CardInfo> card = Util::DeepCopy(user->allCards[0]);
    card->ResetStat();
    card->UpdateBasicInfo(0, false);
    return card->GetStat(StatType::Atk);
  }();
  // Were the two figures equal, the own rows and the others' rows would expect the same number,
  // and a missing share would go unseen.
  ASSERT_GT(MenuAttack(), bare) << "the fixture's knight has a share";

  // A record of a player by their object id, leading with the first knight's number and master card.
  const auto record = [&](const std::string& owner) {
    // Doubled braces come out single, and the knight's text goes in as an argument: owner "me"
    // gives objectId "me" and Nickname "me#0001".
    return Format(R"({{"objectId": "{0}", "Nickname": "{0}#0001", "Level": 30, "RepresentCard": {1}}})", owner,
                  kKnight);
  };
  const auto sparringRow = [&](const std::string& owner) {
    const auto row = Show<OnlineUserViewer>(R"(<Use template="PvP/OnlineUserRow"/>)");
    const auto info = New<OnlineUserInfo>();
    info->id = owner;
    info->status = "idle";
    info->json = record(owner);
    row->Apply(info);
    return row->cardViewer->ci->GetStat(StatType::Atk);
  };
  const auto duelLeader = [&](const std::string& owner) {
    const auto viewer = Show<CardViewerSimple>(R"(<Use template="Cards/SimpleCard" face="Cards/SmallFace"/>)");
    const auto seed = New<BattleSeed>();
    seed->userInfo = Util::DeserializeJson<UserInfo>(record(owner));
    PvPScene::ShowLeaderCard(viewer, seed, user, false);
    return viewer->ci->GetStat(StatType::Atk);
  };

  const auto versusCard = [&](const std::string& owner) {
    const auto viewer = Show<PvPUserViewer>(R"(<Use template="PvP/UserViewer"/>)");
    const auto seed = New<BattleSeed>();
    seed->userInfo = Util::DeserializeJson<UserInfo>(record(owner));
    seed->battleSetting = New<BattleSetting>();
    seed->battleInfo = New<BattleSnapShot>();
    viewer->Apply(seed);
    return viewer->cardViewer->ci->GetStat(StatType::Atk);
  };

  // `shown` is a function, so a screen is built only when its row is reached; `expected` is worked
  // out while the table is filled, before any screen has touched the player.
  struct Row {
    const char* screen;
    std::function<int()> shown;
    int expected;
  };
  const Row rows[] = {
      {"the battle result's cards",
       [&] {
         Dict reply = ParseJson(Format(R"({{"ExpUserCard": [{0}]}})", kKnight)).AsMap();
         const auto rewards = New<RewardData>();
         rewards->Apply(reply, user);
         return rewards->expCards[0]->GetStat(StatType::Atk);
       },
       MenuAttack()},
      {"the sparring lobby's own row", [&] { return sparringRow("me"); }, MenuAttack()},
      {"another player's sparring row", [&] { return sparringRow("other"); }, bare},
      {"the duel's own leader card", [&] { return duelLeader("me"); }, MenuAttack()},
      {"the opponent's leader card", [&] { return duelLeader("other"); }, bare},
      {"the duel's versus screen, own side", [&] { return versusCard("me"); }, MenuAttack()},
      {"the duel's versus screen, opponent's side", [&] { return versusCard("other"); }, bare},
      {"the selection summon's offer",
       [&] {
         // Master card 0 is the knight already owned, so the offer reads as one more copy of it:
         // MenuAttack(1) raises Plus by one before adding the share.
         const auto offer = New<SelectionGachaInfo>();
         offer->SelectionGachaCards = {0};
         user->SelectionGachaList = {offer};
         return SelectionGachaMenu::GetGachaCardList(user, 0)[0]->ci->GetStat(StatType::Atk);
       },
       MenuAttack(1)},
  };
  for (const Row& row : rows) EXPECT_EQ(row.shown(), row.expected) << row.screen;
}

}  // namespace

// The sparring lobby: a house partner's friendly match, two games challenging each other, and a match watched.
#include "app/road/pvp_road.h"

#include <functional>

#include "battle/engine/game_master.h"
#include "battle/model/battle_seed.h"
#include "battle/model/battle_user.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/model/user_buff.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/extra_component_icon.h"
#include "battle/view/widgets/user_info_viewer.h"
#include "data/player/user_info.h"
#include "features/online/pvp/pvp_loading.h"
#include "features/online/pvp/pvp_popups.h"
#include "features/online/pvp/pvp_result.h"
#include "features/online/pvp/pvp_scene.h"
#include "features/online/pvp/sparring/online_user_viewer.h"
#include "features/online/pvp/sparring/pvp_training_page.h"
#include "platform/render/screen.h"
#include "platform/scene/front_end.h"
#include "platform/scene/scene.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/decks/battle_setting_selector.h"
#include "ui/widgets/ranks/rank_widgets.h"

namespace {

// The sparring tab: the house partner in the public channel takes the challenge, and the friendly match is played
// to its end; it changes no record.
TEST_F(PvPRoad, ASparringPartnerTakesTheChallengeAndTheFriendlyMatchIsPlayedToItsEnd) {
  FirstStart();
  const int hero = SeedSecondDeck();
  ASSERT_NE(hero, 0) << "a hero that fits a place of the deck";
  Launch();
  WaitForHub();
  OpenDuels();
  driver->WaitFor("trainingTab");
  Tap("trainingTab");
  driver->WaitFor("user-Bot-Bramble/challenge");
  driver->WaitFor("me");
  // The player's own row is named once the room has brought the player's profile, which follows the record.
  const Handle<PvPTrainingPage> page = Scenes::Find<PvPTrainingPage>();
  const std::string name = Player()->Nickname.substr(0, Player()->Nickname.rfind('#'));
  driver->WaitUntil([&] { return page->me->nickname->GetText() == name; }, "the player's own name");
  EXPECT_EQ(page->me->level->GetText(), ToText(Player()->Level));
  // The deck is picked once the lobby is joined: the match plays that one.
  Tap("arrowNext");
  driver->WaitUntil(
      [] {
        const auto page = Scenes::Find<PvPTrainingPage>();
        return page && page->battleSettingSelector->GetSelectedIndex() == 1;
      },
      "the second deck");
  driver->Wait(0.5f);
  Shot("pvp-training");
  // The lobby lists the inhibitors' monsters as the other tabs do, and the back key returns to it.
  Tap("trainingMonsters");
  driver->WaitUntil([] { return bool(Scenes::Find<PvPMonsterInfoPopup>()); }, "the inhibitors' monsters");
  driver->Wait(0.5f);
  EXPECT_EQ(Scenes::Find<PvPMonsterInfoPopup>()->grid->GetAllItems<PvPMonsterInfoEntity>().Count(),
            PvPMonsterInfoPopup::MonsterIds().Count());
  driver->Back();
  driver->WaitUntil([] { return !Scenes::Find<PvPMonsterInfoPopup>(); }, "the lobby again");
  driver->WaitFor("user-Bot-Bramble/challenge");
  const int points = Player()->LastPvPSeasonRecord ? Player()->LastPvPSeasonRecord->PvPPoint : 0;
  Tap("user-Bot-Bramble/challenge");
  driver->WaitFor("challenging");
  Shot("pvp-training-challenging");
  // The challenge is told by its panel; the player's own row keeps the status it came with.
  ASSERT_TRUE(page->me->data->status.starts_with("challenging:"));
  EXPECT_TRUE(page->me->statusUI->Find("idle")->IsActive());
  EXPECT_FALSE(page->me->statusUI->Find("challenging")->IsActive());
  // The versus shows a player's card only once it is filled: never a blank card while the room gathers its seeds,
  // and each level badge keeps the look the scene gave it.
  int blank = 0;  // frames that showed a player's card or name line with no one in it
  driver->WaitUntil(
      [&blank] {
        const auto loading = Scenes::Find<PvPLoading>();
        if (!loading) return false;
        for (const auto& viewer : loading->userViewers) {
          const bool shown = viewer->nickname->IsActiveInScene() || viewer->cardViewer->IsActiveInScene();
          blank += shown && viewer->nickname->GetText().empty();
        }
        return loading->VSEff->IsActiveInScene();
      },
      "the versus");
  EXPECT_EQ(blank, 0) << "a blank player's card was shown";
  for (const auto& viewer : Scenes::Find<PvPLoading>()->userViewers) {
    EXPECT_FALSE(viewer->nickname->GetText().empty());
    EXPECT_EQ(viewer->levelBG->SpriteName(), "new_social_btn_replay") << viewer->nickname->GetText();
  }
  Shot("pvp-training-versus");
  Handle<GameView> mine;
  driver->WaitUntil(
      [&mine] {
        mine = Match() ? Match()->mapGameViews.GetOr(Player()->objectId) : nullptr;
        return mine && mine->master;
      },
      "the player's board");
  EXPECT_TRUE(mine->master->User()->cardinfos.Any([hero](const auto& card) { return card->MasterCardID == hero; }))
      << "the player's board holds the hero of the deck picked in the lobby";
  // A friendly match shows each side's card under its name, on its side, and no tier.
  for (int side = 0; side < 2; ++side) {
    const Ref<BattleSeed>& seed = Match()->seeds[side];
    const Handle<CardViewerSimple>& card = side == 0 ? Match()->repCard1 : Match()->repCard2;
    ASSERT_TRUE(seed->userInfo->RepresentCard) << seed->userInfo->GetNickname();
    EXPECT_TRUE(card->GetNode()->IsActiveInScene()) << seed->userInfo->GetNickname();
    ASSERT_TRUE(card->ci);
    EXPECT_EQ(card->ci->MasterCardID, seed->userInfo->RepresentCard->MasterCardID) << seed->userInfo->GetNickname();
    EXPECT_FALSE((side == 0 ? Match()->pvpTier1 : Match()->pvpTier2)->GetNode()->IsActiveInScene());
  }
  EXPECT_LT(Match()->repCard1->GetNode()->WorldPosition().x, Match()->repCard2->GetNode()->WorldPosition().x)
      << "each under its own name";
  driver->WaitUntil([] { return !Match()->currentTurn.empty(); }, "the first turn");
  driver->Wait(1.5f);
  Shot("pvp-training-match");
  // The marks of a board's top left, the rules in force ("2") and a buff ("40%"), stand beside the player's card at
  // each size, clear of it (both boards come into view under it), and clear of the turn's time at the top middle as
  // it grows over the last seconds, with four rules folded behind the "+".
  const Handle<GameView> other = Match()->gameViews.Find([&](const Handle<GameView>& view) { return view != mine; });
  const auto mark = [&](int id) {
    for (const Handle<GameView>& board : {mine, other}) {
      board->extraComponentIconController->AddIcon(id, "SkillMeteor", 3, "2", false, false);
      const Ref<UserBuff> buff = New<UserBuff>();
      buff->ID = id;
      buff->buffType = BuffType::IncreaseAttack;
      buff->value = 0.4;
      buff->lifeTime = 2;
      buff->name = "Rally";
      board->userInfo->UpdateUserMagicIcon({buff});
    }
  };
  // While `look` runs, the time stands at its largest: under a second and a half left.
  const auto atTheLargestTime = [&](const std::function<void()>& look) {
    const float left[] = {mine->ccc->remainTime, other->ccc->remainTime};
    mine->ccc->remainTime = other->ccc->remainTime = 1.45f;
    look();
    mine->ccc->remainTime = left[0];
    other->ccc->remainTime = left[1];
  };
  int id = 9000;
  while (id < 9004) mark(++id);
  for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
    Screen::SetSize(width, height);
    std::optional<Rect> card;
    List<Rect> times;
    List<std::pair<std::string, Rect>> rules, buffs;
    atTheLargestTime([&] {
      driver->Wait(0.2f);
      for (const SeenWidget& seen : game->GetFrontEnd().VisibleWidgets()) {
        if (seen.node->IsInside(Match()->repCard1->GetNode()->Parent())) {
          card = card ? card->Union(seen.place) : seen.place;
        }
        for (const Handle<GameView>& board : {mine, other}) {
          if (seen.node->IsInside(board->extraComponentIconController->GetNode())) rules.Add({seen.text, seen.place});
          if (seen.node->IsInside(board->userInfo->userBuffTable->GetNode())) buffs.Add({seen.text, seen.place});
          if (seen.node == board->remainTimeText->GetNode() && !seen.text.empty()) times.Add(seen.place);
        }
      }
    });
    const std::string at = Format("{0}x{1}", width, height);
    ASSERT_TRUE(card) << at;
    EXPECT_FALSE(times.Empty()) << "the turn's time shown, " << at;
    EXPECT_TRUE(rules.Any([](const auto& one) { return one.first == "+"; })) << at;
    EXPECT_TRUE(rules.Any([](const auto& one) { return one.first == "2"; })) << at;
    EXPECT_TRUE(buffs.Any([](const auto& one) { return one.first == "40%"; })) << at;
    rules.AddRange(buffs);
    for (const auto& [text, place] : rules) {
      EXPECT_FALSE(place.Overlaps(*card)) << "\"" << text << "\" over the card at " << at;
      for (const Rect& time : times) EXPECT_FALSE(place.Overlaps(time)) << "\"" << text << "\" over the time at " << at;
    }
  }
  atTheLargestTime([&] { Shot("pvp-training-marks"); });
  PlayMatch();
  // A friendly match tells its end in a word and goes back to the lobby, where the room frees both sides again.
  driver->WaitUntil([] { return !Match(); }, "the way back to the lobby");
  EXPECT_FALSE(Scenes::Find<PvPResult>());
  driver->WaitFor("user-Bot-Bramble/challenge");
  driver->WaitUntil(
      [] {
        const auto page = Scenes::Find<PvPTrainingPage>();
        return page && page->me->data && page->me->data->status == "idle";
      },
      "the player free again");
  Shot("pvp-training-after");
  EXPECT_EQ(Player()->LastPvPSeasonRecord ? Player()->LastPvPSeasonRecord->PvPPoint : 0, points) << "a friendly match";
  ExpectNoNotYet("the sparring lobby");
}

// The match's boards stand open a while before the room plays, with no battle in them yet. The back key then asks
// whether to leave the match, as it does on the match itself, and a yes leaves it whole: no board, no cover.
TEST_F(PvPRoad, TheBackKeyBeforeAFriendlyMatchPlaysAsksToLeaveItAndLeavesNothingBehind) {
  FirstStart();
  OpenDuels();
  driver->WaitFor("trainingTab");
  Tap("trainingTab");
  driver->WaitFor("user-Bot-Bramble/challenge");
  Tap("user-Bot-Bramble/challenge");
  driver->WaitUntil([] { return static_cast<bool>(Match()); }, "the match");
  // The room may play a moment after the boards open: the road holds the match's start back, so that the boards
  // stay as they stand in that moment.
  Match()->started = true;
  driver->WaitUntil([] { return Match() && Match()->gameViews.Count() == 2; }, "the boards");
  ASSERT_FALSE(Match()->gameViews.Last()->master) << "no battle in the boards yet";
  driver->Back();
  driver->WaitFor("YesNoPopupBox/yes");
  Tap("YesNoPopupBox/yes");
  driver->WaitUntil([] { return !Match(); }, "the way back to the lobby");
  EXPECT_FALSE(Scenes::Find<GameView>()) << "both boards closed with the match";
  driver->WaitFor("user-Bot-Bramble/challenge");
  ExpectNoNotYet("the sparring lobby");
  ExpectTheChannelBoxPutAwayByTheHubsBackButton();
}

// Two games in the sparring lobby: the second challenges the first by its row, the first takes the challenge, and
// the second gives the friendly match up once it is under way.
const std::string kSparringGame = std::string(kToTheDuels) + R"(wait-for trainingTab
tap trainingTab
wait-for user-{0}/challenge
tap user-{0}/challenge
)" + kGiveUp;

TEST_F(PvPRoad, TwoGamesOnOneServerChallengeEachOtherInTheSparringLobby) {
  FirstStart();
  OpenDuels();
  driver->WaitFor("trainingTab");
  Tap("trainingTab");
  driver->WaitFor("user-Bot-Bramble/challenge");
  const std::string me = Player()->objectId;

  // The longest name a player may take, to see that the lobby's rows and panels hold it.
  const auto other = StartSecondGame("Wenceslauswynn", Format(kSparringGame, me));
  // The second game has a newcomer's start to make first.
  ASSERT_TRUE(WaitInRealTime([this] { return driver->IsVisible("challenged/accept"); }, 120))
      << "challenged by the other game";
  Shot("pvp-training-challenged");
  const auto page = Scenes::Find<PvPTrainingPage>();
  ASSERT_TRUE(page && page->challengedUser->data);
  const std::string theirs = page->challengedUser->data->id;
  EXPECT_FALSE(theirs.starts_with("Bot")) << "the other game, not a house partner";
  Tap("challenged/accept");
  driver->WaitUntil([] { return Match() && Match()->started && Match()->seeds.Count() == 2; }, "the match");
  EXPECT_TRUE(Match()->seeds.Any([&](const Ref<BattleSeed>& seed) { return seed->userInfo->objectId == theirs; }));

  // The other game gives up: the room says who won, and the first game is back in the lobby.
  EXPECT_TRUE(WaitInRealTime([] { return !Match(); }, 60)) << "the match ended";
  driver->WaitFor("user-Bot-Bramble/challenge");
  ExpectNoNotYet("the sparring lobby");
  ExpectTheChannelBoxPutAwayByTheHubsBackButton();
}

// A second game challenges a house partner in the sparring lobby and lets its turns run out; the first game finds
// the match on the partner's row and watches it. The second game stays until the road ends it, however slow the
// machine: its turns run out long after a watcher comes.
const std::string kBusyGame = std::string(kToTheDuels) + R"(wait-for trainingTab
tap trainingTab
wait-for user-Bot-Isolde/challenge
tap user-Bot-Isolde/challenge
wait-for otherBoard
wait 600
)";

TEST_F(PvPRoad, AMatchOfTheSparringLobbyIsWatchedFromItsPlayersRow) {
  FirstStart();
  OpenPvPMenu();
  Tap("trainingTab");
  driver->WaitFor("user-Bot-Bramble/challenge");
  const auto other = StartSecondGame("Wenceslauswynn", kBusyGame);
  // The second game has a newcomer's start to make first.
  ASSERT_TRUE(WaitInRealTime([this] { return driver->IsVisible("watch"); }, 120)) << "a match to watch";
  Shot("pvp-training-battle");
  Tap("watch");
  driver->WaitUntil([] { return Match() && Match()->observer; }, "the watched match");
  driver->WaitFor("otherBoard");
  driver->Wait(3);
  Shot("pvp-training-watching");
  EXPECT_TRUE(Match()->observer) << "a watcher sends no move";
  ExpectNoNotYet("the watched match");
}

}  // namespace

namespace {

// The other way round: the first game challenges a second game that waits in the lobby, and the second takes it
// a while later. Each side counts its ten seconds from when it sees the challenge, and the challenger calls it off
// when its own run out, so the accept leaves room for a slow second game to see the challenge late.
const std::string kChallengedGame = std::string(kToTheDuels) + R"(wait-for trainingTab
tap trainingTab
wait-for-outside 120 challenged/accept
wait 4
tap challenged/accept
)" + kGiveUp;

TEST_F(PvPRoad, ASecondGameTakesTheFirstGamesChallengeAtItsFirstAccept) {
  FirstStart();
  OpenDuels();
  driver->WaitFor("trainingTab");
  Tap("trainingTab");
  driver->WaitFor("user-Bot-Bramble/challenge");
  const auto other = StartSecondGame("Wenceslauswynn", kChallengedGame);
  std::string theirs;
  ASSERT_TRUE(WaitInRealTime(
      [&theirs] {
        const auto page = Scenes::Find<PvPTrainingPage>();
        for (const auto& row : page->onlineUserViewers) {
          if (row->data && !row->data->id.starts_with("Bot")) theirs = row->data->id;
        }
        return !theirs.empty();
      },
      120))
      << "the other game in the lobby";
  driver->Wait(3);
  Tap(Format("user-{0}/challenge", theirs));
  ASSERT_TRUE(WaitInRealTime([] { return Match() && Match()->started && Match()->seeds.Count() == 2; }, 60))
      << "the match, at the other game's first accept";
  EXPECT_TRUE(WaitInRealTime([] { return !Match(); }, 60)) << "the match ended";
}

}  // namespace

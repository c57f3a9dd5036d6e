#pragma once

#include "server/calls/battle_road.h"

struct BattleSetting;
struct CardInfo;

// What the staged modes share on the server, around the battle road:
//
//   "<Mode>Start": check, Charge, StartModeBattle
//   "<Mode>End":   FinishBattle, PickThreeCards, TrainCards, pay
//
// A start or an end sent again after a lost answer is the service's to answer, from the answer it kept; any other
// second end is refused.

// Opens a battle whose seed the mode made itself, such as an arena run's, in place of the open one.
void KeepStartedSeed(CloudCall& call, const Dict& seed);

// StartBattle, dealing the three cards of the pick that follows a win: `PreDefinedThreeCards` are indexes into the
// starting cards. A mode whose wins have no pick deals none.
enum class AfterWin { Pick, NoPick };
Ref<BattleSnapShot> StartModeBattle(CloudCall& call, BattlePlan plan, AfterWin afterWin = AfterWin::Pick);

// A dungeon that keeps stars as the campaign does, as an outpost's and a monster dungeon's battles do.
// Keeps the best stars and the fewest turns of a won battle `id` among the player's records under `key`, and answers
// the stars it had before (0 for none).
int KeepBestRecords(UserInfo& user, const std::string& key, int id, int stars, int turns);
// The stamina booster, which only a dungeon with every star takes, once the player has it open; refused otherwise.
void RequireBooster(CloudCall& call, int stars);
// Starts a starred dungeon's battle for `stamina`, twice that under the booster, which the battle and its end are told
// of. The helper's card joins the deck when the start names one.
void StartStarredBattle(CloudCall& call, BattlePlan plan, int stamina, bool booster);
// The player whose continues a won battle's stars count. Continues are forgotten when the battle closes, so this
// stand-in has those of the battle's own record.
Ref<UserInfo> ContinuesOf(const FinishedBattle& battle);
// What the reply of a win in it says, and the rest of its keys left empty.
struct StarredWin {
  int cardExp = 0;
  float multiplier = 1;  // the pick's, on the card experience and gold
  int oldStars = 0;
  int stars = 0;  // the best, with this win
  int totalStars = 0;
  int mostTotalStars = 0;
  List<Value> rewards;
};
// Answers the win.
void AnswerStarredWin(CloudCall& call, const StarredWin& win);

// A win that trains its pick and keeps no stars, as an event's dungeon's and an invasion's normal battle's: its answer.
void AnswerPickedWin(CloudCall& call, int cardExp, float multiplier, const List<Value>& rewards);

// The three cards that a win trains, after the player's swaps, as the game's pick shows them.
struct ThreeCardPick {
  List<Ref<CardInfo>> cards;  // the player's own cards
  float multiplier = 1;
};
// The places of a new pick among `places` cards of a deck: three, or all of a smaller deck.
List<int> DealThreeCards(int places);
// Whether the battle whose pick this is brings the pick's lesson, by the server's own records.
enum class PickLesson { Off, On };
// The pick after the player's swaps of "Rejected" places: each is drawn again in turn among the `places` cards, and the
// new card may be none of the three. Swaps cost `price` friend points, unless "FreeMulligan" asks for them free: a
// member of two memberships has them so without an advert; after an advert ("ByAd") they are free in the pick's lesson,
// and otherwise up to ConstValue.DungeonResultMulliganAdCount times a server day, which the server counts
// ("NO_MORE_ADS" past it). The game's word never makes a swap free by itself. In the lesson a swap never lowers the
// multiplier that the places make by the limited `base` multipliers, where another card can keep it.
List<int> SwapThreeCards(CloudCall& call, List<int> picks, int places, int price, PickLesson lesson = PickLesson::Off,
                         const List<double>& base = {});
// The three cards that the win trains, dealt at the start and swapped as SwapThreeCards says.
ThreeCardPick PickThreeCards(CloudCall& call, const BattleSnapShot& origin, int price,
                             PickLesson lesson = PickLesson::Off);

// Gives each card `exp`, up to its highest level, and answers with "ExpUserCard" and "LevelUpCard".
void TrainCards(CloudCall& call, const List<Ref<CardInfo>>& cards, int exp);
// The basic reward of a win through its pick: the card experience and the gold, each by the level's multiplier and
// then the pick's, the experience trained into the pick's cards and the gold, if any, granted into `rewards` as the
// "BasicReward". Gives the card experience paid.
int PayBasics(CloudCall& call, List<Value>& rewards, const ThreeCardPick& pick, int cardExp, int gold,
              double levelMultiplier = 1);

// The card of "FriendInfoID" that joins the deck, "FriendCardID" naming it, in the form that "AdditionalCards" holds.
// An event friend's hero is the running event's, made by the server. A friend's hero lends once in a cool-down of
// ConstValue.FriendUseCooltime hours, an event's once in FriendCardEventUseCoolTime; another player's at any time.
Dict BorrowFriendCard(CloudCall& call);

// The combinations that the deck's masteries make stronger, by name: what a pick without a battle multiplies by.
Dict DeckCombinationValues(const BattleSetting& deck);

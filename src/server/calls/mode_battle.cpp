/*
 * Carries a staged mode's battle from its start to its paid win. The start deals a few places of
 * the starting deck into the player's `PreDefinedThreeCards`; the end reads them back, lets the
 * player swap some, turns the places into the player's own cards and takes the multiplier from
 * those same places, and the cards are then trained and the gold granted. A place is an index into
 * the starting cards, not a card id, so it means something only beside the snapshot of the same
 * battle. Around this path stand the charges, the helper's card, the star records and the replies.
 */
#include "server/calls/mode_battle.h"

#include "battle/engine/three_card_pick.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_user.h"
#include "battle/model/card_info.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/outpost_rules.h"
#include "data/player/battle_setting.h"
#include "server/accounts/secrets.h"
#include "server/calls/cloud_call.h"
#include "server/calls/event_friends.h"
#include "server/calls/helper_rest.h"
#include "server/calls/server_day.h"
#include "server/calls/social_graph.h"
#include "server/calls/wallet.h"
#include "server/players/player_records.h"

namespace {

constexpr int kPickedCards = 3;
// The two notes belong together: the count below holds only for the day kept under this key, and
// starts again at 0 when that day turns.
constexpr const char* kAdSwapDayNote = "PickAdSwapDay";
constexpr const char* kAdSwapsNote = "PickAdSwaps";  // on that day

// A place in the starting deck that the pick does not hold yet.
int DrawPlace(const List<int>& taken, int places) {
  // Gathering the free places first lets a single draw settle it: of 5 places with 0 and 3 taken,
  // the list is {1, 2, 4} and the draw is an index into it.
  List<int> free;
  for (int place = 0; place < places; ++place) {
    if (!taken.Contains(place)) free.Add(place);
  }
  // A deck of three cards or fewer is wholly in the pick, so a swap there ends here.
  if (free.Empty()) throw ArgumentError("no card is left to pick");
  return free[Secrets::RandomBelow(free.Count())];
}

// The lesson's change, which shows what a change is for, never lowers the combination: the new card of `slot` is drawn
// among the places that keep the pick's multiplier at least where it was, or, where none does, among those that give
// the best one left.
int DrawLessonPlace(const List<int>& picks, int slot, int places, const List<double>& base) {
  const auto multiplierWith = [&](int place) {
    List<int> trial = picks;
    trial[slot] = place;
    // The floor of 1 is the one PickThreeCards pays by, so places that make less than 1 count as
    // equal here too.
    return std::max(ThreeCardPickRules::MultiplierOfPlaces(base, trial), 1.0f);
  };
  const float before = std::max(ThreeCardPickRules::MultiplierOfPlaces(base, picks), 1.0f);
  float best = 0;
  List<int> keeping;
  List<int> bestLeft;
  for (int place = 0; place < places; ++place) {
    // The pick still holds the rejected place, so the card being changed cannot come back into its
    // own slot.
    if (picks.Contains(place)) continue;
    const float with = multiplierWith(place);
    if (with >= before) keeping.Add(place);
    // `bestLeft` holds the ties for the best so far. With 1.5 before and free places giving 1.2,
    // 1.4 and 1.4, `keeping` stays empty, the first 1.4 clears the list, the second joins it, and
    // the draw is between those two.
    if (with > best) {
      best = with;
      bestLeft.Clear();
    }
    if (with == best) bestLeft.Add(place);
  }
  const List<int>& drawn = keeping.Empty() ? bestLeft : keeping;
  if (drawn.Empty()) throw ArgumentError("no card is left to pick");
  return drawn[Secrets::RandomBelow(drawn.Count())];
}

void Train(CardInfo& card, int exp) {
  // Experience is summed over all levels here and stops one short of the highest level's total: if
  // that total is 1000, a card at 950 that gains 100 ends at 999, not 1050.
  const int total = std::min(card.exp() + exp, card.GetAccExp(card.maxLevel()) - 1);
  card.SetLevel(card.GetLevelFromExp(total));
  // The level has to be set first, since this line reads the new one to take off what the levels
  // below it cost.
  card.SetCurrentExp(total - card.GetAccExp(card.level() - 1));
}

}  // namespace

List<int> DealThreeCards(int places) {
  // Each draw leaves out the earlier ones, so the places are distinct. The loop's bound keeps a
  // small deck from running out of places: 2 places give a pick of two, and 0 give an empty one.
  List<int> picks;
  while (picks.Count() < std::min(kPickedCards, places)) picks.Add(DrawPlace(picks, places));
  return picks;
}

List<int> SwapThreeCards(CloudCall& call, List<int> picks, int places, int price, PickLesson lesson,
                         const List<double>& base) {
  const List<int> rejected = call.params.Has("Rejected") ? call.params.Ints("Rejected") : List<int>();
  // Checked before anything is charged. A repeat shows by its first position: in [0, 2, 0] the
  // last entry stands at index 2 but is found at 0, so the list is refused.
  for (int index = 0; index < rejected.Count(); ++index) {
    if (!picks.HasIndex(rejected[index]) || rejected.IndexOf(rejected[index]) != index) {
      Parameters::Refuse("Rejected", "distinct places of the pick");
    }
  }
  if (rejected.Empty()) return picks;
  const bool free = call.params.Has("FreeMulligan") && call.params.Bool("FreeMulligan");
  const bool byAd = call.params.Has("ByAd") && call.params.Bool("ByAd");
  if (!free) {
    // The price is for the whole call: one rejected place costs as much as three.
    Charge(call, "FriendPoint", price);
  } else if (!byAd) {
    call.Require(call.user()->IsDoubleMember(call.now), "NOT_DOUBLE_MEMBERSHIP");
  } else if (lesson == PickLesson::Off) {
    // The game can only say that an advert ran: the server holds the day's count of such swaps.
    Dict& notes = call.notes();
    // The day has to turn before the count is read, or yesterday's swaps would use up today's.
    // With a limit of 3, a count of 2 still passes and is kept as 3, and the next call is refused.
    if (TurnTheDay(notes, kAdSwapDayNote, call.now)) notes.Set(kAdSwapsNote, 0);
    const int used = notes.GetOr(kAdSwapsNote, 0).To<int>();
    call.Require(used < MasterTable::Const()->DungeonResultMulliganAdCount, "NO_MORE_ADS");
    notes.Set(kAdSwapsNote, used + 1);
  }
  // `picks` changes between draws. From [0, 1, 2] with 0 and 1 rejected, slot 0 may draw 4, giving
  // [4, 1, 2]; slot 1 then cannot draw 4, but may draw place 0, which has become free.
  for (const int slot : rejected) {
    picks[slot] = lesson == PickLesson::On ? DrawLessonPlace(picks, slot, places, base) : DrawPlace(picks, places);
  }
  return picks;
}

Ref<BattleSnapShot> StartModeBattle(CloudCall& call, BattlePlan plan, AfterWin afterWin) {
  const Ref<BattleSnapShot> origin = StartBattle(call, plan);
  if (afterWin == AfterWin::NoPick) return origin;
  // The deal waits for the battle to start because the snapshot tells how many starting cards
  // there are.
  call.user()->PreDefinedThreeCards = DealThreeCards(ThreeCardPickRules::StartingCards(*origin).Count());
  return origin;
}

void KeepStartedSeed(CloudCall& call, const Dict& seed) {
  // The drop names no battle, so it has to come before the new one is kept.
  OpenBattle::Drop(call);
  const OpenBattle battle{.seed = seed};
  battle.Keep(call);
}

void RequireBooster(CloudCall& call, int stars) {
  constexpr int kEveryStar = 3;
  call.Require(stars >= kEveryStar && call.user()->CheckOpen("StaminaBooster"), "BOOSTER_NOT_OPEN");
}

void StartStarredBattle(CloudCall& call, BattlePlan plan, int stamina, bool booster) {
  plan.battleInfo.Set("StaminaBooster", booster);  // the battle drops card pieces twice as often
  plan.notes.Set("Booster", booster);
  // The helper is borrowed before the stamina is charged, so a refused helper stops the start
  // first. A stamina of 10 then costs 20 under the booster.
  if (call.params.Has("FriendInfoID")) plan.seedFields.Set("AdditionalCards", List<Value>{BorrowFriendCard(call)});
  Charge(call, "Stamina", stamina * (booster ? 2 : 1));
  StartModeBattle(call, std::move(plan));
}

Ref<UserInfo> ContinuesOf(const FinishedBattle& battle) {
  const auto continued = New<UserInfo>();
  continued->CashContinueTime = battle.started.continues.Count();
  return continued;
}

int KeepBestRecords(UserInfo& user, const std::string& key, int id, int stars, int turns) {
  // Records are lists indexed by battle id, so gaps are filled up to `id`: a list of 2 written at
  // id 4 gets blanks at 2 and 3. The blank is 0 for stars and -1 for turns, which marks a battle
  // not yet won.
  const auto set = [id](List<int>& records, int value, int blank) {
    while (records.Count() <= id) records.Add(blank);
    records[id] = value;
  };
  const int oldStars = std::max(user.GetModStarRecord(key, id), 0);
  // Both old values are read before either list is written. A negative one must not reach the
  // minimum, where it would win for good: -1 and 7 turns keep 7, while 5 and 7 keep 5.
  const int oldClear = user.GetModClearRecord(key, id);
  set(*user.ModStarRecord->GetRecord(key), std::max(oldStars, stars), 0);
  set(*user.ModClearRecord->GetRecord(key), oldClear < 0 ? turns : std::min(oldClear, turns), -1);
  return oldStars;
}

void AnswerStarredWin(CloudCall& call, const StarredWin& win) {
  call.reply.Set("CardExp", win.cardExp);
  call.reply.Set("CardExpMultiplier", static_cast<double>(win.multiplier));
  call.reply.Set("OldStar", win.oldStars);
  call.reply.Set("Star", win.stars);
  call.reply.Set("TotalStar", win.totalStars);
  call.reply.Set("MaxTotalStar", win.mostTotalStars);
  call.reply.Set("CardExpCombination", List<Value>());
  call.reply.Set("Rewards", win.rewards);
  call.reply.Set("DroppedRewards", List<Value>());
}

void AnswerPickedWin(CloudCall& call, int cardExp, float multiplier, const List<Value>& rewards) {
  call.reply.Set("CardExp", cardExp);
  call.reply.Set("CardExpMultiplier", static_cast<double>(multiplier));
  call.reply.Set("CardExpCombination", List<Value>());
  call.reply.Set("Rewards", rewards);
  call.reply.Set("DroppedRewards", List<Value>());
}

ThreeCardPick PickThreeCards(CloudCall& call, const BattleSnapShot& origin, int price, PickLesson lesson) {
  const Ref<UserInfo> user = call.user();
  const List<int> starting = ThreeCardPickRules::StartingCards(origin);
  List<int> picks = user->PreDefinedThreeCards;
  // A pick that does not fit this deck, such as an empty one or one with a place past its end, is
  // replaced by a new deal rather than refused.
  if (picks.Count() != std::min(kPickedCards, starting.Count()) ||
      !picks.All([&](int place) { return starting.HasIndex(place); })) {
    picks = DealThreeCards(starting.Count());
  }

  const List<double> base = ThreeCardPickRules::LimitedBaseMultiplier(origin.User->BaseMultiplier);
  picks = SwapThreeCards(call, picks, starting.Count(), price, lesson, base);
  // The pick is spent here, so a later win cannot train by it again.
  user->PreDefinedThreeCards.Clear();

  ThreeCardPick pick;
  const List<int> ids = picks.Select([&](int place) { return starting[place]; });
  for (const int id : ids) {
    // A starting card that the player does not own is left out of the training, yet its place
    // still counts in the multiplier below.
    if (const Ref<CardInfo> card = user->GetCardInfo(id)) pick.cards.Add(card);
  }
  pick.multiplier = std::max(ThreeCardPickRules::MultiplierOfPlaces(base, picks), 1.0f);
  call.reply.Set("MulliganCard",
                 pick.cards.Select([](const Ref<CardInfo>& card) { return Value(PlayerRecords::FullForm(*card)); }));
  return pick;
}

void TrainCards(CloudCall& call, const List<Ref<CardInfo>>& cards, int exp) {
  List<Value> levelledUp;
  for (const Ref<CardInfo>& card : cards) {
    // Training changes the card itself, so the old level has to be read first.
    const int before = card->level();
    Train(*card, exp);
    call.ChangedInPlace(*card);
    if (card->level() > before) levelledUp.Add(card->ID);
  }
  call.reply.Set("ExpUserCard",
                 cards.Select([](const Ref<CardInfo>& card) { return Value(PlayerRecords::FullForm(*card)); }));
  call.reply.Set("LevelUpCard", levelledUp);
}

int PayBasics(CloudCall& call, List<Value>& rewards, const ThreeCardPick& pick, int cardExp, int gold,
              double levelMultiplier) {
  // The experience and the gold go through the same formula, each from its own base. The
  // experience is returned because the reply states the amount paid, not the base.
  const int paidExp = OutpostRules::PaidAmount(cardExp, levelMultiplier, pick.multiplier);
  const int paidGold = OutpostRules::PaidAmount(gold, levelMultiplier, pick.multiplier);
  TrainCards(call, pick.cards, paidExp);
  if (paidGold > 0) rewards.Add(Grant(call, GeneralReward("Gold", paidGold), "BasicReward"));
  return paidExp;
}

Dict BorrowFriendCard(CloudCall& call) {
  const std::string friendId = call.params.Text("FriendInfoID");
  call.Require(friendId != call.user()->objectId, "TOAST_CAN_NOT_TOGETHER");
  const bool lent = EventFriends::Names(friendId);
  Ref<CardInfo> card;
  if (lent) {
    card = EventFriends::Borrow(call, friendId);
  } else {
    const Ref<UserInfo> lender = call.OtherUser(friendId);
    card = lender->GetCardInfo(lender->RepresentCardID);
  }
  // The card must still be the one the player chose: if the lender now shows another, the start is
  // refused.
  call.Require(card && card->objectId == call.params.Text("FriendCardID"), "INVALID_FRIEND_CARD");

  // A friend's hero and an event's rest after they lend; another player's lends again at once.
  const Ref<UserInfo> user = call.user();
  if (lent || SocialGraph(call).AreFriends(user->objectId, friendId)) {
    const std::optional<DateTime> resting = HelperRestsUntil(*user, friendId);
    call.Require(!resting || *resting <= call.now, "FRIEND_IN_COOLTIME");
    // The older use goes before the new one is added, so the list holds one entry for each lender.
    user->LastFriendUsedTime.RemoveAll([&](const List<Value>& use) { return use.GetOr(0) == Value(friendId); });
    user->LastFriendUsedTime.Add(List<Value>{friendId, call.now});
  }
  return PlayerRecords::FullForm(*card);
}

Dict DeckCombinationValues(const BattleSetting& deck) {
  constexpr int kCombinationMasteries = 8;  // Double to Earth
  Dict values;
  // A deck with fewer masteries gives no values at all rather than some of them.
  if (deck.Mastery.Count() < kCombinationMasteries) return values;
  // The index serves both as the enum's value and as the place in `Mastery`, so the two must keep
  // the same order.
  for (int type = 0; type < kCombinationMasteries; ++type) {
    const std::string name = EnumName(static_cast<MasteryType>(type));
    values.Set(name, BattleUser::MasteryValue(name, deck.Mastery[type]));
  }
  return values;
}

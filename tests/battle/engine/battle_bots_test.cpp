#include "battle/engine/battle_bots.h"
#include "battle/engine/engine_fixture.h"
#include "battle/model/user_action.h"

namespace {

using BattleBotsTest = EngineTest;

// A bound slot's card cannot be taken up on the board, so a bot that names it stalls a driven test: the drag is never
// taken as a move. The slot numbers of the Binding buffs are 1-based: 1 to 3 the field, 4 and 5 the hand.
struct BotCase {
  const char* what;
  Bot bot;
  List<int> boundSlots;
  const char* given;
  const char* move;
};

TEST_F(BattleBotsTest, NoBotNamesTheCardOfABoundSlot) {
  const auto named = [](const UserAction& act) { return Format("{0} {1} {2}", act.Action, act.Param1, act.Param2); };
  for (const BotCase& each : std::initializer_list<BotCase>{
           {"discards the first card", DiscardBot, {}, "", "Discard 0 0"},
           {"passes over a bound first card", DiscardBot, {1}, "", "Discard 1 0"},
           {"and over two", DiscardBot, {1, 2}, "", "Discard 2 0"},
           {"a bound hand does not matter to a discard", DiscardBot, {4, 5}, "", "Discard 0 0"},
           {"attacks blindly with a card it can take up", BlindBot, {1}, "", "Attack 1 0"},
           {"leads with the first of equals", BestCombinationBot, {}, "", "Attack 0 0"},
           {"leads with a card it can take up", BestCombinationBot, {1}, "", "Attack 1 0"},
           {"brings the strong hand card in for the last",
            BestCombinationBot,
            {},
            "c4.AtkCurrent=1000",
            "SwapCard 2 0"},
           {"keeps the bound last card and swaps another",
            BestCombinationBot,
            {3},
            "c4.AtkCurrent=1000",
            "SwapCard 1 0"},
           {"leaves a bound hand card where it is", BestCombinationBot, {4}, "c4.AtkCurrent=1000", "Attack 0 0"},
       }) {
    SCOPED_TRACE(each.what);
    Reset();
    Prepare();
    Arrange(each.given);
    for (const int slot : each.boundSlots) GiveBuff(BuffType::Binding, slot);
    const Ref<UserAction> act = each.bot(*battle);
    ASSERT_TRUE(act);
    EXPECT_EQ(named(*act), each.move);
    EXPECT_TRUE(Act(act->Action, act->Param1, act->Param2)) << "the battle takes the move";
  }
}

}  // namespace

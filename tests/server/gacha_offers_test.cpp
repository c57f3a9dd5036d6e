#include "server/gacha_fixture.h"

namespace {

// Pieces of one tier group by the required count become pieces of the player's own cards of that group, at the group's
// price for each result; a repeat pays nothing more.
TEST_F(GachaFunctions, HeroPiecesSynthesiseByTheirGroup) {
  const ConstValue& rules = *MasterTable::Const();
  const int each = rules.RequireHeroPieceSynthesisCount;
  const int price = rules.HeroPieceSynthesisPrice["Amount00"].As<int>();
  const List<Ref<MasterCard>> common = MasterTable::Instance().MasterCard.Where([](const Ref<MasterCard>& card) {
    return card->isEnabled && card->Tier == 0 && card->SubTier == 0 && card->HeroPieceSynthesisEnable;
  });
  const Ref<MasterCard> rare = MasterTable::Instance().MasterCard.Find(
      [](const Ref<MasterCard>& card) { return card->isEnabled && card->Tier == 1 && card->HeroPieceSynthesisEnable; });
  ASSERT_GE(common.Count(), 2);
  ASSERT_TRUE(rare);
  List<int> ids;
  RunAsFunction([&](CloudCall& call) {
    for (const Ref<MasterCard>& master : {common[0], common[1], rare}) {
      const Ref<CardInfo> card = AddCard(*call.user(), master->ID);
      card->HeroPiece = 2 * each;
      ids.Add(card->ID);
    }
    call.user()->Gold = 10 * price;
  });
  const auto synthesise = [&](const Dict& input, int tier = 0) {
    return Call("SynthesisHeroPiece", {{"InputInfo", input}, {"Tier", tier}, {"SubTier", 0}});
  };
  const Dict input{{Format("{0}", ids[0]), each + 5}, {Format("{0}", ids[1]), each - 5}};
  EXPECT_EQ(synthesise({{Format("{0}", ids[0]), each - 1}}).error, "NOT_ENOUGH_HERO_PIECE_SYNTHESIS");
  EXPECT_EQ(synthesise({{Format("{0}", ids[0]), each}, {Format("{0}", ids[2]), each}}).error, "INVALID_SYNTHESIS");
  EXPECT_EQ(synthesise({{Format("{0}", ids[0]), 3 * each}}).error, "NotEnough_HeroPiece");

  const Ref<UserInfo> before = BootedUser();
  NextCallIsPress("synthesis");
  const Answer first = synthesise(input);
  ASSERT_EQ(first.error, "");
  ASSERT_EQ(first.result["Rewards"].AsList().Count(), 2);
  int gained = 0;
  for (const Value& reward : first.result["Rewards"].AsList()) {
    const Ref<MasterCard> master = MasterTable::Instance().MasterCard[reward["Extra"].As<int>()];
    EXPECT_EQ(master->Tier, 0);
    EXPECT_TRUE(before->allCards.Any([&](const Ref<CardInfo>& card) { return card->MasterCardID == master->ID; }));
    gained += reward["HeroPiece"].As<int>();
  }
  const Ref<UserInfo> after = BootedUser();
  EXPECT_EQ(after->Gold, 8 * price);
  EXPECT_EQ(PiecesOfTier(*after, 0), PiecesOfTier(*before, 0) - 2 * each + gained);
  EXPECT_EQ(after->GetCardInfo(ids[2])->HeroPiece, 2 * each);

  NextCallIsPress("synthesis");
  const Answer again = synthesise(input);
  ASSERT_EQ(again.error, "");
  EXPECT_EQ(ToJson(again.result["Rewards"]), ToJson(first.result["Rewards"]));
  EXPECT_EQ(BootedUser()->Gold, 8 * price);

  // However many of a large group's cards the menu sends, trimmed ones with nothing, each is judged by its own pieces.
  List<Ref<MasterCard>>& masters = MasterTable::Instance().MasterCard;
  for (int more = 0; more < 250; ++more) {
    const Ref<MasterCard> row = Util::DeepCopy(common[0]);
    row->ID = masters.Count();
    masters.Add(row);
  }
  Dict many{{Format("{0}", ids[0]), each}};
  RunAsFunction([&](CloudCall& call) {
    call.user()->GetCardInfo(ids[0])->HeroPiece = each;
    for (int more = masters.Count() - 250; more < masters.Count(); ++more) {
      many.Set(Format("{0}", AddCard(*call.user(), more)->ID), 0);
    }
  });
  const Answer wide = synthesise(many);
  ASSERT_EQ(wide.error, "");
  EXPECT_EQ(wide.result["Rewards"].AsList().Count(), 1);
  EXPECT_EQ(BootedUser()->Gold, 7 * price);
}

// Rolled as often as one likes while it runs, confirmed once: the offer joins the collection and the gacha is settled.
TEST_F(GachaFunctions, ASelectionGachaIsRolledUntilConfirmedOnce) {
  constexpr int kSelection = 31;
  RunAsFunction([](CloudCall& call) { Grant(call, GeneralReward("SelectionGacha", 3)); });
  RunAsFunction([](CloudCall& call) { Grant(call, GeneralReward("SelectionGacha", 3)); });
  const auto roll = [&](int index) {
    return Call("SelectionGacha", {{"GachaShopID", kSelection}, {"GachaIdx", index}}).error;
  };
  const auto confirm = [&](int index) { return Call("SelectionGachaConfirm", {{"GachaIdx", index}}); };
  EXPECT_EQ(Draw(kSelection, "Multi").error, "GACHA_NOT_SOLD") << "it is never bought";
  EXPECT_EQ(Call("SelectionGacha", {{"GachaShopID", kHeroes}, {"GachaIdx", 0}}).error, "INVALID_SELECTION_GACHA");
  EXPECT_EQ(confirm(0).error, "INVALID_SELECTION_GACHA") << "nothing offered yet";

  // Every roll holds the legend that the shipped chance of 1 promises, in its first place.
  ASSERT_EQ(MasterTable::Const()->SelectionGachaLegend.GetOr(0), 1.0f);
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(roll(0), "");
    const int first = BootedUser()->SelectionGachaList[0]->SelectionGachaCards[0];
    ASSERT_GE(MasterTable::Instance().MasterCard[first]->Tier, kGuaranteedTier);
  }
  const List<int> offer = BootedUser()->SelectionGachaList[0]->SelectionGachaCards;
  ASSERT_EQ(offer.Count(), 10);
  NextCallIsPress("confirm");
  const Answer first = confirm(0);
  ASSERT_EQ(first.error, "");
  const List<Value>& added = first.result["AddedCards"].AsList();
  ASSERT_EQ(added.Count(), 10);
  for (int i = 0; i < added.Count(); ++i) EXPECT_EQ(added[i]["MasterCardID"].As<int>(), offer[i]);
  const Ref<UserInfo> after = BootedUser();
  for (const int master : offer)
    EXPECT_TRUE(after->allCards.Any([&](const Ref<CardInfo>& card) { return card->MasterCardID == master; }));

  const int pieces = after->allCards.Sum(&CardInfo::HeroPiece);
  NextCallIsPress("confirm");
  EXPECT_EQ(ToJson(confirm(0).result["AddedCards"]), ToJson(first.result["AddedCards"]));
  EXPECT_EQ(confirm(0).error, "Already_End_Gacha") << "a new press";
  EXPECT_EQ(BootedUser()->allCards.Sum(&CardInfo::HeroPiece), pieces) << "a repeat pays nothing";
  EXPECT_EQ(roll(0), "Already_End_Gacha");
  EXPECT_EQ(BootedUser()->SelectionGachaList.Count(), 2) << "the other gacha keeps its place";

  now = now.AddDays(4);
  EXPECT_EQ(roll(1), "Already_End_Gacha");
}

// A kept offer reads as it was offered, a held hero with the copies before it, while the game that takes the answer
// keeps each card as the server keeps it: a copy of a held hero pays its pieces and leaves its count as it was.
TEST_F(GachaFunctions, AKeptOfferLeavesTheGamesCardsAsTheServerKeepsThem) {
  constexpr int kSelection = 31;
  RunAsFunction([](CloudCall& call) { Grant(call, GeneralReward("SelectionGacha", 3)); });
  ASSERT_EQ(Call("SelectionGacha", {{"GachaShopID", kSelection}, {"GachaIdx", 0}}).error, "");
  const List<int> offer = BootedUser()->SelectionGachaList[0]->SelectionGachaCards;
  // Every hero of the offer but the last is held already, enchanted twice.
  Set([&](UserInfo& user) {
    for (const int master : offer.Take(offer.Count() - 1)) AddCard(user, master)->Plus = 2;
  });
  const Ref<UserInfo> game = BootedUser();
  const Answer kept = Call("SelectionGachaConfirm", {{"GachaIdx", 0}});
  ASSERT_EQ(kept.error, "");
  const List<Value>& rows = kept.result["AddedCards"].AsList();
  ASSERT_GE(rows.Count(), offer.Count());
  const Ref<CardInfo> first =
      game->allCards.Find([&](const Ref<CardInfo>& card) { return card->MasterCardID == offer[0]; });
  EXPECT_EQ(rows[0]["Plus"].As<int>(), first->Plus + 1) << "a held hero's copy as the offer showed it";

  game->ApplyUserDiff(kept.result.AsMap());
  const Ref<UserInfo> server = BootedUser();
  ASSERT_EQ(game->allCards.Count(), server->allCards.Count());
  for (const Ref<CardInfo>& card : server->allCards) {
    const Ref<CardInfo> held = game->GetCardInfo(card->ID);
    ASSERT_TRUE(held) << card->ID;
    EXPECT_EQ(held->Plus, card->Plus) << card->MasterCardID;
    EXPECT_EQ(held->HeroPiece, card->HeroPiece) << card->MasterCardID;
  }
}

// The event gacha's pulls open by day and by chapter; each gives ten cards of its gacha's master row.
TEST_F(GachaFunctions, TheEventGachaGivesTheOpenedPullsAndNoMore) {
  EXPECT_EQ(Call("EventGacha").error, "Already_End_Gacha") << "a player without one";
  Set([&](UserInfo& user) {
    const auto event = New<UserEventGacha>();
    event->Enabled = true;
    event->GachaInfo = Util::DeepCopy(MasterTable::Instance().CardGachaShop[kHeroes]);
    event->GachaInfo->ChanceType = "Myth";  // a copy that the player could have changed counts for nothing
    event->GachaCount = {1, 1, 1};
    event->StartDate = ServerDateTime::FromServerTime(now);
    event->EndDate = ServerDateTime::FromServerTime(now.AddDays(7));
    user.EventGacha = event;
    user.ModClearRecord->Outpost.Clear();
  });
  EXPECT_EQ(Call("EventGacha").error, "NOT_ENOUGH_EVENT_GACHA") << "no chapter cleared yet";
  Set([](UserInfo& user) {
    for (int dungeon = 0; dungeon < 6; ++dungeon) user.ModClearRecord->Outpost.Add(3);  // the first chapter
  });
  now = now.AddDays(1);  // the second day: the first chapter still opens one pull only
  const Ref<UserInfo> start = BootedUser();
  const int open = start->EventGacha->GetRemainCount(start);
  ASSERT_EQ(open, 1);
  const Answer answer = Press("press-1", "EventGacha", {});
  ASSERT_EQ(answer.error, "");
  ASSERT_EQ(answer.result["Cards"].AsList().Count(), 10);
  for (const Value& card : answer.result["Cards"].AsList()) EXPECT_LT(TierOf(card), 4);
  const int heroes = BootedUser()->allCards.Count();
  // The same press sent again after a lost answer brings the same ten heroes and takes no further pull.
  const Answer again = Press("press-1", "EventGacha", {});
  ASSERT_EQ(again.error, "");
  EXPECT_EQ(ToJson(again.result["Cards"]), ToJson(answer.result["Cards"]));
  EXPECT_EQ(BootedUser()->allCards.Count(), heroes);
  EXPECT_EQ(Press("press-2", "EventGacha", {}).error, "NOT_ENOUGH_EVENT_GACHA");
  EXPECT_EQ(BootedUser()->EventGacha->UseCount, open);
  now = now.AddDays(8);
  EXPECT_EQ(Call("EventGacha").error, "Already_End_Gacha");
}

// The running event summon comes with the start of the game: once an occurrence of its event, never over one that
// still runs, and afresh with the next occurrence.
TEST_F(GachaFunctions, TheRunningEventSummonIsHandedOutOnceAnOccurrence) {
  const Ref<EnchantEvent> event = MasterTable::Instance().EnchantEvent.Find(
      [](const Ref<EnchantEvent>& row) { return row && row->Action == "EventGacha"; });
  ASSERT_TRUE(event);
  const List<int> pulls = event->Param["GachaCount"].To<List<int>>();
  const int days = event->Param["Days"].To<int>();
  const auto startedOn = [](const Ref<UserInfo>& user) { return user->EventGacha->StartDate.ToServerTime(); };
  Set([](UserInfo& user) { user.ModClearRecord->Outpost = List<int>::Filled(30, 3); });  // every chapter cleared

  Ref<UserInfo> user = BootedUser();
  ASSERT_TRUE(user->EventGacha && user->EventGacha->Enabled && user->EventGacha->GachaInfo);
  EXPECT_EQ(user->EventGacha->GachaInfo->ID, event->Param["GachaShopID"].To<int>());
  EXPECT_EQ(user->EventGacha->GachaCount, pulls);
  EXPECT_EQ(startedOn(user), now.Date());
  EXPECT_EQ(user->EventGacha->EndDate.ToServerTime(), now.Date().AddDays(days));
  EXPECT_EQ(user->EventGacha->GetRemainCount(user), pulls[0]) << "the first day's pulls";
  ASSERT_EQ(Call("EventGacha").error, "");
  EXPECT_EQ(BootedUser()->EventGacha->UseCount, 1) << "a second start hands out nothing";

  now = now.AddDays(days);
  user = BootedUser();
  EXPECT_EQ(user->EventGacha->UseCount, 1) << "its days are over, and this month's occurrence was given";
  EXPECT_EQ(Call("EventGacha").error, "Already_End_Gacha");

  now = DateTime(2030, 6, 2, 9);
  user = BootedUser();
  EXPECT_EQ(startedOn(user), DateTime(2030, 6, 2)) << "the next month's";
  EXPECT_EQ(user->EventGacha->UseCount, 0);
  now = DateTime(2030, 6, 25);
  EXPECT_EQ(startedOn(BootedUser()), DateTime(2030, 6, 2)) << "June's is over, and was given";

  // One handed out late in a month runs its days into the next, whose own waits for it to end.
  now = DateTime(2030, 7, 24, 9);
  ASSERT_EQ(startedOn(BootedUser()), DateTime(2030, 7, 24));
  ASSERT_EQ(Call("EventGacha").error, "");
  now = DateTime(2030, 7, 24).AddDays(days).AddHours(-1);
  user = BootedUser();
  EXPECT_EQ(startedOn(user), DateTime(2030, 7, 24));
  EXPECT_EQ(user->EventGacha->UseCount, 1);
  now = now.AddHours(2);
  EXPECT_EQ(startedOn(BootedUser()), now.Date()) << "August's, once July's has ended";
}

// A growth pass pays a step once its card reaches the step's grade, the upgraded side only to those who bought it.
TEST_F(GachaFunctions, AGrowthPassPaysEachReachedStepOnce) {
  const Ref<CardInfo> card = BootedUser()->allCards[0];
  const auto pass = New<MasterCardGrowthPass>();
  pass->Enabled = true;
  pass->TargetCardID = card->MasterCardID;
  pass->BeginDate = ServerDateTime::FromServerTime(now.AddDays(-1));
  pass->EndDate = ServerDateTime::FromServerTime(now.AddDays(7));
  for (const auto& [number, grade, gold] : {std::tuple{1, card->Grade, 100}, std::tuple{2, card->Grade + 1, 200}}) {
    const auto step = New<CardGrowthPassReward>();
    step->Step = number;
    step->Grade = grade;
    step->FreePassReward = New<GeneralReward>("Gold", gold);
    step->DiaPassReward = New<GeneralReward>("Cash", gold / 10);
    pass->PassRewards.Add(step);
  }
  MasterTable::Instance().MasterCardGrowthPass = {pass};
  const auto claim = [&](int step, bool upgrade, const std::string& press) {
    return Press(press, "ReqCardGrowthPassReward", {{"MasterID", 0}, {"ReqStep", step}, {"UpgradeReward", upgrade}});
  };
  const int gold = BootedUser()->Gold;
  EXPECT_EQ(claim(2, false, "a").error, "NOT_CLEAR_CONDITION");
  EXPECT_EQ(claim(1, true, "b").error, "NOT_UPGRADED_PASS");
  const Answer first = claim(1, false, "c");
  ASSERT_EQ(first.error, "");
  EXPECT_EQ(claim(1, false, "c").result["Rewards"].AsList().Count(), 1) << "a repeat is answered again";
  EXPECT_EQ(claim(1, false, "d").error, "ALREADY_REWARDED") << "a new claim of the paid step";
  EXPECT_EQ(BootedUser()->Gold, gold + 100) << "and pays nothing more";
  EXPECT_EQ(Call("ReqRemainCardGrowthPassReward", {{"MasterID", 0}}).error, "ALREADY_REWARDED");

  Set([&](UserInfo& user) {
    user.GetCardInfo(card->ID)->Grade += 1;
    user.CardGrowthPassUpgradeHistory.Add(0);
  });
  const Answer rest = Call("ReqRemainCardGrowthPassReward", {{"MasterID", 0}});
  ASSERT_EQ(rest.error, "");
  EXPECT_EQ(rest.result["Rewards"].AsList().Count(), 3) << "step 2 free, and both upgraded sides";
  const Ref<UserInfo> after = BootedUser();
  EXPECT_EQ(after->Gold, gold + 300);
  EXPECT_EQ(after->CardGrowthPassInfos[0]->RewardedUpgradeSteps.Count(), 2);
}

// A bundle's free summons: one hero a server day, as many as the bundle brought, a repeated press answered once.
TEST_F(GachaFunctions, ABundlesFreeSummonsComeOneAServerDayAndARepeatIsAnsweredOnce) {
  RunAsFunction([](CloudCall& call) {
    const auto info = New<PremiumBenefitInfo>();
    info->BundleID = "bundle.legend";
    info->GachaInfo = MasterTable::Instance().CardGachaShop[kHeroes];
    info->GachaCount = 2;
    call.user()->PremiumBenefit = {info};
  });
  const auto summon = [&](const std::string& press) {
    const Answer answer = Press(press, "PremiumBenefitGacha", {{"BundleID", "bundle.legend"}});
    return answer.status == 200 ? answer.result : Value(Dict{{"error", answer.error}});
  };
  const Value first = summon("press-1");
  ASSERT_EQ(first["Cards"].AsList().Count(), 1) << ToJson(first);
  EXPECT_EQ(ToJson(summon("press-1")["Cards"]), ToJson(first["Cards"])) << "a repeat is answered from the first";
  EXPECT_EQ(BootedUser()->PremiumBenefit.First()->UseCount, 1);
  EXPECT_EQ(summon("press-2")["error"], "PREMIUM_BENEFIT_NOT_READY") << "the next waits for the server's next day";
  now = now.Date().AddDays(1);
  EXPECT_EQ(summon("press-3")["Cards"].AsList().Count(), 1);
  now = now.AddDays(1);
  EXPECT_EQ(summon("press-4")["error"], "NOT_ENOUGH_PREMIUM_BENEFIT") << "the bundle brought two";
  EXPECT_EQ(summon("press-5")["error"], "NOT_ENOUGH_PREMIUM_BENEFIT");
  EXPECT_EQ(BootedUser()->PremiumBenefit.First()->UseCount, 2);
}

}  // namespace

#include "app/road/collect_road.h"
#include "app/hub/home/deck_editor.h"
#include "base/not_yet.h"
#include "battle/model/card_info.h"
#include "battle/model/tr_skill.h"
#include "core/bit_set.h"
#include "core/local_text.h"
#include "core/services/sound_manager.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_card_skin.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "features/cards/book/card_book.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/collection/card_collection.h"
#include "features/cards/growth/tr_info_popups.h"
#include "features/cards/growth/tr_skill_select_popup.h"
#include "features/cards/growth/transcendence_menu.h"
#include "features/cards/myth/myth_card_menu.h"
#include "features/cards/pieces/card_piece_book.h"
#include "features/cards/skins/card_skin_popup.h"
#include "platform/scene/scene.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "testing.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/parts/combo_box.h"

void CollectRoad::StartsWithASeededCollector() {
  FirstStart();
  const std::string player = Player()->objectId;
  Quit();
  Seed(player);
  Launch();
  WaitForHub();
  ASSERT_TRUE(Keel()) << "the seeded knight";
}

// From the home, before the collection.
void CollectRoad::SetsABoughtCardBack() {
  Tap("homeBtn");
  driver->Wait(8);
  // A card back bought at the server's price and set on the deck.
  Tap("backs");
  TapOnceStill("buyBtn");
  driver->WaitFor("\"Yes\"");
  Tap("\"Yes\"");
  Answered([] { return Player()->CardBackList.Contains(1); }, "the card back bought");
  driver->WaitFor("RewardPopup/button");
  Tap("RewardPopup/button");
  driver->WaitFor("applyBtn");
  Tap("applyBtn");
  Answered([] { return Player()->BattleSetting[0]->CardBackID == 1; }, "the card back set");
  driver->Wait(1);
}

// The collection: the sword heroes the player owns are collected as the page first shows them.
void CollectRoad::CollectsTheHeroesAndClaimsTheShieldLine() {
  const int cashBefore = Player()->Cash;
  Tap("collection");
  driver->WaitUntil([] { return bool(Scenes::Find<CardCollection>()); }, "the collection");
  CloseRewards();
  EXPECT_GT(Player()->Cash, cashBefore) << "collected heroes pay";
  EXPECT_TRUE(Util::ConvertBitArray(Player()->CardCollection).Contains(0));
  Shot("heroes");
  // A page without a bar of its own: the hub's back button stands over it, clear of both its pages.
  ExpectTheHubsBackButtonAlone(Scenes::Find<CardCollection>()->GetNode(), "the collection's heroes");

  // The shield line has reached a step: its row comes first, and its reward is claimed once.
  Tap("groupPageTab");
  driver->Wait(1);
  Shot("groups");
  ExpectTheHubsBackButtonAlone(Scenes::Find<CardCollection>()->GetNode(), "the collection's groups");
  const int goldBefore = Player()->Gold;
  Tap("groupPage/claimGroup");
  CloseRewards();
  EXPECT_EQ(Player()->CardGroupCollection.GetOr(kShieldLine), 1);
  EXPECT_GT(Player()->Gold, goldBefore);
  Shot("claimed");

  Tap("cardPageTab");
  driver->Wait(0.5f);
  EXPECT_FALSE(driver->IsVisible("RewardPopup/button")) << "nothing is collected twice";
}

// The card menu keeps its groups button hidden, whichever hero it shows; its groups pop-up, opened by the menu's own
// call, lists the groups Cole belongs to: the one with a step to claim first, the claimed shield line after it. The
// step is claimed there, once.
void CollectRoad::ClaimsTheEmberBladesFromColesCard() {
  Tap("card" + ToText(kCole));
  driver->WaitUntil([] { return Menu() && !Menu()->cardPopList->IsOpening(); }, "the card menu");
  driver->Wait(1);
  EXPECT_FALSE(driver->IsVisible("CardMenu/groups")) << "the groups button stays hidden";
  Menu()->ShowCollection();
  driver->WaitUntil([] { return bool(Scenes::Find<CardCollectionPopup>()); }, "the card's groups");
  driver->Wait(0.5f);
  const Handle<CardCollectionPopup> popup = Scenes::Find<CardCollectionPopup>();
  List<int> shown;
  for (const Handle<Node>& row : popup->groupGrid->GetNode()->Children()) {
    if (!row->IsActive()) continue;
    if (const Handle<CardGroupCollectionItem> item = row->Get<CardGroupCollectionItem>())
      shown.Add(item->GetInfo()->ID);
  }
  EXPECT_EQ(shown, (List<int>{kEmberBlades, kShieldLine})) << "the claimable group first, and only Cole's groups";
  Shot("card-groups");
  const int goldBefore = Player()->Gold;
  Tap("CardCollectionPopup/claimGroup");
  CloseRewards();
  EXPECT_EQ(Player()->CardGroupCollection.GetOr(kEmberBlades), 1);
  EXPECT_GT(Player()->Gold, goldBefore);
  Tap("CardCollectionPopup/claimGroup");
  driver->Wait(1);
  EXPECT_EQ(Player()->CardGroupCollection.GetOr(kEmberBlades), 1) << "a step is paid once";
  CloseByTheHubsBackButton("CardCollectionPopup");
  Tap("CardMenu/close");
  driver->WaitUntil([] { return !Menu(); }, "the card menu to close");
}

// Cole's winter skin is bought and put on.
void CollectRoad::BuysAndPutsOnColesWinterSkin() {
  Tap("card" + ToText(kCole));
  driver->WaitUntil([] { return Menu() && !Menu()->cardPopList->IsOpening(); }, "the card menu");
  driver->Wait(1);
  Tap("CardMenu/skin");
  TapOnceStill("skin1");
  driver->Wait(1);
  Shot("skins");
  const int cashBeforeSkin = Player()->Cash;
  Tap("buySkin");
  Tap("\"Yes\"");
  Answered([&] { return Player()->Cash < cashBeforeSkin; }, "the skin bought");
  CloseRewards();
  Tap("useSkin");
  const Ref<CardInfo> cole = Player()->allCards.Find([](const auto& card) { return card->MasterCardID == kCole; });
  Answered([&] { return cole->SkinID == 1; }, "the skin put on");
  driver->WaitUntil([] { return !Scenes::Find<CardSkinPopup>(); }, "the skin pop-up to close");
  Tap("CardMenu/close");
  driver->WaitUntil([] { return !Menu(); }, "the card menu to close");
}

// The knight at the top of its grades opens in the card menu from the collection, and evolves into transcendence.
void CollectRoad::EvolvesTheKnightIntoTranscendence() {
  Tap("card" + ToText(kKeel));
  driver->WaitUntil([] { return Menu() && !Menu()->cardPopList->IsOpening(); }, "the card menu");
  driver->Wait(1);
  Shot("menu");
  Tap("evolve");
  driver->Wait(1.2f);
  Shot("evolve");
  Tap("evolveNow");
  Answered([] { return !Keel()->TrSkillCandidates.Empty(); }, "the evolution");
  driver->WaitUntil([] { return Menu()->transcendenceMenu->IsOpen() && !Menu()->enchanting; }, "the page");
  driver->Wait(1);
  Shot("transcendence");
  music = SoundManager::Instance()->BGMPlayer;
  ASSERT_TRUE(music);
  EXPECT_LT(music->Volume(), 0.01f) << "the music steps aside while the candidates show";
  heroButtons = Menu()->transcendenceMenu->shrinkObjects;
  ASSERT_FALSE(heroButtons.Empty());
  EXPECT_TRUE(heroButtons.All([](const auto& row) { return row->LocalScale().x == 0; })) << "and the hero's buttons";
}

// A guarantee skill is named, the skills are drawn again for free, and one of the new ones goes into the slot.
void CollectRoad::NamesAGuaranteeSkillAndDrawsAgain() {
  Tap("guaranteeSkill");
  driver->WaitUntil([] { return bool(Scenes::Find<TRSkillSelectPopup>()); }, "the skill list");
  driver->Wait(1);
  const auto popup = Scenes::Find<TRSkillSelectPopup>();
  ASSERT_FALSE(popup->allTRSkillIconDic.Empty());
  // One that was not drawn this time: the re-draw then asks nothing.
  const List<int> offered = popup->allTRSkillIconDic.Keys().Where(
      [](int id) { return !Keel()->TrSkillCandidates.Any([&](const auto& skill) { return skill->ID == id; }); });
  ASSERT_FALSE(offered.Empty());
  wanted = offered.Last();
  Tap("trSkill" + ToText(wanted));
  Shot("guarantee");
  ExpectTheHubsBackButtonAlone(popup->GetNode(), "the guarantee skill's list");
  EXPECT_FALSE(popup->GetNode()->FindDeep("close")) << "a close of its own besides the hub's back button";
  Tap("backBtn");
  Answered([&] { return Keel()->GuaranteeSkillID == wanted; }, "the guarantee skill");
  Tap("redraw");
  Answered([] { return Keel()->TrMulliganCnt == 1; }, "the re-draw");
  driver->WaitUntil([] { return !Menu()->enchanting; }, "the roll");
  driver->Wait(0.8f);
  const bool guaranteed = Keel()->TrSkillCandidates.Any([&](const Ref<TrSkill>& skill) { return skill->ID == wanted; });
  EXPECT_EQ(Keel()->TRSkillGuaranteeCount > 0, !guaranteed) << "the re-draw fills the gauge, which its skill empties";
  Shot("redrawn");
}

// What may be drawn at each grade, and by what chance.
void CollectRoad::ReadsWhatEachGradeMayDraw() {
  Tap("trSkillList");
  driver->WaitUntil([] { return bool(Scenes::Find<TrSkillPopup>()); }, "the skill list");
  driver->Wait(1);
  Tap("gradeUp");
  Shot("tr-skills");
  CloseByTheHubsBackButton("TrSkillPopup");
  driver->WaitUntil([] { return !Scenes::Find<TrSkillPopup>(); }, "the skill list to close");
  Tap("trChances");
  driver->WaitUntil([] { return bool(Scenes::Find<TRSkillChancePopup>()); }, "the chances");
  driver->Wait(1);
  Shot("tr-chances");
  ExpectTheHubsBackButtonAlone(Scenes::Find<TRSkillChancePopup>()->GetNode(), "the skill chances");
  EXPECT_FALSE(Scenes::Find<TRSkillChancePopup>()->GetNode()->FindDeep("close")) << "a close besides the hub's back";
  Tap("backBtn");
  driver->WaitUntil([] { return !Scenes::Find<TRSkillChancePopup>(); }, "the chances to close");
}

// Confirming before a candidate is chosen only shakes the candidates.
void CollectRoad::TranscendsWithAChosenCandidate() {
  Tap("trConfirmDisable");
  EXPECT_TRUE(Menu()->transcendenceMenu->skillCandidateTween->IsEnabled()) << "the candidates shake";
  EXPECT_FALSE(Keel()->IsTr);
  // A wild skill could not be turned off from the collection below: only a deck editor answers for its decks.
  const int pick = Keel()->TrSkillCandidates.FindIndex([](const auto& skill) { return !skill->IsWildSkill(); });
  ASSERT_GE(pick, 0);
  chosen = Keel()->TrSkillCandidates[pick]->ID;
  Tap("candidate" + ToText(pick));
  Tap("trConfirm");
  Answered([] { return Keel()->IsTr && Keel()->TrSkillCandidates.Empty(); }, "the transcendence");
  driver->WaitUntil([] { return !Menu()->enchanting; }, "the presentation");
  driver->Wait(1);
  Shot("transcended");
  EXPECT_GT(music->Volume(), 0.5f) << "and comes back when the page closes";
  EXPECT_TRUE(heroButtons.All([](const auto& row) { return row->LocalScale().x == 1; }));
  ASSERT_TRUE(Keel()->TrSkill);
  EXPECT_EQ(Keel()->TrSkill->ID, chosen);
}

// Three of its six copies are extracted for hero essence.
void CollectRoad::ExtractsThreeCopiesForEssence() {
  const int essenceBefore = Player()->HeroEssence;
  Tap("essence");
  driver->WaitFor("poopPlus");
  driver->Wait(0.8f);
  for (int tap = 0; tap < 3; ++tap) Tap("poopPlus");
  Shot("essence");
  Tap("extract");
  Tap("\"Yes\"");
  Answered([&] { return Player()->HeroEssence > essenceBefore; }, "the extraction");
  EXPECT_EQ(Keel()->Plus, 3);
  CloseRewards();
  CloseByTheHubsBackButton("EssencePopup");
  Tap("CardMenu/close");
  driver->WaitUntil([] { return !Menu(); }, "the card menu to close");
  CloseByTheHubsBackButton("CardCollection");
  driver->Wait(1);
}

// The card book, from the home.
void CollectRoad::OpensTheCardBook() {
  Tap("cards");
  driver->WaitUntil([] { return bool(Scenes::Find<CardBook>()); }, "the card book");
  driver->Wait(1.5f);
  Shot("book");
  const Ref<UserInfo> me = Player();
  ExpectTheBarsPurseOver(Scenes::Find<CardBook>()->GetNode(),
                         {{"fireGem", me->FireGem},
                          {"waterGem", me->WaterGem},
                          {"earthGem", me->EarthGem},
                          {"superGem", me->SuperGem},
                          {"trTicket", me->TRTicket},
                          {"trEvolveTicket", me->TREvolveTicket}},
                         "the hero book");
  Tap("backBtn");
  driver->WaitUntil([] { return !Scenes::Find<CardBook>(); }, "the card book to close");
}

// The legend's pieces make her.
void CollectRoad::MakesTheLegendFromHerPieces() {
  Tap("pieces");
  driver->WaitUntil([] { return bool(Scenes::Find<CardPieceBook>()); }, "the piece book");
  driver->Wait(1.5f);
  Shot("pieces");
  EXPECT_TRUE(Scenes::Find<CardPieceBook>()->allItems.All([](const auto& row) { return row->setted; }))
      << "the rows in view are drawn";
  // Her count blinks while her pieces make a hero.
  const auto blinks = [] {
    const auto row = Scenes::Find<CardPieceBook>()->allItems.Find(
        [](const auto& each) { return each->cp->MasterCardID == kVesper; });
    return row->mv->countGauge->text->GetNode()->Get<ColorTweener>()->IsEnabled();
  };
  EXPECT_TRUE(blinks());
  const std::string vesper = ClientUtil::GetLocalStr(MasterTable::Instance().MasterCard[kVesper]->Name);
  Tap("CardPieceBook/" + vesper);
  driver->WaitFor("summon");
  driver->Wait(1);
  Shot("summon");
  EXPECT_EQ(Scenes::Find<CardPieceMenu>()->summonCountLabel->GetText(), "Summon x2");
  Tap("summon");
  Answered([] { return Player()->allCards.Any([](const auto& card) { return card->MasterCardID == kVesper; }); },
           "the summon");
  CloseRewards();
  // Both whole stacks went into the one summon: the second hero came as her hero pieces.
  EXPECT_EQ(Player()->CardPieces[0]->Count, 5);
  EXPECT_EQ(Player()->allCards.Find([](const auto& card) { return card->MasterCardID == kVesper; })->HeroPiece,
            MasterTable::Instance().MasterCard[kVesper]->HeroPiece);
  EXPECT_FALSE(blinks()) << "five pieces make no hero";
  CloseByTheHubsBackButton("CardPieceMenu");
  Tap("backBtn");  // the hub's, at the left end of the book's bar
  driver->WaitUntil([] { return !Scenes::Find<CardPieceBook>(); }, "the piece book to close");
}

// Every copy of the chosen heroes goes for essence, but a locked hero keeps its copies.
void CollectRoad::BatchExtractsAllButTheLockedHero() {
  Tap("editDeck");
  driver->WaitUntil([] { return bool(Scenes::Find<DeckEditor>()); }, "the deck editor");
  driver->Wait(2);
  Tap("DeckEditor/essence");
  driver->WaitUntil([] { return bool(Scenes::Find<CardBook>()); }, "the batch extraction");
  driver->Wait(1.5f);
  const auto book = Scenes::Find<CardBook>();
  EXPECT_EQ(book->tier, book->tierForExtract) << "the extraction filters by its own tier box";
  EXPECT_TRUE(driver->IsVisible("tierForExtract"));
  EXPECT_FALSE(book->tier->GetNode()->FindDeep("신화")) << "which offers no myth heroes: they give no hero essence";
  kept = Player()->allCards.Find([](const auto& card) { return card->MasterCardID == 9; });
  const Ref<CardInfo> spent = Player()->allCards.Find([](const auto& card) { return card->MasterCardID == 0; });
  const std::string keptName = ClientUtil::GetLocalStr(kept->GetMasterCard()->Name);
  Tap("CardBook/" + keptName);
  Tap("CardBook/" + keptName);
  Answered([&] { return kept->BatchExtractLock; }, "the lock");
  Tap("selectAll");
  driver->Wait(0.5f);
  Shot("batch");
  const int essenceBeforeBatch = Player()->HeroEssence;
  Tap("extractNow");
  driver->WaitUntil([] { return bool(Scenes::Find<BatchExtractConfirmPopup>()); }, "the extraction's summary");
  driver->Wait(0.5f);
  Shot("batch-summary");
  Tap("extractYes");
  Tap("\"Yes\"");
  Answered([&] { return Player()->HeroEssence > essenceBeforeBatch; }, "the batch extraction");
  CloseRewards();
  EXPECT_EQ(Player()->GetCardInfo(spent->ID)->Plus, 0);
  EXPECT_EQ(Player()->GetCardInfo(kept->ID)->Plus, 3) << "the locked hero keeps its copies";
  EXPECT_EQ(Keel()->Plus, 0) << "the three left after the single extraction";
  essenceAfter = Player()->HeroEssence;
  Tap("backBtn");
  driver->WaitUntil([] { return !Scenes::Find<CardBook>(); }, "the batch extraction to close");
  Tap("DeckEditor/collection");
  driver->WaitUntil([] { return bool(Scenes::Find<CardCollection>()); }, "the collection");
  driver->Wait(1.5f);
  if (driver->IsVisible("RewardPopup/button")) CloseRewards();
}

// Aurel lacks the copy that his evolution takes, and the full myth counter claims a myth hero instead.
void CollectRoad::ClaimsAMythHeroWithTheFullCounter() {
  Tap("magicTab");
  driver->Wait(1);
  if (driver->IsVisible("RewardPopup/button")) CloseRewards();
  Tap("card" + ToText(kAurel));
  driver->WaitUntil([] { return Myth() && !Myth()->cardPopList->IsOpening(); }, "the myth card screen");
  driver->Wait(1);
  Shot("myth");
  Tap("MythCardMenu/evolve");
  driver->Wait(1);
  Tap("evolveNow");
  Tap("\"Yes\"");
  driver->WaitUntil([] { return bool(Scenes::Find<MythCardSelector>()); }, "the myth card selector");
  driver->Wait(1.5f);
  Shot("myth-selector");
  ExpectTheHubsBackButtonAlone(Scenes::Find<MythCardSelector>()->GetNode(), "the myth heroes to claim");
  Tap("take");
  Tap("\"Yes\"");
  Answered([] { return Player()->MythGachaCounter == 0; }, "the claim");
  CloseRewards();
  driver->WaitUntil([] { return !Scenes::Find<MythCardSelector>(); }, "the selector to close");
  // The hub's back button leaves the evolve page for the details first, and then closes the screen.
  driver->Wait(0.5f);
  ExpectTheHubsBackButtonAlone(Myth()->GetNode(), "the myth hero's evolve page");
  Tap("backBtn");
  driver->WaitUntil([] { return Myth()->cardManageBox->GetCurPage() == CardManageBoxSpinner::PageType::CardDetail; },
                    "the myth hero's details");
  CloseByTheHubsBackButton("MythCardMenu");
}

// Maris is fed runes of learning, the first enchant of the day for nothing.
void CollectRoad::FeedsMarisRunesOfLearning() {
  Tap("faithTab");
  driver->Wait(1.5f);
  if (driver->IsVisible("RewardPopup/button")) CloseRewards();
  Tap("card" + ToText(kMaris));
  driver->WaitUntil([] { return Myth() && !Myth()->cardPopList->IsOpening(); }, "the myth card screen");
  driver->Wait(1);
  Tap("mythEnchant");
  driver->Wait(1);
  Tap("mythAutoSelect");
  Shot("myth-enchant");
  const Handle<MythEnchantMenu> feeding = Myth()->enchantMenu;
  EXPECT_TRUE(feeding->mythFreeEnchant1->IsActive() && feeding->mythFreeEnchant2->IsActive())
      << "the day's first enchant is marked free";
  EXPECT_EQ(feeding->slots[0]->createdEffs.Count(), 1) << "a rune taken flashes in its slot";
  EXPECT_TRUE(feeding->IsLevelBlinking()) << "the level the runes would bring blinks";
  EXPECT_GT(feeding->addExpTweener->to.y, 0) << "a gain rises";
  // A rune taken out and tapped back in from the list.
  Tap("slot0");
  EXPECT_LT(feeding->addExpTweener->to.y, 0) << "a loss sinks";
  EXPECT_FALSE(feeding->slots[0]->selectedItem);
  Tap("MythEnchantInvenRune0");
  ASSERT_TRUE(feeding->slots[0]->selectedItem);
  const int cashBeforeEnchant = Player()->Cash;
  Tap("mythEnchantNow");
  Tap("\"Yes\"");
  Answered([] { return Player()->GetCardInfo(kMarisID)->level() > 1; }, "the myth enchant");
  driver->WaitUntil([] { return !Myth()->enchanting; }, "the enchant presentation");
  driver->Wait(0.5f);
  Shot("myth-enchanted");
  EXPECT_TRUE(feeding->slots[0]->createdEffs.Empty()) << "a slot's effects go with it";
  EXPECT_TRUE(Myth()->upgradeResult->oldStat->GetText().starts_with("1\n")) << "the result starts from level 1";
  EXPECT_LT(feeding->buttonUI->GetAlpha(), 0.01f) << "the buttons faded out as the runes were fed";
  EXPECT_FLOAT_EQ(feeding->totalExpText->GetNode()->LocalPosition().y, -15) << "and the total moved down";
  EXPECT_FALSE(feeding->IsLevelBlinking());
  EXPECT_EQ(Player()->Cash, cashBeforeEnchant) << "the day's first enchant is free";
  EXPECT_TRUE(Player()->allRunes.Empty()) << "the runes were fed";
  marisLevel = Player()->GetCardInfo(kMarisID)->level();
  // The day's next enchant costs diamonds, and the button says so in place of its free mark.
  Tap("resultOk");
  driver->Wait(1);
  Shot("myth-enchant-priced");
  EXPECT_TRUE(feeding->priceRoot->IsActive());
  EXPECT_FALSE(feeding->freeRoot->IsActive() || feeding->mythFreeEnchant1->IsActive());
  driver->Expect("MythCardMenu/priceLabel", ToText(MasterTable::Const()->MythEnchantPriceBase));
  // The panel has no close of its own: the hub's back button puts it away, and then closes the screen.
  EXPECT_FALSE(driver->IsVisible("MythCardMenu/closeEnchant"));
  ExpectTheHubsBackButtonAlone(Myth()->GetNode(), "the myth hero's enchant panel");
  Tap("backBtn");
  driver->WaitUntil([&] { return !feeding->IsOpen(); }, "the enchant panel to close");
  EXPECT_TRUE(Myth()) << "the screen stays";
  CloseByTheHubsBackButton("MythCardMenu");
}

void CollectRoad::FindsItAllAfterARestart() {
  Launch();
  WaitForHub();
  EXPECT_TRUE(Keel()->IsTr);
  EXPECT_EQ(Keel()->TrSkill->ID, chosen);
  EXPECT_EQ(Keel()->GuaranteeSkillID, chosen == wanted ? -1 : wanted);
  EXPECT_EQ(Player()->CardGroupCollection.GetOr(kShieldLine), 1);
  EXPECT_TRUE(Util::ConvertBitArray(Player()->CardCollection).Contains(0));
  EXPECT_EQ(Keel()->Plus, 0);
  EXPECT_EQ(Player()->GetCardInfo(kept->ID)->Plus, 3);
  EXPECT_EQ(Player()->HeroEssence, essenceAfter);
  EXPECT_TRUE(Player()->allCards.Any([](const auto& card) { return card->MasterCardID == kVesper; }));
  EXPECT_TRUE(Player()->GetCardInfo(kept->ID)->BatchExtractLock);
  EXPECT_EQ(Player()->allCards.Find([](const auto& card) { return card->MasterCardID == kCole; })->SkinID, 1);
  EXPECT_EQ(Player()->MythGachaCounter, 0);
  EXPECT_EQ(Player()->GetCardInfo(kMarisID)->level(), marisLevel);
  EXPECT_EQ(Player()->BattleSetting[0]->CardBackID, 1);
}

// Transcendence turned off gives back a hero that has not transcended, its skill kept in its slot.
void CollectRoad::TurnsTranscendenceOff() {
  Tap("homeBtn");
  driver->Wait(8);
  Tap("collection");
  driver->WaitUntil([] { return bool(Scenes::Find<CardCollection>()); }, "the collection");
  driver->Wait(1.5f);
  Tap("card" + ToText(kKeel));
  driver->WaitUntil([] { return Menu() && !Menu()->cardPopList->IsOpening(); }, "the card menu");
  driver->Wait(1);
  Tap("trOff");
  Tap("\"Yes\"");
  Answered([] { return !Keel()->IsTr && Keel()->TrGrade < 0; }, "transcendence off");
  ASSERT_TRUE(Keel()->TrSkill);
  EXPECT_EQ(Keel()->TrSkill->ID, chosen);
}

TEST_F(
    CollectRoad,
    HeroesAreCollectedGroupedEvolvedTranscendedExtractedSkinnedSummonedAndMythHeroesClaimedAndFedAndAllOfItLastsARestart) {
  ASSERT_NO_FATAL_FAILURE(StartsWithASeededCollector());
  SetsABoughtCardBack();
  CollectsTheHeroesAndClaimsTheShieldLine();
  ClaimsTheEmberBladesFromColesCard();
  BuysAndPutsOnColesWinterSkin();
  ASSERT_NO_FATAL_FAILURE(EvolvesTheKnightIntoTranscendence());
  ASSERT_NO_FATAL_FAILURE(NamesAGuaranteeSkillAndDrawsAgain());
  ReadsWhatEachGradeMayDraw();
  ASSERT_NO_FATAL_FAILURE(TranscendsWithAChosenCandidate());
  ExtractsThreeCopiesForEssence();
  OpensTheCardBook();
  MakesTheLegendFromHerPieces();
  BatchExtractsAllButTheLockedHero();
  ClaimsAMythHeroWithTheFullCounter();
  ASSERT_NO_FATAL_FAILURE(FeedsMarisRunesOfLearning());
  FindsItAllAfterARestart();
  ASSERT_NO_FATAL_FAILURE(TurnsTranscendenceOff());
}

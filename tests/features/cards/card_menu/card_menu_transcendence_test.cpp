// The card menu's transcendence: the slots of a transcended hero's skills and the decks they must fit, its tickets'
// presentations, and the previews of a transcended or transformed hero.

#include "base/json.h"
#include "battle/model/card_info.h"
#include "battle/model/tr_skill.h"
#include "core/local_text.h"
#include "core/record_copy.h"
#include "data/client/rooms/lobby_connection.h"
#include "data/master/master_card.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"
#include "data/master/master_tr.h"
#include "data/player/battle_setting.h"
#include "data/player/noti_data.h"
#include "data/player/owned_items.h"
#include "data/player/player_fixture.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/card_menu/card_menu_fixture.h"
#include "features/cards/growth/card_bt_menu.h"
#include "features/cards/growth/enchant_menu.h"
#include "features/cards/growth/evolve_menu.h"
#include "features/cards/growth/transcendence_menu.h"
#include "platform/render/screen.h"
#include "platform/widgets/sprite.h"
#include "platform/widgets/widget.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/cards/shooting_star.h"

// Turning a wild hero back asks first, naming only the decks whose slot it would no longer fit; a no keeps it wild.
TEST_F(CardMenuTest, ALostWildSkillAsksForTheDecksItWouldNoLongerFit) {
  constexpr int kWaterKnightSlot = 9;
  const Ref<CardInfo> card = Owned(900, kDameCinder, 80, 4);
  card->IsTr = true;
  card->TrGrade = 0;
  card->TrSkill = GrantingTrSkill(AddCardSkill("WildAtb"));
  card->UpdateBasicInfo();
  ASSERT_EQ(card->atb, CardAttribute::Wild);
  const std::string skillName = card->TrSkill->GetName();
  ASSERT_FALSE(skillName.empty());
  user->allCards.Add(card);
  // The first deck holds it in a water slot, a second in its own fire slot.
  const Ref<BattleSetting> other = Util::DeepCopy(user->BattleSetting[0]);
  other->CardDeckName = "Embers";
  other->CardList[kFireKnightSlot] = card->ID;
  user->BattleSetting[0]->CardList[kWaterKnightSlot] = card->ID;
  user->BattleSetting[0]->CardDeckName = "";
  user->BattleSetting.Add(other);
  const auto menu = OpenOnSlot(kFireKnightSlot);
  ASSERT_TRUE(menu);

  int changes = 0;
  for (const std::string press : {"no", "yes"}) {
    menu->CheckInvalidDeck(card, [&](const Callback&) { ++changes; }, "LABEL_TR_OFF_WILD_CARD3");
    driver->WaitFor("yes");
    EXPECT_FALSE(card->IsTr) << "judged as it would be";
    const std::string asked = driver->Tree();
    const std::string firstDeck =
        ClientUtil::GetLocalStr("LABEL_DECK_PRESET_WITH_NAME", false, 1, ClientUtil::GetLocalStr("DECK_PRESET"));
    EXPECT_NE(asked.find(firstDeck), std::string::npos) << asked;
    EXPECT_EQ(asked.find("Embers"), std::string::npos) << "the deck where it still fits is not named";
    EXPECT_NE(asked.find(skillName), std::string::npos) << "the skill it loses is named";
    Shot("tr-off-invalid-deck");
    driver->Tap(press);
    Settle();
    EXPECT_EQ(changes, press == "yes" ? 1 : 0);
    if (press == "no") EXPECT_TRUE(card->IsTr && card->atb == CardAttribute::Wild) << "a no keeps the hero as it was";
  }

  // In no deck's slot that it would not fit: the change runs at once.
  user->BattleSetting[0]->CardList[kWaterKnightSlot] = 9999;
  card->IsTr = true;
  card->UpdateBasicInfo();
  menu->CheckInvalidDeck(card, [&](const Callback&) { ++changes; }, "LABEL_TR_OFF_WILD_CARD3");
  Settle();
  EXPECT_EQ(changes, 2);
  EXPECT_NE(Top()->GetName(), "YesNoPopupBox");

  // A hero only readied again, holding the wild skill of its earlier transcendence, stays untranscended after a no.
  user->BattleSetting[0]->CardList[kWaterKnightSlot] = card->ID;
  card->IsTr = false;
  card->UpdateBasicInfo();
  menu->CheckInvalidDeck(card, [&](const Callback&) { ++changes; }, "LABEL_TR_OFF_WILD_CARD3");
  driver->WaitFor("no");
  driver->Tap("no");
  Settle();
  EXPECT_FALSE(card->IsTr);
  EXPECT_EQ(changes, 2);
}

// A hero shown from anywhere but the deck editor still takes a candidate in place of its wild skill: there is no edited
// deck to save first, so the decks are checked at once and the choice goes to the server. Before, the confirm waited
// for a deck editor's answer that never came, and the press did nothing.
TEST_F(CardMenuTest, AWildSkillIsReplacedAlsoWhereNoDeckIsBeingEdited) {
  const int topGrade = FindByID(MasterTable::Instance().MasterCard, kDameCinder)->LvLimit.Count();
  const Ref<CardInfo> card = Owned(903, kDameCinder, 80, topGrade);
  card->IsTr = true;
  card->TrGrade = 0;
  card->TrSkill = GrantingTrSkill(AddCardSkill("WildAtb"));
  const int plain = AddCardSkill("None");
  card->TrSkillCandidates = {GrantingTrSkill(plain), GrantingTrSkill(plain), GrantingTrSkill(plain)};
  card->UpdateBasicInfo();
  user->allCards.Add(card);
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, card, anchor, 0); });
  ASSERT_TRUE(menu);
  menu->ShowTranscendenceMenu(false);
  Settle();
  const Handle<TranscendenceMenu> page = menu->transcendenceMenu;
  page->OnSelected(page->skillCandidate[1]);
  page->TranscendenceConfirm();
  Settle();
  EXPECT_FALSE(hub->heard.Any([](const std::string& heard) { return heard.starts_with("SaveDeckList"); }));
  ASSERT_FALSE(offline->calls.Empty());
  EXPECT_EQ(offline->calls.Last().function, "TranscendenceConfirm");
  EXPECT_EQ(offline->calls.Last().parameters["SelectedSkillIdx"].As<int>(), 1);

  // Refused: the hero judged without its wild skill is wild again, and the page waits with the choice, saying nothing.
  EXPECT_FALSE(card->IsTr);
  const int toasts = hub->toasts.Count();
  offline->calls.Last().finish({.reply = {{"ErrNo", "NOT_A_TR_CANDIDATE"}}});
  Settle();
  EXPECT_TRUE(card->IsTr);
  EXPECT_EQ(card->atb, CardAttribute::Wild);
  EXPECT_EQ(hub->toasts.Count(), toasts);
  EXPECT_EQ(page->selectedSkillIndex, 1);
  EXPECT_TRUE(page->toCardInfo) << "still open";
}

// The confirmed skill reaches the hero's face as the answer comes, before the presentation's own redraw: the menu
// reads the card the page tells it of.
TEST_F(CardMenuTest, AConfirmedSkillIsOnTheHerosFaceAsTheAnswerComes) {
  const int topGrade = FindByID(MasterTable::Instance().MasterCard, kDameCinder)->LvLimit.Count();
  const Ref<CardInfo> card = Owned(904, kDameCinder, 80, topGrade);
  card->IsTr = true;
  card->TrGrade = 0;
  card->TrSkill = New<TrSkill>();
  card->TrSkill->ID = -1;
  const Ref<TrSkill> wild = GrantingTrSkill(AddCardSkill("WildAtb"));
  card->TrSkillCandidates = {wild, wild, wild};
  card->UpdateBasicInfo();
  user->allCards.Add(card);
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, card, anchor, 0); });
  ASSERT_TRUE(menu);
  menu->ShowTranscendenceMenu(false);
  Settle();
  const Handle<TranscendenceMenu> page = menu->transcendenceMenu;
  page->OnSelected(page->skillCandidate[0]);
  page->TranscendenceConfirm();  // an empty slot: no question
  Settle();
  ASSERT_EQ(offline->calls.Last().function, "TranscendenceConfirm");
  const auto element = [&] { return menu->GetSelectedCardViewer()->marks->element->SpriteName(); };
  ASSERT_NE(element(), "element_Wild");

  const Ref<CardInfo> confirmed = Util::DeepCopy(card);
  confirmed->TrSkill = Util::DeepCopy(wild);
  confirmed->TrSkillCandidates = {};
  offline->calls.Last().finish({.reply = {{"ErrNo", "0"}, {"UpdatedCard", ParseJson(ToJson(Value(confirmed)))}}});
  engine->StepFor(0.2f);
  ASSERT_LT(0.2f, page->waitForCardEff);
  EXPECT_EQ(element(), "element_Wild");
  engine->StepFor(3);
  EXPECT_EQ(element(), "element_Wild");
  EXPECT_FALSE(menu->enchanting);
}

// Turning back a wild hero asks the screen that keeps an edited deck to save it first, and only that screen goes on
// to the decks and the call. Shown from anywhere else, nothing follows the yes: no deck is asked about, nothing is
// sent, and the hero stays as it is.
TEST_F(CardMenuTest, AWildHeroShownOutsideTheDeckEditorIsNotTurnedBack) {
  const Ref<CardInfo> card = Owned(904, kDameCinder, 80, 4);
  card->IsTr = true;
  card->TrGrade = 0;
  card->TrSkill = GrantingTrSkill(AddCardSkill("WildAtb"));
  card->UpdateBasicInfo();
  user->allCards.Add(card);
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, card, anchor, 0); });
  ASSERT_TRUE(menu);
  menu->TranscendenceOff();
  driver->WaitFor("yes");
  driver->Tap("yes");
  Settle();
  EXPECT_TRUE(hub->heard.Any([](const std::string& heard) { return heard.starts_with("SaveDeckList"); }))
      << "the deck's keeper is asked";
  EXPECT_FALSE(offline->calls.Any([](const auto& call) { return call.function == "TranscendenceOff"; }));
  EXPECT_FALSE(Top<YesNoPopupBox>()) << "no deck is asked about";
  EXPECT_TRUE(card->IsTr && card->atb == CardAttribute::Wild);
}

TEST_F(CardMenuTest, ThePanelsFollowTheTranscendenceOfTheCardInTheMiddleAndOfItsUpdates) {
  const Ref<CardInfo> plain = Owned(900, kDameCinder, 80, 4);
  const Ref<CardInfo> graded = Owned(901, kDameCinder, 80, 4);
  graded->TrGrade = 0;  // its transcended form turned off
  user->allCards.Add(plain);
  user->allCards.Add(graded);
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) {
    m->Open(user, List<Ref<CardInfo>>{plain, graded}, anchor, std::make_shared<Dict>());
  });
  ASSERT_TRUE(menu);
  const auto infoLook = [&] { return menu->infoBox->GetNode()->Get<Plate>()->SpriteName(); };
  EXPECT_EQ(infoLook(), "");
  menu->cardPopList->SetCenter(menu->cardPopList->GetAllItems<UIListItemCardMenuItem>()[1]);
  Settle();
  EXPECT_EQ(infoLook(), "panel_tr");
  Shot("card-menu-transcended");
  // The card in the middle changes under the menu: it is turned back.
  const Ref<CardInfo> back = Util::DeepCopy(graded);
  back->TrGrade = -1;
  menu->UpdateSelectedCard(back);
  EXPECT_EQ(infoLook(), "");
}

// Held, the preview shows the hero transcended at its highest level and grade; let go, the hero as it is. Only an
// opener that lets the player look offers it.
TEST_F(CardMenuTest, TheTranscendencePreviewShowsTheHighestTranscendedHeroWhileHeld) {
  const Ref<CardInfo> hero = user->allCards[0];
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, hero, anchor, 0); });
  ASSERT_TRUE(menu);
  Settle();
  EXPECT_FALSE(driver->IsVisible("trPreview"));
  menu->SetShowTRPreviewBtn(true);
  ASSERT_TRUE(driver->IsVisible("trPreview"));
  const Handle<MenuCardViewer> viewer = menu->GetSelectedCardViewer();
  ASSERT_TRUE(viewer && viewer->level);
  const std::string ownLevel = viewer->level->GetText();
  driver->Grab("trPreview");
  // Only the card's figure and grades turn: it keeps telling its own level beside the panel's highest.
  EXPECT_EQ(viewer->level->GetText(), ownLevel);
  const Ref<CardInfo> shown = menu->infoBox->ci;
  EXPECT_NE(shown, hero);
  EXPECT_TRUE(shown->IsTr);
  EXPECT_EQ(shown->MasterCardID, hero->MasterCardID);
  EXPECT_EQ(shown->level(), shown->maxLevel());
  Shot("card-menu-tr-preview");
  driver->LetGo();
  EXPECT_EQ(menu->infoBox->ci, hero);
  EXPECT_FALSE(hero->IsTr);
}

// A hero whose skill turns it into another shows that form while the button is held, once however often it is
// pressed, and its own afterwards; leaving the card ends the preview too.
TEST_F(CardMenuTest, TheTransformPreviewLendsTheHeroTheOtherFormAndGivesItBack) {
  auto& skills = MasterTable::Instance().MasterSkill;
  const auto transform = New<MasterSkill>();
  transform->ID = skills.Count();
  transform->CardMagic = "Transform";
  transform->CardTarget = "Me";
  transform->ExtraParams.Set("TransformCardID", kDameCinder);
  skills.Add(transform);
  const auto skill = Util::DeepCopy(skills[MasterTable::Instance().MasterCard[0]->Skill1]);
  skill->ID = skills.Count();
  skill->SubSkillIDs = {transform->ID};
  skills.Add(skill);
  const Ref<CardInfo> hero = user->allCards[0];
  const int master = hero->MasterCardID;
  const List<int> own = hero->skillIDs;
  hero->skillIDs = {skill->ID, own.GetOr(1, 0), own.GetOr(2, 0)};
  ASSERT_EQ(hero->GetTransformableMasterCardId(), kDameCinder);
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, hero, anchor, 0); });
  ASSERT_TRUE(menu);
  Settle();
  ASSERT_TRUE(driver->IsVisible("transform")) << "shown once the list has opened";

  menu->ShowTransformCard();
  menu->ShowTransformCard();
  EXPECT_EQ(hero->MasterCardID, kDameCinder);
  const auto form = MasterTable::Instance().MasterCard[kDameCinder];
  EXPECT_EQ(hero->skillIDs, (List<int>{form->Skill1, form->Skill2, form->Skill3}));
  Shot("card-menu-transform");
  menu->ShowOriginalCard();
  EXPECT_EQ(hero->MasterCardID, master);
  EXPECT_EQ(hero->skillIDs[0], skill->ID);
  menu->ShowOriginalCard();
  EXPECT_EQ(hero->MasterCardID, master) << "nothing to give back twice";

  menu->ShowTransformCard();
  menu->ShowRelativeCard();
  EXPECT_EQ(hero->MasterCardID, master) << "a side screen sees the hero's own form";
}

namespace {

Routine FillBar(Handle<CardInfoViewer> panel, Ref<CardInfo> target, std::shared_ptr<List<int>> seen,
                std::shared_ptr<bool> done) {
  co_await panel->UpdateExpBar(target, [panel, seen] { seen->Add(panel->ci->level()); });
  *done = true;
}

Routine ShowRemoved(Handle<CardMenu> menu, Dict data, std::shared_ptr<bool> done) {
  co_await menu->ShowRemovedTargetSkill(data);
  *done = true;
}

}  // namespace

// From level 3 with 40 of its experience to level 5 with 20: two cycles fill the bar, each a level with its action,
// and a last one runs to 20; the panel then holds the new card.
TEST_F(CardMenuTest, TheInfoPanelsBarRunsThroughEachLevelGainedAndEndsOnTheNewCard) {
  const Ref<CardInfo> hero = user->allCards[0];
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, hero, anchor, 0); });
  ASSERT_TRUE(menu);
  const Ref<CardInfo> shown = Owned(900, hero->MasterCardID, 3);
  shown->SetCurrentExp(40);
  const Ref<CardInfo> after = Owned(900, hero->MasterCardID, 5);
  after->SetCurrentExp(20);
  menu->infoBox->Apply(shown, 0);
  const auto levels = std::make_shared<List<int>>();
  const auto ended = std::make_shared<bool>(false);
  menu->StartRoutine(FillBar(menu->infoBox, after, levels, ended));
  for (int i = 0; i < 40 && !*ended; ++i) engine->StepFor(0.25f);
  ASSERT_TRUE(*ended);
  EXPECT_EQ(*levels, (List<int>{4, 5}));
  EXPECT_EQ(menu->infoBox->ci, after);
  EXPECT_EQ(shown->level(), 5) << "the card shown is advanced level by level";
}

// A transcendence ticket's answer has already brought the transcended card into the player's record, as every answer
// does; the presentation still lights up, one at a time, the grades that the card had reached before it.
TEST_F(CardMenuTest, ATicketsPresentationStepsFromTheCardAsItWasBeforeTheAnswer) {
  const Ref<CardInfo> hero = Owned(901, kDameCinder, 35, 0);  // at the cap of its first grade and of its second
  user->allCards.Add(hero);
  const auto menu = ConfirmTicket(hero);
  ASSERT_TRUE(menu);
  ASSERT_FALSE(offline->calls.Empty());
  ASSERT_EQ(offline->calls.Last().function, "TranscendenceByTRTicket");
  const Ref<CardInfo> transcended = Owned(901, kDameCinder, 99, 5);
  transcended->TrGrade = 0;
  const Dict reply = {{"ErrNo", "0"},
                      {"AddedCards", Value(List<Value>{ParseJson(ToJson(Value(transcended)))})},
                      {"UserCardInfo", ParseJson(ToJson(Value(transcended)))}};
  user->ApplyUserDiff(reply);
  ASSERT_EQ(user->GetCardInfo(901)->Grade, 5);
  offline->calls.Last().finish({.reply = reply});
  List<int> grades;
  for (int i = 0; i < 60 && menu->infoBox->ci && menu->infoBox->ci->Grade < 5; ++i) {
    if (!grades.Contains(menu->infoBox->ci->Grade)) grades.Add(menu->infoBox->ci->Grade);
    engine->StepFor(0.1f);
  }
  EXPECT_EQ(grades, (List<int>{1, 2})) << "two grades light up in turn, from the card as it was";
  driver->WaitUntil([&] { return menu->infoBox->ci->Grade == 5; }, "the presentation to end on the transcended card");
}

// A ticket refused because the hero moved on without the game (an earlier press whose answer was lost) fetches the
// player's cards before it says so, and the menu holds the hero as it is: the next press names the grade it has.
// Before, the menu kept the hero as it was, and every press after was refused the same way.
TEST_F(CardMenuTest, ATicketRefusedForAHeroThatMovedOnCatchesUpBeforeItSaysSo) {
  const Ref<CardInfo> hero = Owned(901, kDameCinder, 35, 5);
  hero->IsTr = true;
  hero->TrGrade = 0;
  user->allCards.Add(hero);
  user->TREvolveTicket = 5;
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, hero, anchor, 0); });
  ASSERT_TRUE(menu);
  menu->UseTREvolveTicket();
  Settle();
  driver->Tap("useTicket");
  ASSERT_FALSE(offline->calls.Empty());
  ASSERT_EQ(offline->calls.Last().function, "UseTREvolveTicket");
  EXPECT_EQ(offline->calls.Last().parameters["TrGrade"], 0);
  offline->calls.Last().finish({.reply = {{"ErrNo", "CARD_CHANGED"}}});
  Settle();
  ASSERT_EQ(offline->calls.Last().function, "FetchUserInfo") << "the cards come again";
  EXPECT_FALSE(Top<OkPopupBox>()) << "the refusal waits for them";

  const Ref<CardInfo> graded = Util::DeepCopy(hero);
  graded->TrGrade = 1;
  offline->calls.Last().finish({.reply = {{"ErrNo", "0"}, {"MyCards", List<Value>{ParseJson(ToJson(Value(graded)))}}}});
  Settle();
  ASSERT_TRUE(Top<OkPopupBox>());
  EXPECT_EQ(Top<OkPopupBox>()->label->GetText(), ClientUtil::GetLocalStr("CARD_CHANGED"));
  EXPECT_EQ(menu->SelectedCard()->TrGrade, 1);
  Top<OkPopupBox>()->OnOkay();
  Settle();

  menu->UseTREvolveTicket();
  Settle();
  driver->Tap("useTicket");
  ASSERT_EQ(offline->calls.Last().function, "UseTREvolveTicket");
  EXPECT_EQ(offline->calls.Last().parameters["TrGrade"], 1) << "the press names the grade the hero has";
}

// A transcendence evolve whose hero already stands at its grade's level cap lights the next grade with a star in the
// grade loop; the star is drawn in the transcended grade's art and the icon it lands on keeps its own. Before, the
// first icon was painted with the star's art until the card was drawn again.
TEST_F(CardMenuTest, AnEvolveTicketsGradeStarLeavesTheIconItLandsOnItsOwnArt) {
  const Ref<CardInfo> hero = Owned(901, kDameCinder, 35, 5);
  hero->IsTr = true;
  hero->TrGrade = 0;
  hero->TrLevel = hero->GetMasterCard()->LvLimit[0];
  hero->UpdateBasicInfo();
  user->allCards.Add(hero);
  user->TREvolveTicket = 5;
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, hero, anchor, 0); });
  ASSERT_TRUE(menu);
  menu->UseTREvolveTicket();
  Settle();
  driver->Tap("useTicket");
  ASSERT_FALSE(offline->calls.Empty());
  ASSERT_EQ(offline->calls.Last().function, "UseTREvolveTicket");
  const Ref<CardInfo> raised = Util::DeepCopy(hero);
  raised->TrGrade = 1;
  offline->calls.Last().finish({.reply = {{"ErrNo", "0"}, {"UserCardInfo", ParseJson(ToJson(Value(raised)))}}});
  const Handle<MenuCardViewer> viewer = menu->GetSelectedCardViewer();
  ASSERT_TRUE(viewer && viewer->grade);
  const Handle<Sprite> firstIcon = viewer->grade->GetNode()->Children().First()->Get<Sprite>();
  ASSERT_TRUE(firstIcon);
  bool starFlew = false;
  List<std::string> iconArt;
  for (int i = 0; i < 80; ++i) {
    engine->StepFor(0.05f);
    if (!iconArt.Contains(firstIcon->SpriteName())) iconArt.Add(firstIcon->SpriteName());
    const bool flying = viewer->grade->GetNode()->GetAllInChildren<ShootingStar>().Any([](const auto& star) {
      const Handle<Sprite> art = star->star ? star->star->template GetInChildren<Sprite>() : Handle<Sprite>();
      return art && art->SpriteName() == "grade_icon3";
    });
    if (flying && !starFlew) Shot("card-menu-evolve-ticket-star");
    starFlew = starFlew || flying;
  }
  EXPECT_TRUE(starFlew) << "the grade loop's star flies in the transcended grade's art";
  EXPECT_FALSE(iconArt.Contains("grade_icon3")) << "the icon it lands on keeps its own art";
}

// A re-draw of the candidates refused because the hero moved on without the game (the answer of an earlier re-draw lost
// on the way) catches up as well: the player's cards come again, and the page then holds the hero with the re-draws it
// has, saying nothing. Before, every later re-draw was refused again.
TEST_F(CardMenuTest, ARedrawRefusedForAHeroThatMovedOnCatchesUp) {
  const int topGrade = FindByID(MasterTable::Instance().MasterCard, kDameCinder)->LvLimit.Count();
  const Ref<CardInfo> hero = Owned(905, kDameCinder, 80, topGrade);
  hero->IsTr = true;
  hero->TrGrade = 0;
  const int plain = AddCardSkill("None");
  hero->TrSkillCandidates = {GrantingTrSkill(plain), GrantingTrSkill(plain), GrantingTrSkill(plain)};
  hero->UpdateBasicInfo();
  user->allCards.Add(hero);
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, hero, anchor, 0); });
  ASSERT_TRUE(menu);
  menu->ShowTranscendenceMenu(false);
  Settle();
  hub->toasts.Clear();
  offline->calls.Clear();
  menu->transcendenceMenu->OnTrSkillMulligan(false, Dict{{"ErrNo", "CARD_CHANGED"}});
  Settle();
  ASSERT_FALSE(offline->calls.Empty());
  ASSERT_EQ(offline->calls.Last().function, "FetchUserInfo") << "the cards come again";

  const Ref<CardInfo> moved = Util::DeepCopy(hero);
  moved->TrMulliganCnt = hero->TrMulliganCnt + 1;
  offline->calls.Last().finish({.reply = {{"ErrNo", "0"}, {"MyCards", List<Value>{ParseJson(ToJson(Value(moved)))}}}});
  Settle();
  EXPECT_TRUE(hub->toasts.Empty()) << "a failed re-draw changes nothing that the page says";
  EXPECT_EQ(menu->SelectedCard()->TrMulliganCnt, moved->TrMulliganCnt) << "the menu holds the hero as it is";
  EXPECT_EQ(menu->transcendenceMenu->SavedCard()->TrMulliganCnt, moved->TrMulliganCnt)
      << "so the next re-draw names the count it has";
}

// An evolve refused because the hero moved on without the game catches up the same way: the page and the menu hold the
// hero as it is, and the next press names the grade it has.
TEST_F(CardMenuTest, AnEvolveRefusedForAHeroThatMovedOnCatchesUpBeforeItSaysSo) {
  const Ref<CardInfo> hero = Owned(901, kDameCinder, 80, 1);
  hero->Plus = 999;
  user->allCards.Add(hero);
  user->FireGem = user->WaterGem = user->EarthGem = user->SuperGem = 99'999;
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, hero, anchor, 0); });
  ASSERT_TRUE(menu);
  menu->ShowEvolveMenu();
  Settle();
  const auto press = [&] {
    menu->evolveMenu->EvolveNOW();
    Settle();
    if (driver->IsVisible("yes")) driver->Tap("yes");
    Settle();
  };
  press();
  ASSERT_FALSE(offline->calls.Empty());
  ASSERT_EQ(offline->calls.Last().function, "Evolve");
  EXPECT_EQ(offline->calls.Last().parameters["Grade"], 1);
  offline->calls.Last().finish({.reply = {{"ErrNo", "CARD_CHANGED"}}});
  Settle();
  ASSERT_EQ(offline->calls.Last().function, "FetchUserInfo") << "the cards come again";

  const Ref<CardInfo> graded = Util::DeepCopy(hero);
  graded->Grade = 2;
  offline->calls.Last().finish({.reply = {{"ErrNo", "0"}, {"MyCards", List<Value>{ParseJson(ToJson(Value(graded)))}}}});
  Settle();
  EXPECT_TRUE(hub->toasts.Contains("CARD_CHANGED")) << "the refusal as it came";
  EXPECT_EQ(menu->evolveMenu->ci->Grade, 2);
  EXPECT_EQ(menu->SelectedCard()->Grade, 2);

  press();
  ASSERT_EQ(offline->calls.Last().function, "Evolve");
  EXPECT_EQ(offline->calls.Last().parameters["Grade"], 2) << "the press names the grade the hero has";
}

// An answer for another card than the one in the middle is taken into the player's cards without a presentation, and
// leaves the list free. Before, the cover that an open page puts over the list stayed up, though no page had opened.
TEST_F(CardMenuTest, ATicketsAnswerForAnotherCardLeavesTheListFree) {
  const Ref<CardInfo> hero = Owned(901, kDameCinder, 35, 0);
  const Ref<CardInfo> other = Owned(902, kDameCinder, 35, 0);
  user->allCards.AddRange({hero, other});
  const auto menu = ConfirmTicket(hero);
  ASSERT_TRUE(menu);
  ASSERT_FALSE(offline->calls.Empty());
  const Ref<CardInfo> transcended = Owned(902, kDameCinder, 99, 5);
  transcended->TrGrade = 0;
  offline->calls.Last().finish({.reply = {{"ErrNo", "0"}, {"UserCardInfo", ParseJson(ToJson(Value(transcended)))}}});
  Settle();
  EXPECT_EQ(user->GetCardInfo(902)->TrGrade, 0) << "the answer is taken all the same";
  EXPECT_EQ(menu->infoBox->ci->ID, hero->ID);
  EXPECT_EQ(menu->cardManageBox->GetCurPage(), CardManageBoxSpinner::PageType::CardDetail);
  EXPECT_FALSE(menu->blocker->IsActive());
  EXPECT_FALSE(menu->enchanting);
}

// The targets that a new grade took off are named once each, in the order first given, and the routine waits for
// the box to close.
TEST_F(CardMenuTest, RemovedTargetsAreNamedOnceEachAndTheRoutineWaitsForTheBox) {
  auto& options = MasterTable::Instance().MasterTR;
  ASSERT_GT(options.Count(), 12);
  const Ref<CardInfo> hero = user->allCards[0];
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, hero, anchor, 0); });
  ASSERT_TRUE(menu);
  auto ended = std::make_shared<bool>(false);
  const Dict reply{{"RemovedTargetTRSkillIDs", List<Value>{12, "12", 7}}};
  menu->StartRoutine(ShowRemoved(menu, reply, ended));
  Settle();
  const std::string asked = driver->Tree();
  EXPECT_NE(asked.find(options[12]->GetName()), std::string::npos) << asked;
  EXPECT_NE(asked.find(options[7]->GetName()), std::string::npos) << asked;
  EXPECT_EQ(asked.find(options[12]->GetName()), asked.rfind(options[12]->GetName())) << "named once";
  EXPECT_LT(asked.find(options[12]->GetName()), asked.find(options[7]->GetName()));
  EXPECT_FALSE(*ended);
  Shot("removed-targets");
  driver->Tap("ok");
  Settle();
  EXPECT_TRUE(*ended);

  ended = std::make_shared<bool>(false);
  menu->StartRoutine(ShowRemoved(menu, Dict{}, ended));
  EXPECT_TRUE(*ended) << "nothing removed, nothing to wait for";
}

// A transcendence slot's skill may free the hero's element or job for a deck slot; an empty one leaves it as it is.
TEST_F(CardMenuTest, ASlotsWildSkillDecidesWhetherTheHeroStillFitsItsDeckSlot) {
  constexpr int kMarcus = 7;         // a fire paladin
  constexpr int kWaterPaladin = 16;  // the deck slot of water's paladin
  constexpr int kFirePaladin = 7;
  const Ref<CardInfo> card = Owned(900, kMarcus);
  card->IsTr = true;
  card->TRSkillSlotStates = {0, 0, 0};
  card->TrSkill = GrantingTrSkill(AddCardSkill("None"));
  card->TRSkills = {GrantingTrSkill(AddCardSkill("WildAtb")), GrantingTrSkill(AddCardSkill("WildJob"))};
  const struct {
    int trSlot, deckSlot;
    bool fits;
  } cases[] = {
      {0, kFirePaladin, true},   {0, kWaterPaladin, false},  {1, kWaterPaladin, true},
      {2, kWaterPaladin, false}, {2, kFireKnightSlot, true}, {1, kFireKnightSlot, false},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(CardMenu::FitsDeckSlot(card, each.trSlot, each.deckSlot), each.fits)
        << each.trSlot << " " << each.deckSlot;
  }
  card->TRSkills[0] = GrantingTrSkill(AddCardSkill("WildCard"));
  EXPECT_TRUE(CardMenu::FitsDeckSlot(card, 1, kWaterPaladin));
  EXPECT_TRUE(CardMenu::FitsDeckSlot(card, 1, kFireKnightSlot + 9 + 1)) << "a water warrior's slot too";
}

// A locked slot sells the card's first locked place, whichever locked slot was tapped; a switch in a deck slot is
// refused when the hero would no longer fit it, naming what the hero is without the skill.
TEST_F(CardMenuTest, TheSlotsSellTheFirstLockedPlaceAndRefuseASwitchThatNoLongerFits) {
  constexpr int kMarcus = 7;  // a fire paladin
  constexpr int kWaterPaladin = 16;
  auto& prices = MasterTable::Const()->TRSkillSlotPrice;
  const List<int> shipped = prices;
  prices = {100, 300, 700, 1500};
  const Ref<CardInfo> card = Owned(900, kMarcus, 80, 4);
  card->IsTr = true;
  card->TrGrade = 0;
  card->TRSkillSlotStates = {0, 5, 6, CardInfoBase::LOCKED_TR_SLOT};
  card->TrSkill = GrantingTrSkill(AddCardSkill("None"));
  card->TRSkills = {GrantingTrSkill(AddCardSkill("WildAtb")), GrantingTrSkill(AddCardSkill("WildCard"))};
  card->UpdateBasicInfo(1, false);
  user->allCards.Add(card);
  (*deck)[kWaterPaladin] = card->ID;
  const auto menu = OpenOnSlot(kWaterPaladin, {{"900", 1}});
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->SelectedCard(), card);
  EXPECT_TRUE(menu->trSkillSlotRoot->IsActiveInScene());
  {
    // Under the last skill, in room that the skill list makes for the row, so that it scrolls into sight.
    Settle();
    const Handle<Node> list = menu->skillMenu->GetNode();
    const Rect row = Widget::On(*menu->trSkillSlotRoot)->BoundsIn(list);
    const Rect lastSkill = Widget::On(*menu->trSkillSlotRoot->Parent())->BoundsIn(list);
    EXPECT_FALSE(row.Overlaps(lastSkill));
    EXPECT_LT(row.Top(), lastSkill.Bottom());
    EXPECT_GE(row.Bottom(), Widget::On(*list)->BoundsIn(list).Bottom());
  }
  const Handle<TRSlotItem> second = menu->trSkillSlotItems[1];
  EXPECT_TRUE(second->icon->GetNode()->IsActive() && !second->emptyMark->IsActive());
  const Ref<TrSkill> held = card->TRSkills[0];
  card->TRSkills[0] = New<TrSkill>();
  card->TRSkills[0]->ID = -1;
  second->Apply(card, {}, [](int) { return 0; });
  EXPECT_TRUE(second->emptyMark->IsActive() && !second->icon->GetNode()->IsActive() && !second->usedMark->IsActive());
  card->TRSkills[0] = held;
  card->TRSkillSlotStates[1] = CardInfoBase::LOCKED_TR_SLOT;
  second->Apply(card, {}, [](int) { return 1; });
  EXPECT_TRUE(second->lockedIcon->IsActive());
  EXPECT_FALSE(second->usedMark->IsActive() || second->emptyMark->IsActive())
      << "a locked slot is never the one in use";
  card->TRSkillSlotStates[1] = 5;
  second->Apply(card, {}, [](int) { return 1; });
  EXPECT_TRUE(second->usedMark->IsActive());

  menu->TrSlotClicked(card->ID, 3);
  driver->WaitFor("yes");
  EXPECT_NE(driver->Tree().find(ClientUtil::GetLocalStr("PopupDesc_Unlock_TrSkillSlot", false, 1500)),
            std::string::npos);
  driver->Tap("no");
  Settle();

  hub->heard.Clear();
  menu->TrSlotClicked(card->ID, 2);
  EXPECT_EQ(menu->GetTrSkillIdx(card->ID), 2);
  EXPECT_TRUE(hub->heard.Any([](const std::string& line) { return line.starts_with("TopBarUserStat"); }))
      << "the deck's stats with the new choice";

  const auto refusal = [](const std::string& job) {
    return ClientUtil::GetLocalStr("CantChangeTrSlotIdxByMismatchAtbJob") + "\n" +
           ClientUtil::GetLocalStr("Origin_Atb_Job", false, ClientUtil::GetLocalStr("Fire"), job);
  };
  menu->TrSlotClicked(card->ID, 0);
  EXPECT_EQ(menu->GetTrSkillIdx(card->ID), 2) << "a fire paladin does not fit water's place";
  ASSERT_FALSE(hub->toasts.Empty());
  EXPECT_EQ(hub->toasts.Last(), refusal(ClientUtil::GetLocalStr("CODE_JOB8")));
  // The refusal names what the hero would be with that slot's skill: a wild job, still of fire.
  card->TrSkill = GrantingTrSkill(AddCardSkill("WildJob"));
  menu->TrSlotClicked(card->ID, 0);
  EXPECT_EQ(menu->GetTrSkillIdx(card->ID), 2);
  EXPECT_EQ(hub->toasts.Last(), refusal(ClientUtil::GetLocalStr("LABEL_JobWild")));
  prices = shipped;
}

// While a match is searched for, the hero keeps its transcendence: neither turned off nor given a transcendence grade.
TEST_F(CardMenuTest, ASearchForAMatchHoldsTheHerosTranscendence) {
  // At the top ordinary grade: its next step is a transcendence.
  const int topGrade = FindByID(MasterTable::Instance().MasterCard, kDameCinder)->LvLimit.Count();
  const Ref<CardInfo> card = Owned(900, kDameCinder, 80, topGrade);
  user->allCards.Add(card);
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, card, anchor, 0); });
  ASSERT_TRUE(menu);
  LobbyConnection::lobbyRoom = New<JoinedRoom>();
  const std::string refusal = ClientUtil::GetLocalStr("IN_PVP_SEARCHING");
  for (const auto& [what, act] : {std::pair<std::string, Callback>{"off", [&] { menu->TranscendenceOff(); }},
                                  {"evolve", [&] { menu->ShowEvolveMenu(); }}}) {
    hub->toasts.Clear();
    act();
    Settle();
    EXPECT_EQ(hub->toasts, List<std::string>{refusal}) << what;
    EXPECT_FALSE(driver->IsVisible("yes")) << what;
    EXPECT_NE(menu->cardManageBox->GetCurPage(), CardManageBoxSpinner::PageType::Evolve) << what;
  }
  LobbyConnection::lobbyRoom = nullptr;
  menu->TranscendenceOff();
  driver->WaitFor("yes");
}

// The evolve page borrows the detail page's transcendence piece counter and gives it back where it stood.
TEST_F(CardMenuTest, TheEvolvePageBorrowsThePieceCounterAndGivesItBack) {
  const Ref<CardInfo> card = Owned(901, kDameCinder, 80, 1);
  user->allCards.Add(card);
  const auto pieces = New<UserCardPiece>();
  pieces->MasterCardID = kDameCinder;
  pieces->Count = 37;
  user->TrPieces.Add(pieces);
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, card, anchor, 0); });
  ASSERT_TRUE(menu);
  ASSERT_TRUE(menu->trPieceRoot->IsActiveInScene());
  const Handle<Node> home = menu->trPieceRoot->Parent();
  const int index = menu->trPieceRoot->SiblingIndex();

  menu->ShowEvolveMenu();
  Settle();
  EXPECT_TRUE(menu->trPieceRoot->IsInside(menu->evolveMenu->GetNode()));
  EXPECT_TRUE(menu->trPieceRoot->IsActiveInScene());
  EXPECT_EQ(menu->trPieceCount->GetText(), "x 37");

  menu->ShowCardDetail();
  Settle();
  EXPECT_EQ(menu->trPieceRoot->Parent(), home);
  EXPECT_EQ(menu->trPieceRoot->SiblingIndex(), index);
  EXPECT_TRUE(menu->trPieceRoot->IsActiveInScene());
}

// A transcendence grade won on the evolve page plays, then the page rolls the new candidates. The roll holds the
// screen in its turn, as it does however the page opens: the cover stays up through the evolve's own end until the roll
// ends, and the way back waits for it. Before, the evolve's end lowered the cover under the running roll, whose
// presses then reached the page beneath. A roll cut short by leaving the page frees the screen too, not leaving it
// enchanting for good.
TEST_F(CardMenuTest, TheRollOfCandidatesAfterAnEvolveHoldsTheScreenUntilItEndsOrIsCut) {
  const int topGrade = FindByID(MasterTable::Instance().MasterCard, kDameCinder)->LvLimit.Count();
  const int skill = AddCardSkill("None");
  for (const bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "cut short" : "to its end");
    const Ref<CardInfo> card = Owned(900 + cut, kDameCinder, 80, topGrade);
    card->IsTr = true;
    card->TrGrade = 0;
    card->UpdateBasicInfo();
    user->allCards.Add(card);
    const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, card, anchor, 0); });
    ASSERT_TRUE(menu);
    const Ref<CardInfo> graded = Util::DeepCopy(card);
    graded->TrGrade = 1;
    graded->TrSkillCandidates = {GrantingTrSkill(skill), GrantingTrSkill(skill), GrantingTrSkill(skill)};
    List<Value> pool;
    for (int i = 0; i < 6; ++i) pool.Add(ParseJson(ToJson(Value(GrantingTrSkill(skill)))));
    hub->heard.Clear();
    const RoutineHandle evolve = menu->StartRoutine(menu->OnUpgradeComplete(
        Dict{{"UserCardInfo", ParseJson(ToJson(Value(graded)))}, {"TrSkillPool", Value(pool)}}, "Evolve"));
    const auto page = [&] { return menu->cardManageBox->GetCurPage(); };
    driver->WaitUntil([&] { return page() == CardManageBoxSpinner::PageType::Transcendence; }, "the candidates' page");
    driver->WaitUntil([&] { return !evolve.IsRunning(); }, "the evolve's presentation to end");
    ASSERT_FALSE(menu->transcendenceMenu->endMulliganAni) << "the roll still runs";
    EXPECT_TRUE(menu->enchanting && menu->enchantingBlocker->IsActive()) << "the roll runs covered";
    EXPECT_TRUE(hub->heard.Contains("FFMode CardMenu " + Value(false).ToString())) << "the evolve's fast-forward ends";

    if (cut) {
      menu->ShowCardDetail();  // as leaving the page does
      engine->StepFor(0.1f);
      EXPECT_EQ(page(), CardManageBoxSpinner::PageType::CardDetail);
    } else {
      driver->Back();
      engine->StepFor(0.1f);
      EXPECT_EQ(page(), CardManageBoxSpinner::PageType::Transcendence) << "the way back waits for the roll";
      driver->WaitUntil([&] { return !menu->enchanting; }, "the roll to end");
      EXPECT_TRUE(menu->transcendenceMenu->mulliganBtn->IsInteractable());
    }
    EXPECT_FALSE(menu->enchanting);
    EXPECT_FALSE(menu->enchantingBlocker->IsActive());
    if (!cut) {
      driver->Back();
      driver->WaitUntil([&] { return page() == CardManageBoxSpinner::PageType::CardDetail; }, "the card's details");
    }
    driver->Back();
    driver->WaitUntil([&] { return !menu; }, "the menu to close");
  }
}

// A level-1 hero of the first grade transcended by ticket: the panel counts from level 1 to the top level, its grade
// rising at each level cap, so the level it shows never passes the cap beside it; the show ends with the panel and the
// card on the transcended hero. Before, the panel counted the player's card that the answer had already transcended:
// "Lv 55 / 20" in red, no grade rising, and at the end the level-1 figures beside a card of the transcended ones.
TEST_F(CardMenuTest, ATicketOnALevelOneHeroCountsItsGradesUpToTheTopAndEndsOnTheTranscendedHero) {
  const Ref<CardInfo> hero = Owned(902, kDameCinder, 1, 0);
  user->allCards.Add(hero);
  const auto menu = ConfirmTicket(hero);
  ASSERT_TRUE(menu);
  ASSERT_EQ(offline->calls.Last().function, "TranscendenceByTRTicket");
  const List<int>& caps = hero->GetMasterCard()->LvLimit;
  const Ref<CardInfo> transcended = Owned(902, kDameCinder, hero->GetMasterCard()->MaxLv, caps.Count());
  transcended->IsTr = true;
  transcended->TrLevel = 1;
  transcended->TrGrade = 0;
  const Dict reply = {{"ErrNo", "0"},
                      {"AddedCards", Value(List<Value>{ParseJson(ToJson(Value(transcended)))})},
                      {"UserCardInfo", ParseJson(ToJson(Value(transcended)))}};
  user->ApplyUserDiff(reply);
  offline->calls.Last().finish({.reply = reply});
  List<int> grades;
  int topLevel = 0;
  for (int i = 0; i < 600 && !Top<TranscendenceMenu>(); ++i) {
    engine->StepFor(0.1f);
    const Ref<CardInfo> counted = menu->infoBox->ci;
    if (counted->IsTr) continue;
    ASSERT_LE(counted->level(), counted->GetMasterCard()->GetMaxLv(counted->grade()))
        << "shown: " << menu->infoBox->level->GetText();
    topLevel = std::max(topLevel, counted->level());
    if (!grades.Contains(counted->grade())) grades.Add(counted->grade());
  }
  EXPECT_EQ(topLevel, hero->GetMasterCard()->MaxLv);
  List<int> every;
  for (int g = 0; g <= caps.Count(); ++g) every.Add(g);
  EXPECT_EQ(grades, every) << "each cap the count reaches raises the grade";
  driver->WaitUntil([&] { return menu->infoBox->ci->IsTr; }, "the panel to hold the transcended hero");
  const Ref<CardInfo> shownAtEnd = menu->infoBox->ci;
  EXPECT_EQ(shownAtEnd->TrLevel, 1);
  EXPECT_EQ(menu->infoBox->cardDetailStat[0]->baseStat->GetText(),
            ToText(user->GetCardInfo(902)->cardStat->baseStat[0]))
      << "the panel's attack is the transcended hero's, as on its card";
}

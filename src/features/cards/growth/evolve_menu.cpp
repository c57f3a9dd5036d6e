/*
 * Shows what a card's next grade costs and carries the evolution out. Apply fills the page from
 * StepOf and ConditionOf and keeps the cost row in evolveCondition, which EvolveNOW checks before
 * Evolve sends the request. The answer goes to the owning screen, which plays the result, while a
 * refusal refreshes the card and calls Apply again. A shortage of copies raises a balloon and, on
 * the myth screen, may lead to ClaimMythCard.
 */
#include "features/cards/growth/evolve_menu.h"

#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/player/owned_items.h"
#include "data/player/player_host.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/growth/card_growth_calls.h"
#include "features/cards/myth/myth_card_menu.h"
#include "platform/scene/tween.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/screen.h"
#include "ui/widgets/optional_widgets.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr float kBalloonSeconds = 2;
constexpr float kBalloonFadeSeconds = 0.5f;
constexpr float kGridWithPlusY = -17;
constexpr float kGridWithPlusScale = 0.85f;
const Color kShort{1, 0, 0, 1};
const Color kEnough{1, 1, 1, 1};

// A grade past the end of LvLimit falls back to the card's overall maximum: with three limits,
// grade 3 gives MaxLv.
int CapOf(const MasterCard& mc, int grade) { return mc.LvLimit.HasIndex(grade) ? mc.LvLimit[grade] : mc.MaxLv; }

}  // namespace

bool EvolveMenu::IsTrStep(const CardInfo& card) { return card.Grade >= card.GetMasterCard()->LvLimit.Count(); }

// With five entries in LvLimit, a card at Grade 2 goes from 2 to 3. One at Grade 5 with TrGrade -1
// has finished the ordinary grades and goes from 5 to the first Tr grade, 0; with TrGrade 1 it
// goes from 1 to 2.
EvolveMenu::Step EvolveMenu::StepOf(const CardInfo& card) {
  const Ref<MasterCard> mc = card.GetMasterCard();
  const int grades = mc->LvLimit.Count();
  const int shown = card.Grade < grades ? card.Grade : card.TrGrade;
  Step step;
  if (shown < 0) {
    step = {.curGrade = grades,
            .curIsTr = false,
            .curCap = mc->MaxLv,
            .nextGrade = 0,
            .nextIsTr = true,
            .nextCap = CapOf(*mc, 0)};
  } else {
    const bool tr = card.Grade >= grades;
    step = {.curGrade = shown,
            .curIsTr = tr,
            .curCap = CapOf(*mc, shown),
            .nextGrade = shown + 1,
            .nextIsTr = tr,
            .nextCap = CapOf(*mc, shown + 1)};
  }
  return step;
}

Ref<EvolveCondition> EvolveMenu::ConditionOf(const CardInfo& card) {
  const Ref<MasterCard> mc = card.GetMasterCard();
  const bool ordinary = card.Grade < mc->LvLimit.Count() && !card.IsTr;
  const List<int>& ids = ordinary ? mc->EvolveConditions : mc->TrEvolveConditions;
  // An empty list has to leave here, as std::clamp needs an upper bound no lower than the lower
  // one. After that, a Tr step reads the entry at TrGrade + 1, so -1 gives the first row, and a
  // grade beyond the list reuses the last.
  if (ids.Empty()) return nullptr;
  const int index = std::clamp(ordinary ? card.Grade : card.TrGrade + 1, 0, ids.Count() - 1);
  const auto& rows = MasterTable::Instance().EvolveCondition;
  return rows.GetOr(ids[index]);
}

void EvolveMenu::OnCreate() {
  itemTemplate->GetNode()->SetActive(false);
  plus->GetNode()->SetActive(false);
  notEnoughPlusBalloon->SetActive(false);
}

void EvolveMenu::OnDisable() { notEnoughPlusBalloon->SetActive(false); }

// Grades count from 0, so an ordinary grade 2 shows three stars. A Tr row shows all its stars and
// lights grade + 1 of them: with five stars and grade 1, the first two children, or the last two
// with leftToRight.
void EvolveMenu::SetGrade(const Handle<Node>& row, int grade, bool isTr, bool leftToRight) {
  const List<Handle<Node>> stars = row->Children();
  for (int i = 0; i < stars.Count(); ++i) {
    const Handle<Sprite> sprite = stars[i]->Get<Sprite>();
    if (!isTr) {
      stars[i]->SetActive(i <= grade);
      if (sprite) sprite->SetSprite("grade_icon2");
      continue;
    }
    stars[i]->SetActive(true);
    const bool lit = leftToRight ? i >= stars.Count() - grade - 1 : i <= grade;
    if (sprite) sprite->SetSprite(lit ? "grade_icon3" : "grade_icon2");
  }
}

void EvolveMenu::Apply(const Ref<CardInfo>& card, const Ref<UserInfo>& player) {
  ci = card;
  user = player;
  const Step step = StepOf(*card);
  SetGrade(curGrade, step.curGrade, step.curIsTr, false);
  SetGrade(nextGrade, step.nextGrade, step.nextIsTr, true);
  curLv->SetText(ToText(step.curCap));
  nextLv->SetText(ToText(step.nextCap));
  evolveCondition = ConditionOf(*card);

  for (const Handle<Node>& child : grid->GetNode()->Children()) {
    if (child != itemTemplate->GetNode()) Destroy(child);
  }
  // The list still held the boxes destroyed above. Without a cost row Apply ends next, and
  // EvolveNOW then ignores presses.
  evolveItems.Clear();
  if (!evolveCondition) return;
  for (const std::string_view type : reqType) {
    const std::string name(type);
    const int required = evolveCondition->Get(name);
    if (required <= 0) continue;
    const Handle<ItemBox> box = Instantiate(itemTemplate, grid);
    box->GetNode()->SetActive(true);
    // Pieces belong to one hero, so TrPiece passes the card to both the box and the count; the
    // other resources pass -1 and null.
    box->SetBox(name, required, name == "TrPiece" ? card->MasterCardID : -1);
    const int held = user->GetResourceCount(name, name == "TrPiece" ? card : nullptr);
    if (box->gemNum) box->gemNum->SetColor(held >= required ? kEnough : kShort);
    ClientUtil::InitTransform(box->GetNode());
    evolveItems.Add(box);
  }
  const int copies = evolveCondition->Plus;
  plus->GetNode()->SetActive(copies >= 1);
  if (copies >= 1) {
    plus->SetText(GetLocalStr("EVOLVE_CARD_PLUS", false, copies));
    plus->SetColor(card->Plus >= copies ? kEnough : kShort);
  }
  // Both cases are set, because a card that needs copies may be followed by one that doesn't, and
  // the grid would keep its shift and smaller scale.
  grid->GetNode()->SetLocalPosition({0, copies >= 1 ? kGridWithPlusY : 0, 0});
  grid->GetNode()->SetLocalScale(copies >= 1 ? kGridWithPlusScale : 1.f);
  grid->Reposition();
}

void EvolveMenu::OnOpen() { ShowIfBound(extraUI, true); }

void EvolveMenu::OnClose() {
  ShowIfBound(extraUI, false);
  notEnoughPlusBalloon->SetActive(false);
}

// Checks copies first, then pieces and gems. With 1 copy held and 2 required, the balloon shows +2
// and the press ends there, even when the myth claim is offered as well. A cost without copies
// evolves at once; one that uses copies asks first.
void EvolveMenu::EvolveNOW() {
  if (!ci || !evolveCondition) return;
  if (ci->Plus < evolveCondition->Plus) {
    balloon.Stop();
    balloon = StartRoutine(ShowNotEnoughPlusBalloon());
    const bool mythScreen = cardMenu.As<MythCardMenu>() != nullptr;
    if (ci->tier() == MYTH_TIER && user->MythGachaCounter >= MasterTable::Const()->MaxMythGachaCounter && mythScreen) {
      ClientUtil::ShowYesNoPopupBox(GetLocalStr("LABEL_CAN_SUMMON_MYTH_CARD"), cardMenu,
                                    BindWeak([this] { ClaimMythCard(); }));
    }
    return;
  }
  if (!OnUsingEvolveResource(evolveCondition, ci)) return;
  if (evolveCondition->Plus < 1) return Evolve();
  ClientUtil::ShowYesNoPopupBox(GetLocalStr("POPUP_TR_EVOLVE", false, evolveCondition->Plus), cardMenu,
                                BindWeak([this] { Evolve(); }));
}

void EvolveMenu::Evolve() {
  cardMenu->Send(EPopupMsg::WaitBoxOn);
  // Also decides which grade is sent: a card at Grade 5 with five limits and TrGrade -1 sends IsTr
  // true and Grade -1.
  const bool trStep = IsTrStep(*ci);
  // The grade that the player saw: the server refuses a card that has moved on since.
  const int seen = trStep ? ci->TrGrade : ci->Grade;
  const Handle<ScenePopupController> owner = cardMenu;
  // The answer brings the evolved card into the player's own record: the presentation starts from this copy.
  const Ref<CardInfo> before = Util::DeepCopy(ci);
  // The callback holds the screen, the page and the player separately instead of this, because the
  // page may be gone when the answer comes. Without the screen it does nothing; without the page
  // the screen still plays the result.
  const Handle<EvolveMenu> self = this;
  const Ref<UserInfo> player = user;
  user->CallCloudFunction("Evolve", {{"UserCardID", ci->ID}, {"IsTr", trStep}, {"Grade", seen}},
                          [owner, self, player, before](const CloudResult& result) {
                            if (!owner) return;
                            owner->Send(EPopupMsg::WaitBoxOff);
                            if (!result.Succeeded()) {
                              // The local card may be out of date after a refusal, so the screen
                              // and the page are filled again from the player's record before the
                              // error shows. The owner is tested once more, as it may have gone by
                              // then.
                              return CardGrowthCalls::CatchUp(
                                  player, result.ErrNo(), [owner, self, player, before, result] {
                                    if (!owner) return;
                                    const Ref<CardInfo> now = player->GetCardInfo(before->ID);
                                    if (const Handle<CardMenu> menu = owner.As<CardMenu>(); menu && now) {
                                      menu->UpdateSelectedCard(now);
                                    }
                                    if (self && now) self->Apply(now, player);
                                    owner->Toast(result.ErrNo());
                                  });
                            }
                            if (const Handle<MythCardMenu> myth = owner.As<MythCardMenu>()) {
                              myth->cardBeforeUpgrade = before;
                              myth->StartRoutine(myth->OnUpgradeComplete(result.reply, "Evolve"));
                            } else if (const Handle<CardMenu> menu = owner.As<CardMenu>()) {
                              menu->cardBeforeUpgrade = before;
                              menu->StartRoutine(menu->OnUpgradeComplete(result.reply, "Evolve"));
                            }
                          });
}

// A myth hero of the player's choice for a full myth counter, from the selector.
void EvolveMenu::ClaimMythCard() {
  const List<Ref<MasterCard>> candidates = MasterTable::Instance().MasterCard.Where(
      [](const Ref<MasterCard>& card) { return card && card->Gachable && card->Tier == MYTH_TIER; });
  const Handle<MythCardMenu> myth = cardMenu.As<MythCardMenu>();
  const int first = myth && myth->SelectedCard() ? myth->SelectedCard()->MasterCardID : -1;
  ClientUtil::LoadScene<MythCardSelector>(
      "MythCardSelector", BindWeak([this, candidates, first](Handle<MythCardSelector> selector) {
        selector->Init(candidates, BindWeak([this, selector](int id) {
                         const Ref<MasterCard> card = MasterTable::Instance().MasterCard.GetOr(id);
                         if (!card) return;
                         ClientUtil::ShowYesNoPopupBox(
                             GetLocalStr("CONFIRM_CLAIM_MYTH_CARD", false, card->GetName()), cardMenu,
                             BindWeak([this, selector, id] {
                               cardMenu->Send(EPopupMsg::WaitBoxOn);
                               user->CallCloudFunction(
                                   "ClaimMythCard", {{"ID", id}}, BindWeak([this, selector](const CloudResult& result) {
                                     cardMenu->Send(EPopupMsg::WaitBoxOff);
                                     // A refusal leaves the selector open for another choice; it
                                     // is closed below after the claim has gone through.
                                     if (!result.Succeeded()) return cardMenu->Toast(RefusalText(result));
                                     if (selector) selector->Close();
                                     StartRoutine(ClientUtil::ShowRewardPopup(
                                         cardMenu, result.reply.GetOr("Rewards").As<List<Value>>()));
                                     cardMenu->Send(EPopupMsg::NewUserInfoReceived, {user});
                                   }));
                             }));
                       }),
                       {}, first);
      }),
      cardMenu);
}

// Stops at the first shortage. Pieces are compared here, a missing stack counting as 0: with 30
// needed and 12 held, the message asks for 18 more. Gems go through the player's OnUsing, whose
// false ends the check. Copies are left to EvolveNOW.
bool EvolveMenu::OnUsingEvolveResource(const Ref<EvolveCondition>& cond, const Ref<CardInfo>& card) {
  if (cond->TrPiece > 0) {
    const Ref<UserCardPiece> stack =
        user->TrPieces.Find([&](const Ref<UserCardPiece>& piece) { return piece->MasterCardID == card->MasterCardID; });
    const int count = stack ? stack->Count : 0;
    if (count < cond->TrPiece) {
      ClientUtil::ShowPopupBox(GetLocalStr("SHORTAGE_TRPIECE", false, cond->TrPiece - count), cardMenu);
      return false;
    }
  }
  for (const char* gem : {"FireGem", "WaterGem", "EarthGem", "SuperGem"}) {
    if (!user->OnUsing(gem, cond->Get(gem), {.listener = Ref<Object>(cardMenu.Get())})) return false;
  }
  return true;
}

Routine EvolveMenu::ShowNotEnoughPlusBalloon() {
  notEnoughPlusBalloon->SetActive(true);
  plusForEvolveCnt->SetText(Format("+{0}", evolveCondition ? evolveCondition->Plus : 0));
  // A repeated press starts the balloon over. EvolveNOW stops the earlier routine, but the fade is
  // a separate tween, so it is cancelled here and each part goes back to full opacity.
  Tween::CancelAll(notEnoughPlusBalloon);
  for (const Handle<Component>& part : Fadable::Of(notEnoughPlusBalloon)) {
    if (auto* fadable = dynamic_cast<Fadable*>(part.Get())) fadable->SetAlpha(1);
  }
  Tween::Alpha(notEnoughPlusBalloon, 0, kBalloonFadeSeconds).Delay(kBalloonSeconds);
  co_await Seconds(kBalloonSeconds);
  notEnoughPlusBalloon->SetActive(false);
}

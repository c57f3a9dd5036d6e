// The card menu's transcendence tickets: a hero transcended at once or a transcendence grade up, and their
// presentations.

#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "data/master/master_card.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"
#include "data/master/master_tr.h"
#include "data/player/battle_setting.h"
#include "data/player/player_host.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/growth/card_bt_menu.h"
#include "features/cards/growth/card_growth_calls.h"
#include "features/cards/growth/enchant_menu.h"
#include "features/cards/growth/enchanting_hold.h"
#include "features/cards/growth/evolve_menu.h"
#include "features/cards/growth/growth_show.h"
#include "features/cards/growth/tr_info_popups.h"
#include "features/cards/growth/transcendence_menu.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/app_services.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/cards/shooting_star.h"
#include "ui/widgets/optional_widgets.h"

using ClientUtil::GetLocalStr;

// Transcends a hero that has not yet at once, for transcendence tickets.
void CardMenu::UseTRTicket() {
  const Ref<CardInfo> card = SelectedCard();
  if (!card) return;
  if (card->IsTr || card->TrGrade >= 0) return Toast(GetLocalStr("ALREADY_TR"));
  if (!card->GetMasterCard()->TRable) return Toast(GetLocalStr("CanNotTR"));
  if (!user->OnUsing("TRTicket", card->GetMasterCard()->TRTicketRatio, {.listener = Ref<Object>(this)})) return;
  ShowIfBound(selectedItem->newblink, false);
  const std::string objectId = card->objectId;
  ClientUtil::LoadScene<UseTRTicketPopup>(
      "UseTRTicketPopup", BindWeak([this, card, objectId](Handle<UseTRTicketPopup> popup) {
        popup->Apply(user, card,
                     TicketCall(card, "TranscendenceByTRTicket", {{"CardObjectID", objectId}},
                                &CardMenu::OnUseTRTicketComplete));
      }),
      this);
}

// A transcended hero a transcendence grade up, for transcendence evolve tickets.
void CardMenu::UseTREvolveTicket() {
  const Ref<CardInfo> card = SelectedCard();
  if (!card) return;
  if (user->TREvolveTicket < 1) {
    ClientUtil::ShowPopupBox(GetLocalStr("LABEL_NO_TR_EVOLVE_TICKET"), this);
    return ShowIfBound(useTREvolveTicket, false);
  }
  if (card->TrGrade < 0 || card->TrGrade >= card->GetMasterCard()->LvLimit.Count()) return;
  ShowIfBound(selectedItem->newblink, false);
  const std::string objectId = card->objectId;
  const int grade = card->TrGrade;
  ClientUtil::LoadScene<UseTREvolveTicketPopup>(
      "UseTREvolveTicketPopup", BindWeak([this, card, objectId, grade](Handle<UseTREvolveTicketPopup> popup) {
        // The grade that the player saw: the server refuses a card that has moved on since.
        popup->Apply(user, card,
                     TicketCall(card, "UseTREvolveTicket", {{"CardObjectID", objectId}, {"TrGrade", grade}},
                                &CardMenu::OnUseTREvolveTicketComplete));
      }),
      this);
}

Callback CardMenu::TicketCall(const Ref<CardInfo>& card, const std::string& function, const Dict& params,
                              Routine (CardMenu::*presentation)(Dict)) {
  return BindWeak([this, card, function, params, presentation] {
    Send(EPopupMsg::WaitBoxOn);
    cardBeforeUpgrade = Util::DeepCopy(card);
    const Handle<CardMenu> self = this;
    const Ref<UserInfo> player = user;
    const int cardId = card->ID;
    user->CallCloudFunction(function, params, [self, player, cardId, presentation](const CloudResult& result) {
      // A menu that has been left meanwhile plays nothing, and the answer's card is the player's all the same.
      if (!self || self->sceneClosed || self->cardPopList->IsClosing()) {
        AppServices::Get().WaitBoxOff();
        if (result.Succeeded() && result.reply.Contains("UserCardInfo"))
          player->ApplyUpdatedCard(Util::RecordFrom<CardInfo>(result.reply["UserCardInfo"]));
        return;
      }
      self->Send(EPopupMsg::WaitBoxOff);
      if (!result.Succeeded()) {
        return CardGrowthCalls::CatchUp(player, result.ErrNo(), [self, player, cardId, result] {
          if (!self || self->sceneClosed) return;
          if (const Ref<CardInfo> now = player->GetCardInfo(cardId)) self->UpdateSelectedCard(now);
          ClientUtil::ShowPopupBox(RefusalText(result), self.Get());
        });
      }
      self->StartRoutine((self.Get()->*presentation)(result.reply));
    });
  });
}

// The star that flies onto a grade icon; the card shakes as it lands. Ends when the star is gone.
Routine CardMenu::GradeStarStep(Handle<Node> target, bool trGrade, bool waitForLanding) {
  constexpr float kStarSeconds = 1.4f;
  constexpr float kLanding = 0.4f;
  if (!target) co_return;
  Handle<ShootingStar> star;
  if (evolveStar) {
    star = Instantiate(evolveStar, target->Parent());
    ClientUtil::InitTransform(star);
    star->GetNode()->SetLocalPosition(target->LocalPosition());
    if (trGrade && star->star) {
      if (const Handle<Sprite> sprite = star->star->GetInChildren<Sprite>()) sprite->SetSprite("grade_icon3");
    }
    star->GetNode()->SetActive(true);
  }
  // Only the transcendence star that lands on its own icon paints it; the grade stars leave each icon its look.
  if (trGrade && waitForLanding) {
    if (const Handle<Sprite> sprite = target->Get<Sprite>()) sprite->SetSprite("grade_icon3");
  }
  target->SetLocalScale(0.f);
  if (star) {
    star->Go(trGrade);
    DestroyAfter(star->GetNode(), kStarSeconds);
  }
  const auto land = [menu = Handle<CardMenu>(this), target] {
    if (menu) menu->Send(EPopupMsg::ShakeCamera, {0.01f});
    if (target) target->SetLocalScale(1.f);
  };
  if (waitForLanding) {
    co_await Seconds(kLanding);
    land();
    co_return;
  }
  After(kLanding, land);
  co_await Seconds(kStarSeconds);
}

// At each level the bar reaches: a burst on the card, and the shown grade follows the level caps it passes.
Callback CardMenu::TicketLevelUp(bool evolveTicket) {
  return BindWeak([this, evolveTicket] {
    const Handle<MenuCardViewer> viewer = GetSelectedCardViewer();
    if (!viewer) return;
    GrowthShow::Burst(eff_levelup, viewer->color ? viewer->color->GetNode()->Parent() : viewer->GetNode(), 2);
    const Ref<CardInfo> shown = infoBox->ci;
    const List<int>& caps = shown->GetMasterCard()->LvLimit;
    int& grade = evolveTicket ? shown->TrGrade : shown->Grade;
    const int level = evolveTicket ? shown->TrLevel : shown->Level;
    if (grade >= caps.Count() || level != caps[grade]) return;
    grade += 1;
    viewer->Apply(shown, GetTrSkillIdx(shown->ID), cardList ? *cardList : List<int>{});
    infoBox->Apply(shown, GetTrSkillIdx(shown->ID));
    if (viewer->grade) StartRoutine(GradeStarStep(viewer->grade->GetNode()->Children().GetOr(0), evolveTicket, false));
  });
}

// The start shared by both tickets' presentations; false when the answer was for another card than the one shown, or
// the card has no view.
bool CardMenu::BeginTicketPresentation(const Dict& data, bool evolveTicket, Ref<CardInfo>& before,
                                       Ref<CardInfo>& after) {
  EffectOff();
  const Ref<CardInfo> shown = SelectedCard();
  before = cardBeforeUpgrade && shown && cardBeforeUpgrade->ID == shown->ID ? cardBeforeUpgrade
           : shown                                                          ? Util::DeepCopy(shown)
                                                                            : nullptr;
  cardBeforeUpgrade = nullptr;
  after = Util::RecordFrom<CardInfo>(data["UserCardInfo"]);
  after->UpdateBasicInfo(GetTrSkillIdx(after->ID), false);
  user->ApplyUpdatedCard(after);
  Send(EPopupMsg::NewUserInfoReceived, {user});
  Send(EPopupMsg::CardInfoUpdated, {after});
  if (!evolveTicket || data.Contains("TrSkillPool"))
    transcendenceMenu->skillPool = TranscendenceMenu::ParseTrSkillList(data.GetOr("TrSkillPool"));
  // An answer for another card, or with no view of the card to play on, is taken in without a show: the list stays
  // free, with no page over it.
  if (!before || before->ID != after->ID || !GetSelectedCardViewer()) return false;
  // The panel still holds the player's own card, which the answer has just changed: it counts from the card as it
  // was, and the grade follows each level cap the count reaches.
  infoBox->Apply(before, GetTrSkillIdx(before->ID));
  if (const auto viewer = GetSelectedCardViewer()) viewer->SetSort("Top", ScenePopupController::kUnchanged);
  blocker->SetActive(true);
  cardManageBox->DisableButtons(0);
  Send(EPopupMsg::FFMode, {true, 2.0f});
  cardManageBox->MovePage(CardManageBoxSpinner::PageType::CardDetail);
  return true;
}

Routine CardMenu::ShowTicketRewards(Dict data) {
  if (!data.Contains("Rewards")) co_return;
  co_await ClientUtil::ShowRewardPopup(this, data["Rewards"].As<List<Value>>(), {}, {},
                                       BindWeak([this] { Send(EPopupMsg::NewUserInfoReceived); }));
}

// Transcended at once: the grades the card had reached light up, its experience runs through the levels it gains, and
// the transcendence star lands on the last grade icon; then the page for the candidates.
Routine CardMenu::OnUseTRTicketComplete(Dict data) {
  Ref<CardInfo> before, after;
  if (!BeginTicketPresentation(data, false, before, after)) co_return;
  EnchantingHold<CardMenu> hold(*this, true);
  const Handle<MenuCardViewer> viewer = GetSelectedCardViewer();
  // The answer has already changed the player's own card: the steps start from it as it was.
  const Ref<CardInfo> shown = before;
  const auto colour = [viewer] { return viewer->color ? viewer->color->GetNode() : viewer->GetNode(); };
  ShowEffect(eff_enchanting, createdEnchanting, colour());
  const List<int>& caps = after->GetMasterCard()->LvLimit;
  for (int g = shown->Grade; g < caps.Count(); ++g) {
    if (shown->Level < caps[g]) break;
    shown->Grade += 1;
    viewer->Apply(shown, GetTrSkillIdx(shown->ID), cardList ? *cardList : List<int>{});
    infoBox->Apply(shown, GetTrSkillIdx(shown->ID));
    if (viewer->grade) co_await GradeStarStep(viewer->grade->GetNode()->Children().GetOr(0), false, false);
    if (sceneClosed || !viewer) co_return;
  }
  const Ref<CardInfo> untranscended = Util::DeepCopy(after);
  untranscended->IsTr = false;
  co_await infoBox->UpdateExpBar(untranscended, TicketLevelUp(false));
  co_await Seconds(0.4f);
  if (sceneClosed || !viewer) co_return;
  ShowIfBound(createdEnchanting, false);
  shown->TrGrade = 0;
  infoBox->Apply(shown, GetTrSkillIdx(shown->ID));
  viewer->Apply(after, GetTrSkillIdx(after->ID), cardList ? *cardList : List<int>{});
  if (viewer->grade) {
    const List<Handle<Node>> icons = viewer->grade->GetNode()->Children();
    co_await GradeStarStep(icons.GetOr(icons.Count() - 1 - after->TrGrade), true, true);
  }
  co_await Seconds(1.1f);
  if (sceneClosed || !viewer) co_return;
  ShowEffect(eff_finish, createdFinish, viewer->GetNode());
  co_await Seconds(1.2f);
  if (sceneClosed || !viewer) co_return;
  viewer->PlayAnimation("skill");
  co_await Seconds(0.3f);
  if (sceneClosed) co_return;
  UpdateSelectedCard(after);
  hold.Release();
  co_await ShowTicketRewards(data);
  if (sceneClosed) co_return;
  cardManageBox->EnableButtons(0);
  ShowTranscendenceMenu(true);
}

// A transcendence grade up: a card still on its way is transcended first, its grades light up, its experience runs,
// and the page opens, whose roll of the candidates holds the screen in its turn.
Routine CardMenu::OnUseTREvolveTicketComplete(Dict data) {
  Ref<CardInfo> before, after;
  if (!BeginTicketPresentation(data, true, before, after)) co_return;
  EnchantingHold<CardMenu> hold(*this, true);
  const Handle<MenuCardViewer> viewer = GetSelectedCardViewer();
  const Ref<CardInfo> shown = before;  // as it was, as above
  if (!shown->IsTr) {
    co_await NextFrame();
    if (sceneClosed || !viewer) co_return;
    if (transcendenceMenu->cardEffect) {
      const Handle<Node> effect =
          Instantiate(transcendenceMenu->cardEffect, viewer->panel ? viewer->panel->GetNode() : viewer->GetNode());
      ClientUtil::InitTransform(effect);
      effect->SetActive(true);
    }
    co_await Seconds(transcendenceMenu->waitForCardEff);
    if (sceneClosed || !viewer) co_return;
    shown->IsTr = true;
    viewer->Apply(shown, GetTrSkillIdx(shown->ID), cardList ? *cardList : List<int>{});
    infoBox->Apply(shown, GetTrSkillIdx(shown->ID));
  }
  ShowEffect(eff_enchanting, createdEnchanting, viewer->color ? viewer->color->GetNode() : viewer->GetNode());
  const List<int>& caps = shown->GetMasterCard()->LvLimit;
  for (int g = shown->TrGrade; g < caps.Count(); ++g) {
    if (shown->TrLevel < caps[g]) break;
    shown->TrGrade += 1;
    viewer->Apply(shown, GetTrSkillIdx(shown->ID), cardList ? *cardList : List<int>{});
    infoBox->Apply(shown, GetTrSkillIdx(shown->ID));
    if (viewer->grade) co_await GradeStarStep(viewer->grade->GetNode()->Children().GetOr(0), true, false);
    if (sceneClosed || !viewer) co_return;
  }
  co_await infoBox->UpdateExpBar(after, TicketLevelUp(true));
  co_await Seconds(0.4f);
  if (sceneClosed) co_return;
  ShowIfBound(createdEnchanting, false);
  UpdateSelectedCard(after);
  co_await ShowTicketRewards(data);
  if (sceneClosed) co_return;
  cardManageBox->EnableButtons(0);
  hold.Release();
  ShowTranscendenceMenu(true);
  co_await ShowRemovedTargetSkill(data);
}

// The targets of the automatic re-draw that the new grade no longer allows, once each, in an OK box.
Routine CardMenu::ShowRemovedTargetSkill(Dict data) {
  if (!data.Contains("RemovedTargetTRSkillIDs")) co_return;
  List<int> ids;
  for (const Value& entry : data["RemovedTargetTRSkillIDs"].AsList()) {
    const std::optional<int> id =
        entry.IsText() ? Text::TryParseInt(entry.AsText()) : std::optional<int>(entry.To<int>());
    if (id && !ids.Contains(*id)) ids.Add(*id);
  }
  if (ids.Empty()) co_return;
  std::string text = GetLocalStr("DESC_REMOVED_TARGET_SKILL");
  for (const int id : ids) {
    const Ref<MasterTR> option = MasterTable::Instance().MasterTR.GetOr(id);
    if (!option) continue;
    const Ref<MasterSkill> skill = option->GetMasterSkill();
    const int level = skill ? std::min(skill->MaxLv, option->GetSkillLv()) : option->GetSkillLv();
    text += "\n" + Format("Lv.{0} {1}", level, option->GetName());
  }
  const auto closed = std::make_shared<bool>(false);
  ClientUtil::ShowPopupBox(text, this, [closed] { *closed = true; });
  co_await Until([closed] { return *closed; });
}

/*
 * Carries one re-draw of a card's skill candidates from the button press to the answer, and draws
 * its price and the guarantee gauge. A press can meet three questions (a target already among the
 * candidates, the cash price, a full guarantee counter) before ReqMulligan sends it.
 * OnTrSkillMulligan copies the answer into the player's own card record and redraws the page from
 * that. The ask flags are members, so a question that was switched off is skipped on later presses
 * too.
 */
#include "features/cards/growth/transcendence_menu.h"

#include "battle/model/card_info.h"
#include "battle/model/tr_skill.h"
#include "core/local_text.h"
#include "core/record_copy.h"
#include "data/client/game_server_client.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/master/master_tr.h"
#include "data/player/battle_setting.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/growth/card_growth_calls.h"
#include "features/cards/growth/tr_skill_select_popup.h"
#include "platform/scene/tween.h"
#include "platform/widgets/label.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/counters/count.h"
using ClientUtil::GetLocalStr;

// The re-draw of the candidates and the guarantee gauge it fills.

void TranscendenceMenu::SetTRSkillPriceUI(const Handle<Label>& freeCount, const Handle<Label>& priceLabel,
                                          const Handle<Sprite>& priceIcon) {
  // Free re-draws go first, then a ticket, then cash. With 3 free and 1 used the label reads "2/3"
  // and the price is hidden. With all 3 used, a ticket gives a price of 1, and without one the
  // cash price of the card's tier shows. With no saved card nothing counts as free and tier 0 sets
  // the price.
  const Ref<CardInfo> saved = SavedCard();
  const int free = MasterTable::Const()->TRMulliganCnt;
  const bool freeLeft = saved && saved->TrMulliganCnt < free;
  freeCount->GetNode()->SetActive(freeLeft);
  if (freeLeft) freeCount->SetText(Format("{0}/{1}", free - saved->TrMulliganCnt, free));
  priceLabel->GetNode()->SetActive(!freeLeft);
  priceIcon->GetNode()->SetActive(!freeLeft);
  const bool ticket = user->TRSkillTicket >= 1;
  priceIcon->SetSprite(ticket ? "TRSkillTicket" : "Cash");
  priceLabel->SetText(ToText(ticket ? 1 : GetMulliganPrice(saved ? saved->tier() : 0)));
}
void TranscendenceMenu::MakeGuaranteeCountEff(const Handle<Label>& templ, const std::string& text, float duration,
                                              Vec3 position, Vec3 offset, Color colour, int fontSize) {
  const Handle<Label> label = Instantiate(templ, guaranteeBonusTextPanel->GetNode());
  label->GetNode()->SetActive(true);
  // A fontSize of -1 keeps the template's own size.
  if (fontSize != -1) label->fontSize = static_cast<float>(fontSize);
  label->SetText(text);
  label->GetNode()->SetLocalPosition(position);
  label->SetColor(colour);
  // A zero offset leaves the label where it is. The move lasts as long as the label lives.
  if (offset != Vec3{}) Tween::Move(label->GetNode(), position + offset, duration);
  DestroyAfter(label->GetNode(), duration);
}

void TranscendenceMenu::UpdateGuaranteeGauge(int value) {
  // The raw value is remembered and the clamped one is shown: with a standard of 10, a value of 12
  // is kept as 12 but reads "10 / 10". The floor of 1 gives the clamp and the gauge a positive
  // range whatever the table holds.
  lastUpdateGuaranteeCount = value;
  const int standard = std::max(1, MasterTable::Const()->TRSkillGuaranteeStandard);
  const int shown = std::clamp(value, 0, standard);
  trSkillGuaranteeLabel->SetText(Format("{0} / {1}", shown, standard));
  trSkillGuaranteeGauge->SetGauge(shown, standard, true);
}

void TranscendenceMenu::Mullagan() {
  const Ref<CardInfo> saved = SavedCard();
  if (saved->TrSkillCandidates.Any([&](const auto& skill) { return IsTargetSkillID(*saved, skill->ID); })) {
    ClientUtil::ShowYesNoPopupBox(GetLocalStr("CONFIRM_INCLUDE_TARGET_SKILL"), cardMenu,
                                  BindWeak([this] { Mulligan_(); }));
    return;
  }
  Mulligan_();
}

void TranscendenceMenu::Mulligan_() {
  const Ref<CardInfo> saved = SavedCard();
  const bool anyTarget = saved->AutoTargetTRSkillIDs.Any([](int id) { return id >= 0; });
  // With no target of either kind the first press just shows the hint. It clears the flag, so the
  // next press goes on to the re-draw.
  if (askAboutTargetSkill && saved->GuaranteeSkillID < 0 && !anyTarget) {
    cardMenu->Toast(GetLocalStr("TOAST_SHOULD_REGISTER_SKILL"));
    askAboutTargetSkill = false;
    return;
  }
  const int price = GetMulliganPrice(saved->tier());
  const bool freeOrTicket = saved->TrMulliganCnt < MasterTable::Const()->TRMulliganCnt || user->TRSkillTicket >= 1;
  const Ref<Object> listener(cardMenu.Get());
  if (!freeOrTicket) {
    if (askCashMulligan) {
      ClientUtil::ShowYesNoPopupWithCheckBox(
          GetLocalStr("POPUP_CHANGE_TR_SKILL2", false, price), cardMenu, BindWeak([this, price] {
            // Cash is not asked for until the player says yes, and the full-counter question comes
            // after it, so the request goes out once both are passed.
            if (user->OnUsing("Cash", price, {.listener = Ref<Object>(cardMenu.Get())}))
              AskConfirmChangeWhenCounterMax(BindWeak([this] { ReqMulligan(); }));
          }),
          BindWeak([this](bool checked) { askCashMulligan = !checked; }));
      return;
    }
    if (!user->OnUsing("Cash", price, {.listener = listener})) return;
  }
  AskConfirmChangeWhenCounterMax(BindWeak([this] { ReqMulligan(); }));
}

void TranscendenceMenu::AskConfirmChangeWhenCounterMax(Callback action) {
  const Ref<CardInfo> saved = SavedCard();
  // The question is for a full counter with no guaranteed skill chosen. In other cases the action
  // runs at once, so callers, the automatic change among them, need no check of their own.
  if (saved->GuaranteeSkillID == -1 && IsMaxGuaranteeCount(*saved) && askGuaranteeCountMax) {
    ClientUtil::ShowYesNoPopupWithCheckBox(GetLocalStr("CONFIRM_CHANGE_SKILL_COUNTER_MAX"), cardMenu, action,
                                           BindWeak([this](bool checked) { askGuaranteeCountMax = !checked; }));
    return;
  }
  action();
}

void TranscendenceMenu::ReqMulligan() {
  const Ref<CardInfo> saved = SavedCard();
  // The re-draws that the player saw: the server refuses a card that has moved on since.
  GameServerClient::Instance().CallCloudFunc(
      "TranscendenceSkillMulligan", BindWeak([this](bool success, Dict& reply) { OnTrSkillMulligan(success, reply); }),
      {{"CardObjectID", saved->objectId}, {"TrMulliganCnt", saved->TrMulliganCnt}});
}

void TranscendenceMenu::OnTrSkillMulligan(bool success, const Dict& reply) {
  // The card is looked up in allCards when the answer comes, so the new values land in the
  // player's own record. A success without "UpdatedCard", or for a card no longer owned, counts as
  // no card.
  const std::string objectId = SavedCard()->objectId;
  const Ref<CardInfo> card = success && reply.Contains("UpdatedCard")
                                 ? user->allCards.Find([&](const auto& own) { return own->objectId == objectId; })
                                 : nullptr;
  if (!card) {
    // The page changes nothing and no roll starts, so an automatic change waits on with its pause button until the
    // player pauses or leaves the page. A hero that moved on without the game (an answer lost on the way) is fetched
    // again, so that the page shows it as it is and the next press names the re-draws it has.
    if (success) return;
    const CloudResult refused{.reply = reply};
    // The page may be gone before the fetch ends, so the callback tests its handle first and then
    // looks the card up again by ID.
    const Handle<TranscendenceMenu> self = this;
    const int cardId = SavedCard()->ID;
    CardGrowthCalls::CatchUp(user, refused.ErrNo(), [self, cardId] {
      if (!self || !self->cardMenu) return;
      if (const Ref<CardInfo> now = self->user->GetCardInfo(cardId)) self->cardMenu->UpdateSelectedCard(now);
    });
    return;
  }
  Util::CopySameNameValues(reply["UpdatedCard"], card);
  cardMenu->UpdateSelectedCard(card);
  // A selectedTrSkillIdx below 0 is read as slot 0.
  card->UpdateBasicInfo(std::max(selectedTrSkillIdx, 0), false);
  skillPool = ParseTrSkillList(reply.GetOr("TrSkillPool"));
  UpdateSkillCandidate();
  cardMenu->Send(EPopupMsg::CardInfoUpdated, {card});
  cardMenu->Send(EPopupMsg::NewUserInfoReceived);
}

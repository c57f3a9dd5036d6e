/*
 * Edits the corridor deck: the fixed target cards, the companions added per tier, the skill slot
 * of each card and the battle setting. Changes gather in this pop-up's own fields; UserInfoUpdated
 * redraws the card lists from them, and SettingUpdated then builds a preview of the battle side
 * and decides whether there is something to save. Save sends the fields to the server and closes
 * on success. The selector and the card menus load asynchronously, so their callbacks check that
 * the pop-up is still there.
 */
#include "features/modes/corridor/corridor_deck_popup.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_user.h"
#include "battle/model/card_info.h"
#include "battle/model/tr_skill.h"
#include "core/local_text.h"
#include "core/record_copy.h"
#include "data/master/master_card.h"
#include "data/master/master_corridor.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/battle_setting.h"
#include "data/player/guild_info.h"
#include "data/player/mode_records.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/decks/select_card_popup.h"
#include "features/cards/myth/myth_card_menu.h"
#include "features/modes/corridor/corridor_menu.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/load_scene.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/widgets/decks/battle_setting_selector.h"
#include "ui/widgets/decks/user_stat_viewer.h"

namespace {

// Each preview starts its clone counter from here again, so the numbering does not run on from one
// preview to the next.
constexpr int kFirstCloneIndex = 10000;

// A missing card, or one without a master row, counts as not wild.
bool IsWild(const Ref<CardInfo>& card) {
  const Ref<MasterCard> row = card ? card->GetMasterCard() : nullptr;
  return row && row->IsWildCard();
}

}  // namespace

void CorridorDungeonDeckBuildingPopup::Init(const Ref<UserInfo>& player) {
  user = player;
  // The preview works on copies, so trying out a deck leaves the player's own record alone. The
  // settings are copied once more from the clone because SettingUpdated overwrites their card
  // lists, while the selector below is given the clone's own settings.
  clonedUser = Util::DeepCopy(player);
  clonedBSList = Util::DeepCopy(clonedUser->BattleSetting);
  const Ref<CorridorDungeonInfo> state = user->CurCorridorDungeonInfo;
  bsIdx = state->bsIdx;
  mcd = state->GetMasterData();
  // Saved companions that are no longer owned, are wild or are banned in this corridor are
  // dropped. The list then differs from the saved one, so Changed reports a difference and saving
  // is possible from the start.
  additionalCardIDs = state->AdditionalCards.Where([&](int id) {
    const Ref<CardInfo> card = user->GetCardInfo(id);
    return card && !IsWild(card) && !mcd->BannedCards.Contains(card->MasterCardID);
  });
  cardTrSkillIdxList = state->CardTrSkillIdxList;
  // Off until SettingUpdated finds a difference. If the battle setting's index is out of range,
  // that method returns early and the button stays off.
  if (const Handle<Button> button = saveBtn->Get<Button>()) button->SetInteractable(false);
  bsSelector->Apply(this, clonedUser->BattleSetting, bsIdx, 1);
  UserInfoUpdated();
  SettingUpdated();
}

// Cards are keyed by their ID as text; one without an entry uses slot 0.
int CorridorDungeonDeckBuildingPopup::GetTrSkillIdx(int cardID) const {
  const Value index = cardTrSkillIdxList.GetOr(ToText(cardID));
  return index.IsNone() ? 0 : index.To<int>();
}

void CorridorDungeonDeckBuildingPopup::UserInfoUpdated() {
  const Ref<CorridorDungeonInfo> state = clonedUser->CurCorridorDungeonInfo;
  List<Ref<CardInfo>> targets = state->GetDeckList(user, false);
  // The chosen skill slot has to be in the cards before the list draws them.
  for (const Ref<CardInfo>& card : targets) card->UpdateBasicInfo(GetTrSkillIdx(card->ID));
  cardList->Apply(targets, user, this);

  List<Ref<CardInfo>> extras;
  for (const int id : additionalCardIDs) {
    if (const Ref<CardInfo> card = clonedUser->GetCardInfo(id)) extras.Add(card);
  }
  List<Ref<CardInfo>> shown = extras;
  // Fills each tier up to its allowance with placeholders: if a tier allows 3 companions and 1 is
  // chosen, 2 empty places are added. The index into `AdditionalCardCnt` is the tier itself.
  for (int tier = 0; tier < mcd->AdditionalCardCnt.Count(); ++tier) {
    const int chosen = extras.Count([&](const Ref<CardInfo>& card) { return card->tier() == tier; });
    for (int i = chosen; i < mcd->AdditionalCardCnt[tier]; ++i) shown.Add(CorridorPlaceholder(tier));
  }
  // The empty places first, then the companions; each by tier, highest first, and in the order chosen within a tier.
  shown.Sort([](const Ref<CardInfo>& a, const Ref<CardInfo>& b) {
    const bool aEmpty = IsCorridorPlaceholder(a);
    const bool bEmpty = IsCorridorPlaceholder(b);
    if (aEmpty != bEmpty) return aEmpty;
    return a->tier() > b->tier();
  });
  extraCardList->Apply(shown, user, this);

  // The rows keep these callbacks, so they hold a handle and not the bare pointer; with the pop-up
  // gone a click does nothing and the index reads 0.
  const Handle<CorridorDungeonDeckBuildingPopup> self = this;
  const auto clicked = [self](int cardID, int slot) {
    if (self) self->OnTrSlotClicked(cardID, slot);
  };
  const auto index = [self](int cardID) { return self ? self->GetTrSkillIdx(cardID) : 0; };
  // Has to follow both Apply calls, since it goes through the rows that the lists then hold.
  for (const Handle<UIList>& list : {cardList, extraCardList}) {
    for (const auto& row : list->GetAllItems<UIListItem_CorridorCard>()) row->ApplyTrSkillSlotItems(clicked, index);
  }
  // Levels times ratio is the buff shown: 40 levels at a ratio of 0.5 give 20. SettingUpdated
  // passes the same kind of product to the preview.
  const int levels = state->GetTotalLevel(user, additionalCardIDs);
  totalLevel->SetText(FormatLocal("CODE_CORRIDOR_BUFF_LV", levels));
  if (levelBuffTooltip) {
    levelBuffTooltip->SetDesc(FormatLocal("CODE_TOOLTIP_CORRIDORDUNGEON_LEVELBUFF", mcd->BuffRatio * levels));
  }
}

// Skill slots count only for cards in the present deck, so a leftover entry of a removed companion
// does not enable saving. Companions are compared as lists, order included: choosing the first of
// {3, 5} again removes and re-adds it, giving {5, 3}, which counts as a change.
bool CorridorDungeonDeckBuildingPopup::Changed(const List<int>& deckCards) const {
  const Ref<CorridorDungeonInfo> saved = user->CurCorridorDungeonInfo;
  for (const auto& [key, value] : cardTrSkillIdxList) {
    const std::optional<int> id = Text::TryParseInt(key);
    if (id && deckCards.Contains(*id) && value.To<int>() != saved->GetCardTrSkillIdx(*id)) return true;
  }
  return bsIdx != saved->bsIdx || additionalCardIDs != saved->AdditionalCards;
}

void CorridorDungeonDeckBuildingPopup::SettingUpdated() {
  const int levels = clonedUser->CurCorridorDungeonInfo->GetTotalLevel(clonedUser, additionalCardIDs);
  if (!clonedBSList.HasIndex(bsIdx)) return;
  const Ref<BattleSetting> setting = clonedBSList[bsIdx];
  List<int> cards;
  // The deck is made of the owned cards among the corridor's targets, followed by the companions;
  // targets the player does not own are left out.
  for (const Ref<CardInfo>& card : clonedUser->allCards) {
    if (mcd->TargetCards.Contains(card->MasterCardID)) cards.Add(card->ID);
  }
  cards.AddRange(additionalCardIDs);
  setting->CardList = cards;
  setting->CardTrSkillIdxList.Clear();
  // Each card gets an explicit entry, 0 where nothing was chosen, after the clear above has
  // removed those of cards that left the deck.
  for (const int id : cards) setting->CardTrSkillIdxList.Set(ToText(id), GetTrSkillIdx(id));
  // The clone may still hold card data worked out for the deck before this one.
  clonedUser->ClearCachedCardInfo();
  const List<int> guildSkills = user->HasGuild() ? user->GuildInfo->SkillLevels : List<int>();
  int nextClone = kFirstCloneIndex;
  // The side is built from further copies, so that anything done to them while building stays out
  // of the clone and its setting, which the next preview uses again.
  const Ref<UserInfo> preview = Util::DeepCopy(clonedUser);
  const Ref<BattleUser> side =
      GameMaster::CreateCorridorBattleUser(mcd, preview, Util::DeepCopy(setting), nextClone, {}, 1.0, true, true, true,
                                           false, guildSkills, false, mcd->BuffRatio * levels);
  userStatViewer->Apply(side->cardinfos, side);
  // Takes the same card list as the preview, so the button answers for the deck on show.
  if (const Handle<Button> button = saveBtn->Get<Button>()) button->SetInteractable(Changed(cards));
}

void CorridorDungeonDeckBuildingPopup::ShowCardSelector(const Handle<UIListItem_CorridorCard>& row) {
  // Two guards against a second selector: `loadingSelector` covers the time until the scene has
  // loaded, `selectorPop` the time it is open.
  if (loadingSelector || selectorPop || !row || !row->data) return;
  loadingSelector = true;
  // The card is held by itself because the row may show another one by the time the selector
  // arrives.
  const Ref<CardInfo> slot = row->data;
  const Handle<CorridorDungeonDeckBuildingPopup> self = this;
  ClientUtil::LoadScene<SelectCardPopup>(
      "SelectCardPopup",
      [self, slot](Handle<SelectCardPopup> popup) {
        if (!self) return;
        self->loadingSelector = false;
        self->selectorPop = popup;
        self->OpenCardSelector(popup, slot);
      },
      this);
}

// The candidates for a slot are taken as the selector opens, from the deck as it stands then.
void CorridorDungeonDeckBuildingPopup::OpenCardSelector(const Handle<SelectCardPopup>& popup,
                                                        const Ref<CardInfo>& slot) {
  // Collects what may not be offered: the target cards, the companions already chosen and the
  // heroes that share pieces with them.
  List<int> except = mcd->TargetCards;
  for (const int id : additionalCardIDs) {
    if (const Ref<CardInfo> card = user->GetCardInfo(id)) except.Add(card->MasterCardID);
  }
  for (const int id : additionalCardIDs) {
    if (const Ref<CardInfo> card = user->GetCardInfo(id)) except.Add(card->GetMasterCard()->HeroPieceShareCardID);
  }
  // The slot's own card and its sharing partner become available again, since choosing either
  // replaces that card. With companions A and B, editing A still excludes B and B's partner. An
  // empty place has a negative master ID and frees nothing.
  if (slot->MasterCardID >= 0) {
    except.Remove(slot->MasterCardID);
    if (const Ref<MasterCard> row = slot->GetMasterCard()) except.Remove(row->HeroPieceShareCardID);
  }
  // The target cards are tested separately from `except`, because the removals above could have
  // taken one of their IDs out of it. Only cards of the slot's own tier are offered.
  const List<Ref<CardInfo>> candidates = user->allCards.Where([&](const Ref<CardInfo>& card) {
    return !mcd->TargetCards.Contains(card->MasterCardID) && card->tier() == slot->tier() && !IsWild(card) &&
           !except.Contains(card->MasterCardID);
  });
  const Handle<CorridorDungeonDeckBuildingPopup> self = this;
  // An empty place has no card to take out, so -1 makes the callback below only add.
  const int slotCardID = IsCorridorPlaceholder(slot) ? -1 : slot->ID;
  popup->SetSortingLayer("Top");
  popup->Init(
      "TITLE_CORRIDOR_ADDITIONALCARD_SELECT", candidates, slot->MasterCardID, mcd->BannedCards,
      [self, slotCardID](int chosenMaster) {
        if (!self) return;
        // The old companion leaves before the new one is looked up, so a choice that matches no
        // owned card simply empties the place.
        if (slotCardID >= 0) self->additionalCardIDs.Remove(slotCardID);
        const Ref<CardInfo> chosen =
            self->user->allCards.Find([&](const Ref<CardInfo>& card) { return card->MasterCardID == chosenMaster; });
        if (chosen) {
          self->additionalCardIDs.Add(chosen->ID);
          // Only tells the player about the partner: it disappears from later selections because
          // OpenCardSelector excludes the partners of chosen companions.
          if (const Ref<CardInfo> share = chosen->GetShareCardInfo(self->user)) {
            self->Send(EPopupMsg::RequireToastMsg,
                       {FormatLocal("Toast_ShareCard_RemovedInList", chosen->GetName(), share->GetName())});
          }
        }
        self->UserInfoUpdated();
        self->SettingUpdated();
      },
      true, true, true, "SelectCardPopup");
}

void CorridorDungeonDeckBuildingPopup::OnTrSlotClicked(int cardID, int slot) {
  const Ref<CardInfo> card = user->GetCardInfo(cardID);
  if (!card || card->TrSlotIsLocked(slot)) return;
  const std::string key = ToText(cardID);
  // Has to be read before the Set below overwrites the entry. A card without an entry already uses
  // slot 0, yet its first click on slot 0 is not taken as the same and still brings the toast and
  // the refresh.
  const bool same = cardTrSkillIdxList.Contains(key) && cardTrSkillIdxList[key].To<int>() == slot;
  cardTrSkillIdxList.Set(key, slot);
  if (same) return;
  // An open slot may hold no skill; it is still chosen, only the toast differs.
  if (const Ref<TrSkill> skill = card->GetTrSkill(slot)) {
    Send(EPopupMsg::RequireToastMsg,
         {FormatLocal("TOAST_CORRIDOR_TRSKILL_CHAGNE", card->GetName(), skill->GetNameWithTierColor())});
  } else {
    Send(EPopupMsg::RequireToastMsg, {FormatLocal("TOAST_CORRIDOR_TRSKILL_CHAGNE_Null", card->GetName())});
  }
  UserInfoUpdated();
  SettingUpdated();
}

void CorridorDungeonDeckBuildingPopup::OnSelectCard(int cardID) {
  additionalCardIDs.Add(cardID);
  UserInfoUpdated();
}

// The banned cards and the wild cards, to be looked at only. The heroes among them show on the card menu; the myth
// heroes, which the card menu does not show, follow on their own screen once it has closed, or come at once.
void CorridorDungeonDeckBuildingPopup::ShowBannedCards() {
  if (showCardPop) return;
  List<Ref<CardInfo>> cards;
  // Both loops count down from -1, so the mock cards get distinct negative IDs: -1, -2, -3 and so
  // on.
  int next = -1;
  for (const int id : mcd->BannedCards)
    cards.Add(CardInfo::CreateMockCardInfo(next--, id, -1, -1, true, false, 0, -1, true));
  for (const Ref<MasterCard>& row : MasterTable::Instance().MasterCard) {
    if (row && row->Enabled && row->IsWildCard()) {
      cards.Add(CardInfo::CreateMockCardInfo(next--, row->ID, -1, -1, true, false, 0, -1, true));
    }
  }
  const auto isMyth = [](const Ref<CardInfo>& card) { return card->tier() >= MYTH_TIER; };
  // Kept in a field because the myth heroes are shown later, when the card menu's Closed message
  // arrives.
  bannedMyths = cards.Where(isMyth);
  const List<Ref<CardInfo>> heroes = cards.Where([&](const Ref<CardInfo>& card) { return !isMyth(card); });
  if (heroes.Empty() && !bannedMyths.Empty()) return ShowBannedMyths();
  const Ref<UserInfo> player = user;
  const Handle<Node> anchor = cardPopPos ? cardPopPos : GetNode();
  const Handle<CorridorDungeonDeckBuildingPopup> self = this;
  ClientUtil::LoadScene<CardMenu>(
      "CardMenu",
      [self, player, heroes, anchor](Handle<CardMenu> menu) {
        // The menu opens even when the pop-up has gone meanwhile, from the values captured above;
        // only its place over the pop-up needs the pop-up itself.
        if (self) {
          self->showCardPop = menu;
          menu->SetSortingLayer("Top");
          menu->SetSort(self->maxSortOrder + 10);
          menu->SetDepth(self->maxDepth + 10);
        }
        menu->Open(player, heroes, anchor, std::make_shared<Dict>(), {}, 0.01f);
        menu->SetShowTRPreviewBtn(true);
      },
      this);
}

void CorridorDungeonDeckBuildingPopup::ShowBannedMyths() {
  if (bannedMyths.Empty()) return;
  // Taking the list and emptying the field in one step means that a later close of the card menu
  // does not show the same heroes again. The test above also makes `myths[0]` valid.
  const List<Ref<CardInfo>> myths = std::exchange(bannedMyths, {});
  const Ref<UserInfo> player = user;
  const Handle<Node> anchor = cardPopPos ? cardPopPos : GetNode();
  const Handle<CorridorDungeonDeckBuildingPopup> self = this;
  ClientUtil::LoadScene<MythCardMenu>(
      "MythCardMenu",
      [self, player, myths, anchor](Handle<MythCardMenu> menu) {
        if (self) self->showCardPop = menu;
        menu->user = player;
        menu->Open(myths, myths[0], anchor, {}, 0.01f);
        menu->ShowBackground();
      },
      this);
}

void CorridorDungeonDeckBuildingPopup::Save() {
  SendToFather(EPopupMsg::WaitBoxOn, {});
  List<Value> cards;
  for (const int id : additionalCardIDs) cards.Add(id);
  const Handle<CorridorDungeonDeckBuildingPopup> self = this;
  user->CallCloudFunction("SaveCorridorDungeonDeck",
                          {{"BSIdx", bsIdx}, {"AdditionalCards", cards}, {"CardTrSkillIdxList", cardTrSkillIdxList}},
                          [self](const CloudResult& result) {
                            if (!self) return;
                            self->SendToFather(EPopupMsg::WaitBoxOff, {});
                            // On a refusal the pop-up stays open with the edits intact, so the
                            // player can try again.
                            if (!result.Succeeded()) {
                              return self->SendToFather(EPopupMsg::RequireToastMsg, {RefusalText(result)});
                            }
                            // The father hears of the new data before the pop-up closes. Close is
                            // called directly, since ReqClose would ask about unsaved changes
                            // while the save button is still on.
                            self->SendToFather(EPopupMsg::NewUserInfoReceived, {});
                            self->Close();
                          });
}

void CorridorDungeonDeckBuildingPopup::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  const std::string senderName = sender ? sender->GetName() : "";
  if (msg == EPopupMsg::BattleSettingSelected) {
    // A message without a value keeps the current setting. This message is dealt with here and
    // does not reach the base.
    bsIdx = param.GetOr(0, bsIdx).To<int>();
    return SettingUpdated();
  }
  // Clearing the handles on Closed is what lets ShowCardSelector and ShowBannedCards open their
  // screens again.
  if (msg == EPopupMsg::Closed && senderName == "SelectCardPopup") selectorPop = {};
  if (msg == EPopupMsg::Closed && (senderName == "CardMenu" || senderName == "MythCardMenu")) {
    showCardPop = {};
    // The second half of ShowBannedCards: the myth heroes follow the card menu, unless the pop-up
    // itself is closing.
    if (senderName == "CardMenu" && !sceneClosed) ShowBannedMyths();
  }
  ScenePopupController::OnMessage(sender, msg, param);
}

void CorridorDungeonDeckBuildingPopup::ShowCardInfo(const Handle<UIListItem_CorridorCard>& row) {
  // An empty place has no card whose details could be shown.
  if (!row || IsCorridorPlaceholder(row->data)) return;
  Send(EPopupMsg::ShowCardInfoBox, {row->data, row->GetNode()->WorldPosition()});
}

void CorridorDungeonDeckBuildingPopup::HideCardInfo() { Send(EPopupMsg::HideCardInfoBox); }

// A card's box left open would outlive the pop-up.
void CorridorDungeonDeckBuildingPopup::Close() {
  HideCardInfo();
  ScenePopupController::Close();
}

void CorridorDungeonDeckBuildingPopup::ReqClose() {
  // The save button's state serves as the mark for unsaved changes, since SettingUpdated sets it
  // from Changed. With the button off, the pop-up closes without a question.
  const Handle<Button> button = saveBtn->Get<Button>();
  if (!button || !button->IsInteractable()) return ScenePopupController::ReqClose();
  const Handle<CorridorDungeonDeckBuildingPopup> self = this;
  // A yes goes straight to Close; through ReqClose the same question would come up again.
  ClientUtil::ShowYesNoPopupBox(ClientUtil::GetLocalStr("ASK_CLOSE_NOT_SAVE"), this, [self] {
    if (self) self->Close();
  });
}

/*
 * Lets the player change one deck on the card table. The editor works on copies of the card list,
 * the myth card and the skill states, which Apply fills from the stored deck, and a
 * CardListUpdated message brings each change into them through OnMessage, which redraws the table
 * and the preview. Close saves if the copies differ from the stored deck and gives the table back
 * as it was. Save writes the stored deck before the server answers, and OnSaved corrects both if
 * the server kept something else.
 */
#include "app/hub/home/deck_editor.h"

#include "data/player/refusal_text.h"
#include "features/cards/book/card_book.h"
#include "features/cards/collection/card_collection.h"
#include "features/cards/myth/myth_card_menu.h"
#include "features/gacha/hero_piece_synthesis.h"

#include "app/hub/home/card_texture_bakery.h"
#include "app/hub/home/main_card_table.h"
#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "core/util.h"
#include "data/master/const_value.h"
#include "data/player/battle_setting.h"
#include "data/player/deck_notices.h"
#include "data/player/noti_data.h"
#include "data/player/owned_items.h"
#include "data/player/player_host.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/decks/deck_builder.h"
#include "platform/physics/physics.h"
#include "platform/render/material.h"
#include "ui/framework/screen.h"
#include "ui/framework/stacking_request.h"
#include "ui/widgets/optional_widgets.h"

using ClientUtil::GetLocalStr;

namespace {

// Follows the deck's own slots, which run from 0 to DECK_SLOT_COUNT - 1.
constexpr int kMythSlot = DECK_SLOT_COUNT;
constexpr float kWarningHeight = 110;
constexpr float kWarningSeconds = 2.5f;
constexpr float kFastUseToastHeight = 175;

bool IsStartingCard(const Ref<CardInfo>& card) {
  // An empty slot has no card and does not count as a starting card.
  return card && MasterTable::Const()->StartUserCards.Contains(card->MasterCardID);
}

bool IsNew(const Ref<UserInfo>& user, const Ref<CardInfo>& card) {
  // Compared by objectId, not by pointer, so two records of the same card match.
  return user->NotiData &&
         user->NotiData->NewCards.Any([&](const Ref<CardInfo>& fresh) { return fresh->objectId == card->objectId; });
}

}  // namespace

Ref<BattleSetting> DeckEditor::Deck() const { return user->BattleSetting[battleSettingIndex]; }

// Keeps the states of cards that are in the deck. With cards 12 and 30, the states of "12", "45"
// and "x" are cut down to that of "12". This matters because Apply also adds states for cards left
// out of the deck.
Dict DeckEditor::DeckTrStates(const List<int>& cards, const Dict& states) {
  Dict kept;
  for (const auto& [key, value] : states) {
    const std::optional<int> id = Text::TryParseInt(key);
    if (id && *id != BattleSetting::kEmptySlot && cards.Contains(*id)) kept.Set(key, value);
  }
  return kept;
}

List<Value> DeckEditor::PreviewParams() const {
  // The entries are told apart by position, so the two blanks have to stay.
  return {"Preview", Deck(), Value(), Value(), *editCardList, editMythCard, *editTrSkillSlotStates};
}

void DeckEditor::Apply(const Ref<UserInfo>& player, int deckIndex, const Handle<MainCardTable>& table) {
  user = player;
  battleSettingIndex = deckIndex;
  cardTable = table;
  const Ref<BattleSetting> deck = Deck();
  *editCardList = deck->CardList;
  editMythCard = deck->MythCard;
  *editTrSkillSlotStates = deck->CardTrSkillIdxList;

  // Cards left out that a wild transcendence skill can make wild are offered as wild cards.
  for (const Ref<CardInfo>& card : user->allCards) {
    if (editCardList->Contains(card->ID) || card->IsWildCard()) continue;
    const int wildSlot = card->GetWildTrSkillIdx();
    // A negative index means that the card has no such skill.
    if (wildSlot < 0) continue;
    // This changes the player's own card record, not a copy. Save and Close set all cards back to
    // the states of the stored deck.
    card->UpdateBasicInfo(wildSlot, false);
    // A state that is already there is the player's choice and is left alone.
    if (!editTrSkillSlotStates->Find(ToText(card->ID))) editTrSkillSlotStates->Set(ToText(card->ID), wildSlot);
  }

  synthesisBtn->SetActive(user->CheckOpen("HeroPieceSynthesis"));
  UpdateCardBtns();
  // Switched off while the deck is edited, so that a shot does not start the table's check for
  // face-up cards; Close switches it on again.
  cardTable->checkAllCardsFrontSide = false;
  cardTable->onCardClick = BindWeak(&DeckEditor::OnCardClick);
  if (cardTable->cardMat) {
    // Remembered for Close, as the material belongs to the table and outlives this screen.
    oriCardTex = cardTable->cardMat->mainTexture;
    if (cardTable->cardTextureBakery) cardTable->cardMat->mainTexture = cardTable->cardTextureBakery->cardTexture;
  }
  ShowTable();
  cardTable->UpdateUserInfo(user, *editCardList);
  UpdateNoti();
  // The messages below are for the screen that opened this one; without it there is no top bar to
  // fill.
  if (!father) return;
  SendToFather(EPopupMsg::TopBarExtra, {true, List<std::string>{"FireGem", "WaterGem", "EarthGem", "SuperGem",
                                                                "TRTicket", "TREvolveTicket", "TRSkillTicket"}});
  SendToFather(EPopupMsg::TopBarUserStat, PreviewParams());
}

void DeckEditor::ShowTable() {
  cardTable->UpdateCardUI(user, battleSettingIndex, *editCardList, editMythCard, *editTrSkillSlotStates);
}

void DeckEditor::Open(const PopupListener& listener) {
  ScenePopupController::Open(listener);
  Request(New<HighlightCameraRequest>(true, "CardOnTable"));
  // The table's own view: the cards lie where the player taps them, and a blurred world would blur them too.
  Request(New<CameraRequest>(CamPos::CardTable, 0.7f));
  // Close undoes this message and the next.
  SendToFather(EPopupMsg::ShowGachaBroadcaster, {false});
  SendToFather(EPopupMsg::ShowMyHomeUI, {false});
  SendToFather(EPopupMsg::SetLeftSideButtonSimpleMode, {true});
}

// A tap on a card of the line-up.
void DeckEditor::OnCardClick(int slot, const Handle<Node>& card) {
  // Taps are ignored until the screen has faded in fully and while a card menu is on its way or
  // open.
  if (root->GetAlpha() < 1 || cardMenuShowing) return;
  if (slot == kMythSlot) return OpenMythCardMenu(card);
  // A free place opens on the cards that may fill it, also when there are none yet.
  const Ref<CardInfo> inSlot = user->GetCardInfo((*editCardList)[slot]);
  // Set before the scene loads, or a second tap during the loading would open a second menu. The
  // Closed message in OnMessage clears it.
  cardMenuShowing = true;
  // While the touch area is off, the table does not treat touches as presses on the line-up.
  cardTable->lineUpTouchArea->SetActive(false);
  // A handle of its own, so that the last callback can turn the touch area on again even if the
  // editor is gone.
  const Handle<MainCardTable> table = cardTable;
  ClientUtil::LoadScene<CardMenu>("CardMenu", BindWeak([this, slot, card, inSlot](Handle<CardMenu> menu) {
                                    // The menu receives the editor's working lists themselves, not
                                    // the stored deck, and so starts from changes not yet saved.
                                    menu->Open(user, battleSettingIndex, slot, editCardList, editTrSkillSlotStates,
                                               card, cardTable->cam, cardTable->cardPopScale);
                                    // An empty slot has no card to mark as in use.
                                    if (inSlot) menu->SetUsingItem(inSlot);
                                    menu->Request(New<HighlightCameraRequest>(false, "CardOnTable"));
                                    // The callback holds its own handle and tests it, as the menu
                                    // may be gone by the time it runs.
                                    Handle<CardMenu> opened = menu;
                                    menu->closeCallback = [opened] {
                                      if (opened) opened->Request(New<HighlightCameraRequest>(true, "CardOnTable"));
                                    };
                                  }),
                                  this, [table] {
                                    if (table) table->lineUpTouchArea->SetActive(true);
                                  });
}

// The myth heroes, on the deck's myth card.
void DeckEditor::OpenMythCardMenu(const Handle<Node>& card) {
  // The same steps as in OnCardClick, in the same order, with the flag set before the loading
  // starts. The menu gets the ID of the working myth card in place of a slot and the lists.
  cardMenuShowing = true;
  cardTable->lineUpTouchArea->SetActive(false);
  const Handle<MainCardTable> table = cardTable;
  ClientUtil::LoadScene<MythCardMenu>("MythCardMenu", BindWeak([this, card](Handle<MythCardMenu> menu) {
                                        menu->Open(user, battleSettingIndex, editMythCard, card, cardTable->cam,
                                                   cardTable->cardPopScale);
                                        menu->Request(New<HighlightCameraRequest>(false, "CardOnTable"));
                                        Handle<MythCardMenu> opened = menu;
                                        menu->closeCallback = [opened] {
                                          if (opened) opened->Request(New<HighlightCameraRequest>(true, "CardOnTable"));
                                        };
                                      }),
                                      this, [table] {
                                        if (table) table->lineUpTouchArea->SetActive(true);
                                      });
}

// Saving.

void DeckEditor::SendCostWarning(const Ref<BattleSetting>& deck) {
  const Ref<TotalUserStat> stat = deck->totalUserStat;
  // No warning while the deck's cost is within the total allowed, nor before the figures have been
  // worked out.
  if (!stat || stat->totalCost >= stat->cost) return;
  // The ratio is the share of the stats that is left, and the text names the loss: a ratio of 0.75
  // is passed on as 0.25. At 0 the plain warning is shown.
  const double ratio = UserInfo::GetOverCostStatRatio(stat->cost, stat->totalCost);
  const std::string text =
      ratio > 0 ? GetLocalStr("WARNING_OVERCOST_STAT_APPLIED", false, 1 - ratio) : GetLocalStr("WARNING_COST_EXCEEDED");
  SendToFather(EPopupMsg::RequireToastMsg, {text, kWarningHeight, kWarningSeconds});
}

// Checks the cost, changes the stored deck, tells the other screens and then calls the server. The
// order matters: whoever receives the messages already finds the new deck in the player's data.
void DeckEditor::Save(Callback finishCallBack) {
  // A copy, so that the deck stored and the deck sent are the same even if the working list
  // changes during the messages.
  const List<int> sent = *editCardList;
  const Dict trStates = DeckTrStates(sent, *editTrSkillSlotStates);
  // The sums are done on a deep copy, since they are needed for the warning and should not touch
  // the stored deck before it is written below.
  const Ref<BattleSetting> check = Util::DeepCopy(Deck());
  check->CardList = sent;
  check->MythCard = editMythCard;
  check->CardTrSkillIdxList = trStates;
  check->CalcTotalUserStat(user, {});
  SendCostWarning(check);

  const Ref<BattleSetting> deck = Deck();
  deck->CardList = sent;
  deck->MythCard = editMythCard;
  deck->CardTrSkillIdxList = trStates;
  // Goes over all cards, not just the deck's, because a card taken out has to lose its state as
  // well.
  for (const Ref<CardInfo>& card : user->allCards) card->UpdateBasicInfo(deck->GetCardTrSkillIdx(card->ID), false);
  Send(EPopupMsg::CardListUpdated, {sent, editMythCard});
  Send(EPopupMsg::NewUserInfoReceived);

  user->CallCloudFunction("SaveCardList",
                          {{"CardList", sent},
                           {"MythCard", editMythCard},
                           {"BattleSettingIndex", battleSettingIndex},
                           {"CardTrSkillIdxList", Util::SerializeJson(Value(trStates))}},
                          Bind(&DeckEditor::OnSaved, std::move(finishCallBack)));
}

void DeckEditor::OnSaved(Callback finishCallBack, const CloudResult& result) {
  if (!result.Succeeded()) return Send(EPopupMsg::RequireToastMsg, {RefusalText(result)});
  if (result.reply.Contains("InvalidIndexCardInfo")) {
    // The notices are gathered first, so that the player sees one box rather than a row of them.
    List<std::string> messages;
    for (const Value& entry : result.reply["InvalidIndexCardInfo"].As<List<Value>>()) {
      messages.Add(DeckNotice(*user, *Util::RecordFrom<InvalidIndexCardInfo>(entry)));
    }
    if (!messages.Empty()) ClientUtil::ShowPopupBox(messages, this);
    if (finishCallBack) finishCallBack();
  }
  if (!result.reply.Contains("BattleSetting")) return;
  const auto server = Util::RecordFrom<BattleSetting>(result.reply["BattleSetting"]);
  const Ref<BattleSetting> stored = Deck();
  // The decks count as the same if the myth card matches and each stored card is found in the
  // server's list, in whatever order.
  const bool same = server->MythCard == stored->MythCard &&
                    stored->CardList.All([&](int id) { return server->CardList.Contains(id); });
  if (same) return;
  // The server put the deck right.
  stored->CardList = server->CardList;
  stored->MythCard = server->MythCard;
  stored->CardTrSkillIdxList = server->CardTrSkillIdxList;
  *editCardList = server->CardList;
  // The working copies have to follow the stored deck, or IsChanged would see a difference on
  // closing and send the rejected deck again.
  editMythCard = server->MythCard;
  *editTrSkillSlotStates = server->CardTrSkillIdxList;
  // Sent a second time, because the screens still show the deck that Save announced.
  Send(EPopupMsg::CardListUpdated, {*editCardList, editMythCard});
  Send(EPopupMsg::NewUserInfoReceived);
}

bool DeckEditor::IsChanged() const {
  const Ref<BattleSetting> deck = Deck();
  // The order counts here: two cards that have changed places make a changed deck.
  if (editMythCard != deck->MythCard || *editCardList != deck->CardList) return true;
  for (const int id : *editCardList) {
    const Value* edited = editTrSkillSlotStates->Find(ToText(id));
    // No state in the working copy means there is nothing to save for this card. States of cards
    // outside the deck are not looked at, since Apply adds some by itself and they would look like
    // changes by the player.
    if (!edited) continue;
    const Value* stored = deck->CardTrSkillIdxList.Find(ToText(id));
    // A state missing from the stored deck counts as a change, as does a different number: 1
    // against 2 is saved, 1 against 1 is not.
    if (!stored || stored->As<int>() != edited->As<int>()) return true;
  }
  return false;
}

void DeckEditor::Close() {
  // A second call does nothing, so the deck is not saved twice.
  if (sceneClosed) return;
  ScenePopupController::Close();
  if (IsChanged()) {
    // The empty callback means that nothing waits for the answer.
    Save({});
  } else {
    const Ref<BattleSetting> deck = Deck();
    // Nothing is saved on this path, so the wild states that Apply gave to cards left out have to
    // be taken back here.
    for (const Ref<CardInfo>& card : user->allCards) card->UpdateBasicInfo(deck->GetCardTrSkillIdx(card->ID), false);
    if (!deck->totalUserStat) SendToFather(EPopupMsg::TopBarUserStat, PreviewParams());  // the hub works it out
    SendCostWarning(deck);
  }
  if (cardTable) {
    // The material gets its old texture back only if Apply had found one.
    if (cardTable->cardMat && oriCardTex) cardTable->cardMat->mainTexture = oriCardTex;
    cardTable->checkAllCardsFrontSide = true;
    // Taps on the table must no longer reach this editor.
    cardTable->onCardClick = nullptr;
  }
  SendToFather(EPopupMsg::TopBarExtra, {false});
  SendToFather(EPopupMsg::TopBarUserStat, {"Hide"});
  SendToFather(EPopupMsg::ShowGachaBroadcaster, {true});
  SendToFather(EPopupMsg::ShowMyHomeUI, {true});
}

// Fast use of new cards.

bool DeckEditor::CanFastUseCard() const {
  // Both limits are needed, as the list may be shorter than the deck's slots.
  for (int slot = 0; slot < DECK_SLOT_COUNT && slot < editCardList->Count(); ++slot) {
    // Only a starting card makes way for a new one; a slot the player has filled with something
    // else, or left empty, is passed over.
    if (!IsStartingCard(user->GetCardInfo((*editCardList)[slot]))) continue;
    if (user->GetCardsByIndex(slot, *editCardList).Any([&](const auto& card) { return IsNew(user, card); }))
      return true;
  }
  return false;
}

void DeckEditor::FastUseCard() {
  bool replaced = false;
  for (int slot = 0; slot < DECK_SLOT_COUNT && slot < editCardList->Count(); ++slot) {
    if (!IsStartingCard(user->GetCardInfo((*editCardList)[slot]))) continue;
    // Asked with the working list, which already holds the cards placed in earlier rounds.
    List<Ref<CardInfo>> candidates = user->GetCardsByIndex(slot, *editCardList);
    // The tier outweighs the sub-tier: tier 4 with sub-tier 2 gives 42 and ranks above tier 3 with
    // sub-tier 9, which gives 39.
    candidates.SortBy([](const Ref<CardInfo>& card) { return card->tier() * 10 + card->subTier(); });
    // The list is sorted upwards, so the last new card in it is the strongest new one.
    const Ref<CardInfo> best = candidates.FindLast([&](const auto& card) { return IsNew(user, card); });
    if (!best) continue;
    (*editCardList)[slot] = best->ID;
    // Once it is in the deck the card no longer counts as new, and UpdateCardBtns can hide the
    // button when no other is left.
    user->NotiData->NewCards.RemoveAll([&](const Ref<CardInfo>& fresh) { return fresh->objectId == best->objectId; });
    replaced = true;
  }
  user->SaveNotiData();
  if (!replaced) return;
  // The -1 stands for an unchanged myth card; OnMessage puts the current one in its place.
  Send(EPopupMsg::CardListUpdated, {*editCardList, -1});
  // Too high a cost brings a warning but does not undo the exchange.
  if (user->CalcCurrentCost(*editCardList) > user->GetTotalCost(battleSettingIndex)) {
    SendToFather(EPopupMsg::RequireToastMsg, {GetLocalStr("WARNING_COST_EXCEEDED_SIMPLE"), kFastUseToastHeight});
  }
}

void DeckEditor::UpdateCardBtns() { fastUseCardBtn->GetNode()->SetActive(CanFastUseCard()); }
void DeckEditor::UpdateNoti() { collectionNoti->SetActive(user->ExistCardCollectionReward()); }

// Other screens.

void DeckEditor::OpenDeckBuilder() {
  // The weak binding skips the setup if the editor has gone before the scene is loaded. The
  // functions below rely on the same.
  ClientUtil::LoadScene<DeckBuilder>(
      "DeckBuilder", BindWeak([this](Handle<DeckBuilder> builder) { builder->Apply(user, battleSettingIndex); }), this);
}
void DeckEditor::OpenCardBook() {
  ClientUtil::LoadScene<CardBook>("CardBook", BindWeak([this](Handle<CardBook> book) {
                                    book->Init(user, {}, false, false);
                                    DressOpened(book);
                                  }),
                                  this);
}
void DeckEditor::OpenEssenceExtract() {
  // The same scene as the card book, in another mode. It therefore has the same name in OnMessage
  // and hides the editor's controls in the same way.
  ClientUtil::LoadScene<CardBook>("CardBook", BindWeak([this](Handle<CardBook> book) {
                                    book->InitExtractMode(user);
                                    DressOpened(book);
                                  }),
                                  this);
}
void DeckEditor::OpenCardCollection() {
  ClientUtil::LoadScene<CardCollection>("CardCollection", BindWeak([this](Handle<CardCollection> screen) {
                                          screen->Init(user);
                                          DressOpened(screen);
                                        }),
                                        this);
}
void DeckEditor::OpenHeroPieceSynthesisMenu() {
  ClientUtil::LoadScene<HeroPieceSynthesisMenu>("HeroPieceSynthesisMenu",
                                                BindWeak([this](Handle<HeroPieceSynthesisMenu> menu) {
                                                  menu->Init(user);
                                                  DressOpened(menu);
                                                }),
                                                this);
}

// A screen the editor opens stands just above it and wears the deck's UI skin.
void DeckEditor::DressOpened(const Handle<ScenePopupController>& screen) {
  screen->SetDepth(maxDepth + 1);
  screen->ApplyUISkin(user->BattleSetting[battleSettingIndex]->UISkinID);
}

// Fills in what a message leaves out, passes it to the base class, then keeps the editor's
// controls in step with the screens above it, and in the end acts on the message itself.
void DeckEditor::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  // A copy, as the sender's list is constant and entries may have to be filled in.
  List<Value> normal = param;
  if (msg == EPopupMsg::CardListUpdated) {
    if (normal.GetOr(0).IsNone()) normal[0] = *editCardList;
    if (normal.Count() < 2) normal.Add(-1);
    // The base class and the code below thus see a real myth card: with 57 in the working copy, a
    // list followed by -1 becomes the list followed by 57.
    if (normal[1].As<int>() == -1) normal[1] = editMythCard;
  }
  ScenePopupController::OnMessage(sender, msg, normal);
  // After closing, the base class still gets the message, but the table and the top bar are left
  // alone.
  if (sceneClosed) return;
  // The editor's own messages get an empty name, so they do not count as another screen opening or
  // closing.
  const std::string name = sender && sender.Get() != this ? sender->GetName() : "";
  const auto covers = [](const std::string& screen) {
    return screen == "MythCardMenu" || screen == "CardBook" || screen == "CardCollection";
  };
  if (msg == EPopupMsg::Opened || msg == EPopupMsg::Closed) {
    const bool closed = msg == EPopupMsg::Closed;
    // Hidden when such a screen opens and shown again when it closes.
    if (covers(name)) root->SetActive(closed);
    if (name == "CardMenu" || name == "MythCardMenu") {
      if (closed) cardMenuShowing = false;
      // A card menu opened over the card book leaves the editor's controls to the book.
      const bool coveredStill = GetPopups().Any(
          [&](const Handle<IPopup>& open) { return open && open.Get() != sender.Get() && covers(open->GetName()); });
      // The sender is left out of the search above, or a closing myth menu still in the list would
      // count as covering the editor.
      if (!coveredStill) root->SetActive(closed);
    }
  }
  if (msg != EPopupMsg::CollectionChanged && (name == "CardBook" || name == "CardCollection")) {
    if (msg == EPopupMsg::Closed) SendToFather(EPopupMsg::TopBarUserStat, {"Show"});
    if (msg == EPopupMsg::Opened) SendToFather(EPopupMsg::TopBarUserStat, {"Hide"});
  }
  switch (msg) {
    case EPopupMsg::SaveDeckList: return Save(param[0].As<Callback>());
    case EPopupMsg::CardListUpdated:
      *editCardList = normal[0].As<List<int>>();
      // Both copies are set before the calls below, which read them for the button, the table and
      // the preview.
      editMythCard = normal[1].As<int>();
      UpdateCardBtns();
      ShowTable();
      return SendToFather(EPopupMsg::TopBarUserStat, PreviewParams());
    case EPopupMsg::MythCardEnchanted:
    // The deck's cards are the same, but their faces may look different, so just the table is
    // brought up to date.
    case EPopupMsg::NewCardTouched: return ShowTable();
    case EPopupMsg::CollectionChanged:
      // The figures are refreshed first and the bar is then hidden again.
      SendToFather(EPopupMsg::TopBarUserStat, PreviewParams());
      return SendToFather(EPopupMsg::TopBarUserStat, {"Hide"});
    case EPopupMsg::UserInfoUpdated: cardTable->UpdateUserInfo(user, *editCardList); return UpdateNoti();
    default: return;
  }
}

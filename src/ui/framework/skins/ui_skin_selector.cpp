/*
 * Fills the skin carousel, shows name, price and buttons for the row in its centre, and turns the
 * player's taps into wearing, buying or trying out that skin. Apply or ApplyBuyMode has to run
 * first, since the rest reads the user they store and the row that centring puts in selectedItem.
 * Purchases leave as store messages or cloud calls; their results come back through callbacks or a
 * UISkinAdded message, and the selected row is then drawn again. A trial battle is built locally
 * from mock cards and runs in its own scene, while this screen hides itself until that scene
 * closes.
 */
#include "ui/framework/skins/ui_skin_selector.h"

#include "battle/engine/game_master.h"
#include "battle/engine/setup/setup_steps.h"
#include "battle/model/battle_model.h"
#include "data/master/master_records.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/refusal_text.h"
#include "data/player/skin_prices.h"
#include "data/player/user_info.h"
#include "platform/device/preferences.h"
#include "platform/scene/tweener.h"
#include "ui/framework/display/text_effects.h"
#include "ui/framework/informal_battle.h"
#include "ui/framework/load_scene.h"
#include "ui/framework/screen.h"
#include "ui/framework/skins/preview_battle.h"
#include "ui/framework/skins/skin_item_controller.h"
#include "ui/framework/skins/skin_rows.h"
#include "ui/framework/skins/ui_skin.h"
#include "ui/framework/skins/ui_skin_set_popup.h"

namespace {

constexpr std::string_view kBattleScene = "Battle2";

constexpr int kPreviewHandCount = 3;
constexpr int kPreviewMaxSwapChance = 6;
// Length of the BaseMultiplier list, which the preview fills with a neutral 1.0 throughout.
constexpr int kCombinationTypes = 9;
constexpr int kMasteryKinds = 8;

// The player of a preview battle: a first-level player holding one card of each starting kind.
Ref<UserInfo> PreviewPlayer() {
  auto player = New<UserInfo>();
  player->Level = 1;
  for (const int masterCardID : MasterTable::Const()->StartUserCards) {
    // The count is read before the card is added, so the cards are numbered 0, 1, 2 and so on in
    // list order.
    player->allCards.Add(
        CardInfo::CreateMockCardInfo(player->allCards.Count(), masterCardID, 1, 0, true, false, 0, -1, true));
  }
  return player;
}

}  // namespace

// One endless practice monster, fought with those cards under the previewed skin and card back.
Ref<BattleSnapShot> PreviewBattleState(const UserInfo& user, const std::string& mode, int skinID, int cardBackID,
                                       int deckCardBackID, int seed) {
  // The mock supplies the cards and their skills; the real user supplies only nickname, id, level
  // and comfort level.
  const Ref<UserInfo> mock = PreviewPlayer();
  auto state = New<BattleSnapShot>();
  state->Mod = mode;
  // A card back preview is identified by its card back; a skin or skin set preview is identified
  // by the skin.
  state->ModID = std::to_string(mode == "CardBackPreview" ? cardBackID : skinID);
  state->InitRandomState(seed);
  state->DungeonInfo->GenerateDungeon(state, mock, seed);

  const auto player = state->User = New<BattleUser>();
  player->HandCount = kPreviewHandCount;
  player->Nickname = user.Nickname;
  player->objectId = user.objectId;
  player->UserLevel = user.Level;
  player->maxMP = BattleSetup::kStartingMaxMana;
  player->currentMP = 0;
  player->UseRune = false;
  player->MaxSwapChance = player->StartSwapChance = kPreviewMaxSwapChance;
  player->UISkinID = skinID;
  // Here -1 means that no card back is being previewed, so with cardBackID -1 and deckCardBackID 4
  // the battle shows card back 4.
  player->CardBackID = cardBackID == -1 ? deckCardBackID : cardBackID;
  player->BaseMultiplier = List<double>::Filled(kCombinationTypes, 1.0);
  player->ApplyMasteryLevel(List<int>::Filled(kMasteryKinds, 0));
  player->MaxHPRatio = 1.0;
  state->ComfortRatio = user.ComfortLevel;
  BattleSetup::AddEmptySlots(*state);

  player->ApplyPreApplySkills(UserInfo::GetPreApplySkills(AsICardInfos(mock->allCards)), false);
  for (const Ref<CardInfo>& source : mock->allCards) {
    // Each battle card is a new object made from the mock card; the comfort ratio and card back
    // are set on it before the player receives it.
    auto card = New<CardInfoInBattle>(source);
    card->ApplyComfortRatio(state->ComfortRatio);
    card->Set(&CardInfoInBattle::CardBackID, player->CardBackID);
    player->AddCard(card);
    state->AddUsed(card->ID);
  }
  // Runs after the cards, skills, mastery and MaxHPRatio are in place, so it works on the finished
  // player.
  BattleSetup::SetStartingHP(*player);
  BattleSetup::NumberBuffs(*state);
  return state;
}

void StartPreviewBattle(ScenePopupController& screen, const UserInfo& user, const PreviewBattle& preview) {
  // The remainder keeps the seed below kSecond and lets it vary from one start to the next.
  const int seed = WrapToInt32(DateTime::Now().ticks % TimeSpan::kSecond);
  // The loading screen is asked for before the state is built and the scene is loaded, so it
  // covers both.
  screen.SendToFather(EPopupMsg::ShowBattleLoading, {true, user.Level, preview.mode, preview.modeID});
  const auto engine = New<GameMaster>(
      PreviewBattleState(user, preview.mode, preview.skinID, preview.cardBackID, preview.deckCardBackID, seed));
  engine->InformalBattle = true;
  ClientUtil::LoadScene<ScenePopupController>(
      std::string(kBattleScene),
      [engine](Handle<ScenePopupController> battle) {
        // The callback holds its own reference to the engine until the scene is there; an empty
        // handle starts no battle.
        if (battle) InformalBattle::Start(battle, engine);
      },
      &screen);
}

List<int> UISkinSelector::ListSkins(const Ref<UserInfo>& user, DateTime now) {
  // The flag picks the list: false gives the owned skins, true the offered ones, as Apply names
  // them.
  return OfferedInOrder(Tables().UISkin, user->GetUISkinList(false), user->GetUISkinList(true), now);
}

void UISkinSelector::Apply(const Ref<UserInfo>& player, int battleSettingIndex, int focusItemID) {
  user = player;
  buyMode = false;
  settingIndex = battleSettingIndex;
  const List<int> owned = user->GetUISkinList(false);
  const List<int> offered = user->GetUISkinList(true);
  const List<int> ids = ListSkins(user, Util::GetServerTime());

  // The opening row is picked from the requested item and the skin that the deck wears now; a
  // focusItemID of -1 asks for no particular skin.
  const int focus = OpeningRow(ids, owned, offered, focusItemID, user->BattleSetting[settingIndex]->UISkinID);

  DropStaleBadges(offered);
  // Centring a row calls OnCenterChanged, which reads user, buyMode and settingIndex, so these are
  // set before the carousel is filled.
  FillCarousel(ids, focus, BindWeak(&UISkinSelector::OnCenterChanged));
  for (auto row : skinPopList->GetAllItems<UIListItemUISkin>()) row->UpdateUserInfo(user, settingIndex);
}

// Lists just the given skins, for sale and not tied to a deck. settingIndex keeps its earlier
// value; ShowButtons still looks up the worn skin with it, but buyMode keeps the marks that depend
// on it hidden.
void UISkinSelector::ApplyBuyMode(const Ref<UserInfo>& player, const List<Ref<MasterUISkin>>& skins) {
  user = player;
  buyMode = true;
  const List<int> ids = skins.Select(&MasterUISkin::ID);
  // Opens on the first skin not yet owned: with skins 5, 7, 9 and only 5 owned, that is index 1.
  // When all are owned FindIndex gives -1, and max turns it into the first row.
  FillCarousel(ids, std::max(0, ids.FindIndex([&](int id) { return !user->UISkinList.Contains(id); })),
               BindWeak(&UISkinSelector::OnCenterChanged));
  for (auto row : skinPopList->GetAllItems<UIListItemUISkin>()) {
    for (const Handle<Node>& mark : {row->usingMark, row->timerObj, row->newNoti}) {
      if (mark) mark->SetActive(false);
    }
    // Ownership here means UISkinList alone, so a skin usable only through AdditionalUISkinList
    // still carries the sale banner.
    row->ShowBanner(!user->UISkinList.Contains(row->data), "LABEL_NOW_SALLING");
  }
}

// Removes "new" marks of skins that are no longer offered. With marks 3 and 8 and only 3 offered,
// 8 goes, the opener is told and the data is saved; when nothing was removed, neither happens.
void UISkinSelector::DropStaleBadges(const List<int>& offered) {
  if (!user->NotiData || user->NotiData->NewUISkin.RemoveAll([&](int id) { return !offered.Contains(id); }) == 0)
    return;
  SendToFather(EPopupMsg::NewUISkinChanged);
  user->SaveNotiData();
}

void UISkinSelector::OnCenterChanged(Handle<UIListItemBase> oldRow, Handle<UIListItemBase> newRow) {
  // Has to come first: it moves selectedItem to the new row, and the preview time below is stored
  // under that row's id.
  UpdateSelectedSkin(newRow.As<UIListItemUISkin>());
  // The badge goes when the player leaves a row, not on arrival, so it stays visible while the row
  // is centred. The first centring may have no old row.
  if (const auto seen = oldRow.As<UIListItemUISkin>(); seen && seen->newNoti) seen->newNoti->SetActive(false);
  if (!buyMode) Preferences::SetString(Format("SkinPreviewTime{0}", selectedItem->data), ToText(DateTime::Now()));
}

void UISkinSelector::SetCenter(const Handle<UIListItemUISkin>& row) { skinPopList->SetCenter(row); }

// Also called with selectedItem itself to redraw after a purchase or a deck change. Deselecting
// before selecting lets that case end with the row selected.
void UISkinSelector::UpdateSelectedSkin(const Handle<UIListItemUISkin>& row) {
  if (selectedItem) selectedItem->UpdateSelected(false);
  row->UpdateSelected(true);
  selectedItem = row;
  const Ref<MasterUISkin> skin = Tables().UISkin[row->data];

  std::string description = ClientUtil::ReplaceColorTag(skin->GetDesc());
  // An event override replaces the whole description. Otherwise a skin not owned for good gets its
  // how-to-get hint appended, after the tag replacement, so the hint's own colour tag is left as
  // written.
  if (const Ref<MasterUISkin> eventSkin = row->GetOverrideInfo()) {
    description = FormatLocal("EVENT_UI_SKIN", eventSkin->GetName());
  } else if (!user->UISkinList.Contains(skin->ID) && !skin->HowToGet.empty()) {
    description += "\n\n[99CCFF]" + GetLocalStr(skin->HowToGet);
  }
  selectedName->SetText(skin->GetName());
  selectedDesc->SetText(description);
  ShowPrice(*skin);
  ShowButtons(*skin);
  for (Handle<Node> part : grayParts) part->SetActive(row->textureGrayscale->IsActive());
  SendToFather(EPopupMsg::NewUISkinTouched, {skin->ID});
}

// Three cases: a store item asks for its price text and gets it later, an item without a price
// changes nothing, and the rest show their discounted price at once.
void UISkinSelector::ShowPrice(const MasterUISkin& skin) {
  if (!skin.MarketItemID.empty()) {
    // The answer may arrive after the player has moved on. If skin 4 asked and skin 9 is now
    // selected, the ids differ and the text is dropped.
    const CallbackObject<std::string> answer = BindWeak([this, id = skin.ID](std::string text) {
      if (selectedItem && selectedItem->data == id) selectedPrice_IAP->SetText(std::move(text));
    });
    // Cleared before asking, so the previous skin's price does not stay up while waiting and an
    // immediate answer is not wiped.
    selectedPrice_IAP->SetText("");
    return Send(EPopupMsg::GetIapPriceString, {skin.MarketItemID, answer});
  }
  // Leaves the old label text in place, which does not show because ShowButtons hides buyBtn for a
  // skin without a price.
  if (!skin.Price) return;
  const float discount = RunningDiscount(skin, Util::GetServerTime());
  selectedPrice->SetText(PriceText(DiscountedPrice(*skin.Price, discount), discount));
  // A price counted in shop purchases takes its icon from the running event's Icon parameter, as
  // its reward type is no sprite name here.
  if (skin.Price->RewardType != kShopPurchasePrice) {
    selectedPriceIcon->SetSprite(skin.Price->RewardType);
  } else if (const Ref<EnchantEvent> event = FindShopSkinEvent(skin)) {
    selectedPriceIcon->SetSprite(event->Param.GetOr("Icon").ToString());
  }
}

void UISkinSelector::ShowButtons(const MasterUISkin& skin) {
  const bool forGood = user->UISkinList.Contains(skin.ID);
  // A skin from the additional list can be worn but is not owned for good, so it may show the
  // apply and buy buttons together, with preview hidden.
  const bool usable = forGood || user->AdditionalUISkinList.Contains(skin.ID);
  const bool inUse = user->BattleSetting[settingIndex]->UISkinID == skin.ID;
  const bool buyable = !forGood && skin.IsSellable(user, Util::GetServerTime());
  buyBtn_IAP->SetActive(buyable && !skin.MarketItemID.empty());
  buyBtn->SetActive(buyable && skin.MarketItemID.empty() && skin.Price);
  // Reads the state of both buy buttons, so it has to follow the two lines that set them.
  objNotOwned->SetActive(!usable && !buyBtn->IsActive() && !buyBtn_IAP->IsActive());
  previewBtn->SetActive(!usable);
  // The in-use mark and the apply button exclude each other, and both stay hidden in buy mode,
  // where the owned mark takes their place.
  objUsing->SetActive(inUse && !buyMode);
  applyBtn->SetActive(usable && !inUse && !buyMode);
  objOwned->SetActive(forGood && buyMode);
}

void UISkinSelector::ChangeUISkin() {
  // Copied now because the player can centre another row before the server answers.
  const int skinID = selectedItem->data;
  WearOnDeck(
      "SetUISkin", "UISkinID", skinID,
      [this, skinID] {
        user->BattleSetting[settingIndex]->UISkinID = skinID;
        SendToFather(EPopupMsg::UISkinChanged, {settingIndex, skinID});
      },
      [this, row = selectedItem] { UpdateSelectedSkin(row); });
}

void UISkinSelector::BuyUISkin() {
  const Ref<MasterUISkin> skin = Tables().UISkin[selectedItem->data];
  const auto set =
      Tables().UISkinSet.Find([&](const auto& each) { return each->Enabled && each->UISkinID == skin->ID; });
  // The set is offered only while its card back is still missing; a player who has that card back
  // goes straight to buying the skin alone.
  if (!set || user->CardBackList.Contains(set->CardBackID)) return BuyAlone(skin);
  OfferSet(set, skin, BindWeak(&UISkinSelector::BuyAlone, skin));
}

void UISkinSelector::BuyAlone(const Ref<MasterUISkin>& skin) {
  // Store products leave through the opener without a question here; only skins paid for in the
  // game get the yes/no box.
  if (!skin->MarketItemID.empty()) return Send(EPopupMsg::PurchaseProduct, {skin->MarketItemID});
  ClientUtil::ShowYesNoPopupBox(FormatLocal("BUY_CONFIRM", FormatLocal("SKIN_NAME", skin->GetName())), this,
                                BindWeak(&UISkinSelector::Purchase, skin));
}

bool UISkinSelector::CanPay(const MasterUISkin& skin) {
  // Ordinary currencies are checked through OnUsing at the discounted amount. The other kind of
  // price is paid with shop purchases: a RewardValue of 3 with 2 left shows the shortage box and
  // returns false.
  if (skin.Price->RewardType != kShopPurchasePrice) {
    const int amount = DiscountedPrice(*skin.Price, RunningDiscount(skin, Util::GetServerTime()));
    return user->OnUsing(skin.Price->RewardType, amount, {.listener = this});
  }
  // Without a running event this price cannot be paid, and the refusal gives no message.
  if (!FindShopSkinEvent(skin)) return false;
  if (ShopPurchasesLeft(*user, skin.Price->Extra) >= skin.Price->RewardValue) return true;
  ClientUtil::ShowPopupBox(GetLocalStr("SHORTAGE_BLACKFRIDAYTICKET"), this);
  return false;
}

void UISkinSelector::Purchase(const Ref<MasterUISkin>& skin) {
  // Checked again after the confirmation, as a discount may have ended while the box was open. A
  // refusal returns before the wait box goes up.
  if (!CanPay(*skin)) return;
  SendToFather(EPopupMsg::WaitBoxOn);
  // The server is told only whether a discount applies, not the amount the player saw.
  user->CallCloudFunction("BuyUISkin", {{"UISkinID", skin->ID}, {"Discount", skin->IsDiscount(Util::GetServerTime())}},
                          Bind(&UISkinSelector::OnSkinBought, skin->ID));
}

// skinID was bound when the purchase was sent, while the redraw uses whichever row is selected
// when the reply comes.
void UISkinSelector::OnSkinBought(int skinID, const CloudResult& result) {
  AnswerPurchase(result, EPopupMsg::UISkinAdded, skinID, [this] { UpdateSelectedSkin(selectedItem); });
}

void UISkinSelector::BuyUISkinItem(const Handle<UIListItemUISkin>& row) {
  const Ref<MasterUISkin> skin = Tables().UISkin[row->data];
  // Items are sold in list order, so the owned count is the index of the next one: with 2 of 5
  // owned, SkinItems[2] is sold and the question names 3 left. At least one item must remain.
  const int owned = user->GetUISkinItemCount(skin->ID);
  const int cash = skin->SkinItems[owned]->Cash;
  // Captures the price quoted in the question, so the amount checked after the answer is the same
  // one.
  const Callback buy = BindWeak([this, skin, cash] {
    if (!user->OnUsing("Cash", cash, {.listener = this})) return;
    user->CallCloudFunction("BuyUISkinItem", {{"UISkinID", skin->ID}}, Bind(&UISkinSelector::OnItemBought));
  });
  ClientUtil::ShowYesNoPopupBox(FormatLocal("POPUP_BUY_SKIN_ITEM", cash, skin->SkinItems.Count() - owned), this, buy);
}

// The reward is shown over the opener, and told of when it ends, also when the reply comes as the screen closes: the
// table's items, refreshed as the closing began, are refreshed again for the item that came after.
void UISkinSelector::OnItemBought(const CloudResult& result) {
  if (!result.Succeeded()) return Toast(RefusalText(result));
  const bool closing = sceneClosed || skinPopList->IsClosing();
  // Has to be set before the call below, because AfterClosing does nothing without it.
  skinItemAdded = true;
  if (closing) AfterClosing();
  const Callback shown = Bind([this] {
    // The reward popup can outlast this screen, so the row is touched only while the screen is
    // open; the opener hears of the change either way.
    if (!sceneClosed && selectedItem) selectedItem->UpdateUserInfo(user, settingIndex);
    SendToFather(EPopupMsg::NewUserInfoReceived);
  });
  const auto reward = New<GeneralReward>("SkinItem_" + result.reply["ItemType"].ToString(), 1);
  ClientUtil::LoadScene<IRewardPopup>(
      "RewardPopup", [reward, shown](Handle<IRewardPopup> box) { box->SetData(reward, "BuyUISkinItem", {}, shown); },
      father);
}

// The -1 stands for no card back, which makes this a preview of the skin alone.
void UISkinSelector::Preview() { Preview_(selectedItem->data, -1, {}); }

// Ignores the skin id and takes the name from the label, which UpdateSelectedSkin has already
// filled for the selected row.
std::string UISkinSelector::PreviewTitle(int, int cardBackID) const {
  return FormatLocal(cardBackID == -1 ? "SKIN_NAME" : "SKIN_SET_NAME", selectedName->GetText());
}

void UISkinSelector::RefreshRows() {
  // In buy mode the rows keep the banners and hidden marks that ApplyBuyMode gave them.
  if (buyMode) return;
  for (auto row : skinPopList->GetAllItems<UIListItemUISkin>()) row->UpdateUserInfo(user, settingIndex);
}

// The previewed skin and card back on a battle against a monster that does not fall; its end or a quit only closes
// the battle screen, and the preview goes on.
void UISkinSelector::BattlePreview() {
  const std::string mode = previewCardBackID == -1 ? "SkinPreview" : "SkinSetPreview";
  // The deck's own card back goes along as the fallback for a previewCardBackID of -1.
  StartPreviewBattle(*this, *user,
                     {.mode = mode,
                      .modeID = previewSkinID,
                      .skinID = previewSkinID,
                      .cardBackID = previewCardBackID,
                      .deckCardBackID = user->BattleSetting[settingIndex]->CardBackID});
}

void UISkinSelector::AfterClosing() {
  // Without a bought item there is nothing new to show, so the search through the scenes is
  // skipped.
  if (!skinItemAdded) return;
  for (Handle<SkinItemController> items : Scenes::FindAll<SkinItemController>()) items->UpdateItems();
}

void UISkinSelector::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  // Checked after the base class has handled the message; a closed screen must not touch its rows
  // any more.
  if (sceneClosed) return;
  if (msg == EPopupMsg::UISkinAdded && selectedItem) {
    // Covers every purchase announced by message, such as that of a set. In buy mode only the sale
    // banner goes; otherwise the row is updated for the deck.
    UpdateSelectedSkin(selectedItem);
    if (buyMode) {
      selectedItem->ShowBanner(false, {});
    } else {
      selectedItem->UpdateUserInfo(user, settingIndex);
    }
  } else if ((msg == EPopupMsg::Opened || msg == EPopupMsg::Closed) && IsBattleScene(sender)) {
    // Hides this screen when the battle scene opens and shows it again when that scene closes.
    SetActive(msg == EPopupMsg::Closed);
  }
}

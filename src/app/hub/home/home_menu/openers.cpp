/*
 * Opens the screens reachable from the home menu. Each opener asks ClientUtil to load a scene by
 * name and hands over a callback that fills the screen with the player and, where needed, the
 * chosen deck and its skin. Whatever a callback reads through this controller is read when the
 * scene arrives, not at the tap. Some openers also prepare the home itself, by gathering the cards
 * on the table or putting out a badge.
 */
#include "app/hub/home/deck_editor.h"
#include "app/hub/home/main_card_table.h"
#include "app/hub/home/my_home_menu_controller.h"
#include "app/startup/login/nickname_window.h"
#include "data/player/battle_setting.h"
#include "data/player/user_info.h"
#include "features/cards/book/card_book.h"
#include "features/cards/collection/card_collection.h"
#include "features/cards/decks/deck_screens.h"
#include "features/cards/pieces/card_piece_book.h"
#include "features/equipment/equipment_screens.h"
#include "features/gacha/gacha_menu.h"
#include "features/runes/rune_menu.h"
#include "features/shop/shop_menu.h"
#include "ui/framework/screen.h"
#include "ui/framework/skins/card_back_selector.h"
#include "ui/framework/skins/ui_skin_selector.h"
#include "ui/widgets/decks/battle_setting_selector.h"

void MyHomeMenuController::OpenCardPieceBook() {
  ClientUtil::LoadScene<CardPieceBook>("CardPieceBook",
                                       BindWeak([this](Handle<CardPieceBook> book) { book->Init(user, {}); }), this);
}
// The top bar takes the materials of growth once the book stands, and gives them back as it closes.
void MyHomeMenuController::OpenCardBook() {
  ClientUtil::LoadScene<CardBook>("CardBook", BindWeak([this](Handle<CardBook> book) {
                                    // Copied so that the closing callback below holds the hub
                                    // itself and doesn't need this controller any more.
                                    const Handle<ScenePopupController> hub = father;
                                    hub->OnMessage(this, EPopupMsg::TopBarExtra,
                                                   {true, List<Value>{"FireGem", "WaterGem", "EarthGem", "SuperGem",
                                                                      "TRTicket", "TREvolveTicket"}});
                                    book->Init(
                                        user,
                                        [hub] {
                                          // The hub may be gone by the time the book closes, hence
                                          // the check.
                                          if (hub) hub->OnMessage(nullptr, EPopupMsg::TopBarExtra, {false});
                                        },
                                        false, false);
                                  }),
                                  this);
}
void MyHomeMenuController::OpenCardCollection() {
  ClientUtil::LoadScene<CardCollection>("CardCollection", BindWeak([this](Handle<CardCollection> screen) {
                                          screen->Init(user);
                                          // Deck() is looked up here, so a deck chosen while the
                                          // scene was loading gives its own skin.
                                          screen->ApplyUISkin(Deck()->UISkinID);
                                        }),
                                        this);
}
void MyHomeMenuController::OpenBattleSettingSelector() {
  ClientUtil::LoadScene<BattleSettingListPopup>("BattleSettingListPopup",
                                                BindWeak([this](Handle<BattleSettingListPopup> list) {
                                                  list->Apply(user, 0.5f, BattleSettingSelector::kCachedIndexKey);
                                                }),
                                                this);
}
void MyHomeMenuController::EditMode() {
  // The editor gets the home's own table and works on the cards lying there. The table's edit mode
  // is not switched here but in React, when a popup named "DeckEditor" reports that it has opened
  // or closed.
  ClientUtil::LoadScene<DeckEditor>("DeckEditor", BindWeak([this](Handle<DeckEditor> editor) {
                                      editor->Apply(user, curBattleSettingIndex, table);
                                      editor->ApplyUISkin(Deck()->UISkinID);
                                    }),
                                    this);
}
// The two busiest screens: a second tap while one is on its way opens nothing more.
void MyHomeMenuController::OpenShopMenu() {
  // The player is captured by value at the tap, so this callback doesn't touch the controller.
  ClientUtil::LoadScene<ShopMenu>(
      "ShopMenu", [player = user](Handle<ShopMenu> shop) { shop->Init(player); }, this, {}, false);
}
void MyHomeMenuController::OpenGachaMenu() {
  ClientUtil::LoadScene<GachaMenu>(
      "GachaMenu", [player = user](Handle<GachaMenu> menu) { menu->Init(player); }, this, {}, false);
}

// The cards are sent to the deck at the tap, without waiting for the scene. Apply must precede
// ApplyUISkin, since the skin is chosen by the index the menu holds after it.
void MyHomeMenuController::OpenRuneMenu() {
  GatherCards();
  ClientUtil::LoadScene<RuneMenu>("RuneMenu", BindWeak([this](Handle<RuneMenu> menu) {
                                    menu->Apply(user, curBattleSettingIndex);
                                    menu->ApplyUISkin(user->BattleSetting[menu->battleSettingIndex]->UISkinID);
                                  }),
                                  this);
}

// What opens is the whole equipment menu. Its Opened message, under the name "EquipMenu", makes
// OnScreenOpened put out the upgrade badge.
void MyHomeMenuController::OpenMastery() {
  GatherCards();
  ClientUtil::LoadScene<EquipMenu>("EquipMenu", BindWeak([this](Handle<EquipMenu> menu) {
                                     menu->Apply(user, curBattleSettingIndex);
                                     menu->ApplyUISkin(user->BattleSetting[menu->battleSettingIndex]->UISkinID);
                                   }),
                                   this);
}

void MyHomeMenuController::GatherCards() { table->GoToDeck(false); }

void MyHomeMenuController::ChangeUserName() {
  // The scene's name differs from its class here, and the string is what selects the scene.
  ClientUtil::LoadScene<NicknameWindow>("NicknamePopup", [player = user](auto window) { window->Init(player); }, this);
}

// The selector is placed at the button's position as it is when the scene arrives, so the button
// has to outlast the loading.
void MyHomeMenuController::OpenUISkinSelectorWithFocusItem(const Handle<Node>& button, int focusItemID) {
  const auto fill = [this, button, focusItemID](Handle<UISkinSelector> selector) {
    selector->popPos->SetWorldPosition(button->WorldPosition());
    selector->Apply(user, curBattleSettingIndex, focusItemID);
    // The flag keeps later UpdateSkinNoti calls from lighting the reminder again, while the next
    // line puts out the one already showing. Both wait for the loaded scene, so the reminder stays
    // until the selector is really there.
    uiSkinSelectorOpened = true;
    newUISkinNoti->SetActive(false);
  };
  ClientUtil::LoadScene<UISkinSelector>("UISkinSelector", Bind(fill), this);
}

// Works like the skin selector but sets no flag, because the discount reminder concerns UI skins
// alone.
void MyHomeMenuController::OpenCardBackSelectorWithFocusItem(const Handle<Node>& button, int focusItemID) {
  const auto fill = [this, button, focusItemID](Handle<CardBackSelector> selector) {
    selector->popPos->SetWorldPosition(button->WorldPosition());
    selector->Apply(user, curBattleSettingIndex, focusItemID);
  };
  ClientUtil::LoadScene<CardBackSelector>("CardBackSelector", Bind(fill), this);
}

// The badge's parent stands for the button, so in the scene the badge has to remain a direct child
// of the button it marks.
void MyHomeMenuController::OnSkinButton() { OpenUISkinSelector(uiSkinNoti->Parent()); }
void MyHomeMenuController::OnCardBackButton() { OpenCardBackSelector(cardBackNoti->Parent()); }

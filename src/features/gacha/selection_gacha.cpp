/*
 * Lists the selection gachas still running and runs one of them, where a draw is an offer that the
 * player may draw again or confirm. The menu keeps the index of its gacha and looks the record up
 * again whenever fresh user data arrives. The cards themselves stand in a separate view scene,
 * held in gachaGetView while it belongs to the current offer. Drawing, confirming and closing all
 * go through that handle, and messages from the view decide when the menu hides, returns or
 * closes. The handle is emptied before a view is thrown away, so that its closing is not taken for
 * the end of the menu.
 */
#include "battle/model/card_info.h"
#include "core/math_util.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "data/client/game_server_client.h"
#include "data/master/const_value.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/master_card.h"
#include "data/master/record_helpers.h"
#include "data/player/event_records.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/cards/book/card_book.h"
#include "features/gacha/gacha_screens.h"
#include "platform/widgets/label.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/framework/stacking_request.h"
#include "ui/framework/ui_infos.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/optional_widgets.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr float kReadyCardGap = 0.33f;
constexpr float kHighlightDepth = 5;

// No record at the index and a record without cards both count as nothing drawn yet.
bool HasOffer(const Ref<SelectionGachaInfo>& gacha) { return gacha && !gacha->SelectionGachaCards.Empty(); }

// Builds a card from the master data alone, for a hero that need not be in the player's
// collection. Callers pass negative IDs, counting down from -1, so that the cards of an offer
// differ from each other.
Ref<CardInfo> MockCard(int cardID, int masterID) {
  const Ref<CardInfo> card = CardInfo::CreateMockCardInfo(cardID, masterID, 1, 0);
  card->UpdateBasicInfo(0, false);
  return card;
}

}  // namespace

// ---- The list

void SelectionGachaListMenu::Init(const Ref<UserInfo>& player) {
  user = player;
  UserInfoUpdated();
}

// Runs at the start and again at each user update, so a gacha that has ended in the meantime drops
// out here.
void SelectionGachaListMenu::UserInfoUpdated() {
  const DateTime now = Util::GetServerTime();
  List<Ref<SelectionGachaInfo>> running =
      user->SelectionGachaList.Where([&](const Ref<SelectionGachaInfo>& gacha) { return gacha->EndDate >= now; });
  // The one that ends soonest comes first.
  running.Sort([](const auto& a, const auto& b) { return a->EndDate < b->EndDate; });
  gachaList->Apply(running, user, this);
  for (const Handle<UIListItemSelectionGachaBox>& row : gachaList->GetAllItems<UIListItemSelectionGachaBox>()) {
    // A row may carry no data, and a gacha may have no extra record; such a row keeps its
    // template's look.
    if (!row->data) continue;
    if (const Ref<MasterSelectionGachaExtraInfo> extra = row->data->GetMasterData()) {
      ClientUtil::ApplyUIInfos(row, extra->UIInfos);
    }
  }
  gachaList->RePositionGrid();
}

void SelectionGachaListMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  const std::string name = sender ? sender->GetName() : "";
  if (msg == EPopupMsg::UserInfoUpdated) UserInfoUpdated();
  // Everything below reacts to the single gacha's menu, which takes this list's place while it is
  // open.
  if (name != "SelectionGachaMenu") return;
  if (msg == EPopupMsg::Opened) GetNode()->SetActive(false);
  if (msg == EPopupMsg::Closed) {
    GetNode()->SetActive(true);
    const DateTime now = Util::GetServerTime();
    // The time may have run out while the other menu was open. With nothing left running, the list
    // asks to close instead of standing empty.
    if (!user->SelectionGachaList.Any([&](const auto& gacha) { return gacha->EndDate >= now; })) ReqClose();
  }
}

// ---- One selection gacha

void SelectionGachaMenu::Init(const Ref<UserInfo>& player, const Ref<CardGachaShop>& shop, int index) {
  user = player;
  info = shop;
  // The index counts in the player's whole SelectionGachaList, not among the sorted, running rows
  // of the list menu. The server calls send the same number.
  gachaIdx = index;
  gachaInfo = user->SelectionGachaList.GetOr(gachaIdx);
  Request(New<CameraBlurRequest>(false));
  Request(New<HighlightCameraRequest>(true, "MainCardTableHighlight", kHighlightDepth));
  UpdateUserInfo();
  // Counts the slots whose share is at least 1, that is, certain: shares of 1.0, 1.0 and 0.3 give
  // 2.
  const int legends = MasterTable::Const()->SelectionGachaLegend.Count([](double share) { return share >= 1.0; });
  for (const Handle<Label>& label : legendCount) label->SetText(FormatLocal("SELECTION_GACHA_DESC2", legends));
  for (const Handle<TooltipBtn>& button : tooltip) {
    button->desc = FormatLocal("TOOLTIP_SELECTION_GACHA", GachaDetailMenu::GetTooltip(info->ChanceType));
  }
  // An offer from an earlier visit is still open, so its cards come up at once and the ready
  // effect is left out.
  if (HasOffer(gachaInfo)) return ShowPrevResult();
  // The heroes that pass by before the first draw, in random order: enabled, obtainable by gacha
  // and of tier 3.
  const List<Ref<MasterCard>> candidates = Util::Randomize(RowsWhere(
      Tables().MasterCard, [](const MasterCard& card) { return card.isEnabled && card.Gachable && card.Tier == 3; }));
  SendToFather(EPopupMsg::ShowGachaReadyEff, {1, Value(candidates)});
}

// Takes the record from the list anew, as the one kept may be out of date after a draw. One of the
// two pages is shown at a time, depending on whether an offer is open.
void SelectionGachaMenu::UpdateUserInfo() {
  gachaInfo = user->SelectionGachaList.GetOr(gachaIdx);
  ShowIfBound(summonPage, !HasOffer(gachaInfo));
  ShowIfBound(resummonPage, HasOffer(gachaInfo));
}

void SelectionGachaMenu::Open(const PopupListener& listener) {
  ScenePopupController::Open(listener);
  SendToFather(EPopupMsg::EmersiveOn);
}

void SelectionGachaMenu::Close() {
  ScenePopupController::Close();
  // The handle is emptied before the view closes, so OnMessage does not see the view as the
  // current one and does not call Close a second time.
  if (gachaGetView) std::exchange(gachaGetView, {})->Close();
  SendToFather(EPopupMsg::EmersiveOff);
}

// Turns the offer into cards as they would stand if kept. An index without a record gives an empty
// list.
List<Ref<GachaCardInfo>> SelectionGachaMenu::GetGachaCardList(const Ref<UserInfo>& player, int index) {
  List<Ref<GachaCardInfo>> list;
  const Ref<SelectionGachaInfo> gacha = player->SelectionGachaList.GetOr(index);
  if (!gacha) return list;
  int cardID = -1;
  for (int i = 0; i < gacha->SelectionGachaCards.Count(); ++i, --cardID) {
    const int master = gacha->SelectionGachaCards[i];
    int earlier = 0;
    // Counts the same hero at earlier places of this offer, so that repeats build on each other. A
    // hero owned at Plus 2 and offered three times reads 3, 4 and 5; one not owned reads 0, 1 and
    // 2.
    for (int j = 0; j < i; ++j) earlier += gacha->SelectionGachaCards[j] == master;
    const Ref<CardInfo> owned =
        player->allCards.Find([&](const Ref<CardInfo>& card) { return card->MasterCardID == master; });
    Ref<CardInfo> card;
    if (owned) {
      // Works on a copy, so the hero in the player's collection keeps its own ID, Plus and stats.
      card = Util::DeepCopy(owned);
      card->ID = cardID;
      card->Plus = owned->Plus + earlier + 1;
    } else {
      card = MockCard(cardID, master);
      card->Plus = earlier;
    }
    // Its stats from its own fields and its copies. A kept hero's copy is figured under the hero's number, with the
    // share that the hero's team mates give it, as the card menu shows the hero: the hero is no team mate of its copy.
    card->ResetStat();
    if (owned) card->ID = owned->ID;
    card->UpdateBasicInfo(0, false);
    if (owned) card->CalcTeamBonus(player);
    // Back to the negative number, since two copies of one owned hero would otherwise share an ID
    // within the offer.
    card->ID = cardID;
    const auto one = New<GachaCardInfo>();
    one->ci = card;
    one->user = player;
    list.Add(one);
  }
  return list;
}

// Shows an open offer without a new draw. The callback reads the offer when the scene has loaded,
// not when the load was requested.
void SelectionGachaMenu::ShowPrevResult() {
  const Ref<UserInfo> player = user;
  ClientUtil::LoadScene<CardGachaGetView>("GachaGetView", BindWeak([this, player](Handle<CardGachaGetView> view) {
                                            gachaGetView = view;
                                            List<Ref<GachaCardInfo>> offer;
                                            int cardID = -1;
                                            for (const int master : gachaInfo->SelectionGachaCards) {
                                              const auto one = New<GachaCardInfo>();
                                              one->ci = MockCard(cardID--, master);
                                              one->user = player;
                                              offer.Add(one);
                                            }
                                            view->ShowSelectionGachaResult(player, offer);
                                          }),
                                          this);
}

// The end time is checked before anything is asked or sent, so a menu left open past the end does
// not start a draw.
void SelectionGachaMenu::Gacha() {
  if (gachaInfo->EndDate <= Util::GetServerTime()) {
    Send(EPopupMsg::RequireToastMsg, {GetLocalStr("Already_End_Gacha")});
    // The menu closes before the fresh state comes back, so the answer goes to the screen below it, as no screen's
    // own.
    user->CallCloudFunction("FetchUserInfo", {}, [up = father](const CloudResult&) {
      if (up) up->OnMessage(nullptr, EPopupMsg::NewUserInfoReceived, {});
    });
    ReqClose();
    return;
  }
  // A first draw replaces nothing and needs no question. A further one gives up the open offer, so
  // it is confirmed unless the player has ticked the box, which this menu remembers in skipAsk.
  if (!HasOffer(gachaInfo) || skipAsk) {
    Draw();
    return;
  }
  ClientUtil::ShowYesNoPopupWithCheckBox(GetLocalStr("CONFIRM_RESUMMON"), this, BindWeak([this] { Draw(); }),
                                         BindWeak([this](bool dontAsk) { skipAsk = dontAsk; }), {}, 1, {},
                                         TextAlignment::Automatic, "DONT_ASK_AGAIN");
}

void SelectionGachaMenu::Draw() {
  if (!gachaGetView) return OpenDraw();
  // The hidden menu runs no routine: the new draw comes by a delayed call, after the old cards have begun to go.
  GetNode()->SetActive(false);
  // Emptied first, so that the old view's Closed message does not count as the current view's and
  // close this menu as well.
  std::exchange(gachaGetView, {})->DiscardAllCards();
  After(0.25f, &SelectionGachaMenu::OpenDraw);
}

// Loads the view first and asks the server after that, so the view is already set up when the
// answer comes.
void SelectionGachaMenu::OpenDraw() {
  const Ref<UserInfo> player = user;
  const auto fill = [this, player](Handle<CardGachaGetView> view) {
    gachaGetView = view;
    view->Init(player, info, GachaType::Multi);
    user->CallCloudFunction("SelectionGacha", {{"GachaShopID", info->ID}, {"GachaIdx", gachaIdx}},
                            BindWeak([this, view](const CloudResult& result) {
                              // The view may have gone while the call was under way; the answer is
                              // then dropped.
                              if (!view) return;
                              if (result.Succeeded()) {
                                // Read from the player's list by index, not from gachaInfo, which
                                // is renewed in UpdateUserInfo and may still hold the former offer
                                // here.
                                view->Apply(GetGachaCardList(user, gachaIdx), false, {}, {}, std::nullopt);
                                return;
                              }
                              ShowIfBound(view->closeGroup, true);
                              view->Close();
                              SendToFather(EPopupMsg::RequireToastMsg, {RefusalText(result)});
                              SendToFather(EPopupMsg::UpdateBackBtn);
                              SendToFather(EPopupMsg::NewUserInfoReceived);
                              SendToFather(EPopupMsg::EmersiveOff);
                              if (HasOffer(gachaInfo)) ShowPrevResult();
                            }));
  };
  ClientUtil::LoadScene<CardGachaGetView>("GachaGetView", BindWeak(fill), this);
}

// Keeps the offered heroes for good, after a question. The wait box goes up before the call and
// comes down first in the answer, so neither success nor refusal leaves it standing.
void SelectionGachaMenu::Confirm() {
  ClientUtil::ShowYesNoPopupBox(GetLocalStr("CONFIRM_SELECTION_GACHA"), this, BindWeak([this] {
                                  SendToFather(EPopupMsg::WaitBoxOn);
                                  user->CallCloudFunction("SelectionGachaConfirm", {{"GachaIdx", gachaIdx}},
                                                          BindWeak([this](const CloudResult& result) {
                                                            SendToFather(EPopupMsg::WaitBoxOff);
                                                            if (!result.Succeeded()) {
                                                              SendToFather(EPopupMsg::RequireToastMsg,
                                                                           {RefusalText(result)});
                                                              return;
                                                            }
                                                            const Value added = result.reply.GetOr("AddedCards");
                                                            // A reply without a list of cards still counts as
                                                            // confirmed: the menu hides and the refresh goes
                                                            // out, but no card is updated.
                                                            Confirmed(added.IsList() ? added.AsList() : List<Value>{});
                                                          }));
                                }));
}

// Puts the heroes as the server granted them onto the cards already on the table.
void SelectionGachaMenu::Confirmed(const List<Value>& added) {
  const List<Ref<CardInfo>> cards = GameServerClient::ConvertObjListToClassList<CardInfo>(added);
  if (gachaGetView) {
    const List<Handle<UIListItemGachaCard>> rows = gachaGetView->Rows();
    // Card and row are matched by position, so the reply's order has to be that of the offer.
    // Surplus cards or rows are left alone.
    for (int i = 0; i < cards.Count() && i < rows.Count(); ++i) {
      cards[i]->UpdateBasicInfo(0, false);
      // Kept, the hero reads as its offer and the card menu show it, with its team mates' share.
      cards[i]->CalcTeamBonusIfOwnedBy(user);
      rows[i]->cardViewer->Apply(cards[i]);
      rows[i]->cardViewer->PlayAnimation("win");
    }
    Tween::Scale(gachaGetView->rootPanel, 1, 0.25f);
  }
  // Just the menu hides; the view stays with the cards it has won.
  GetNode()->SetActive(false);
  SendToFather(EPopupMsg::NewUserInfoReceived);
}

// The heroes this selection may offer, in the codex of its gacha.
void SelectionGachaMenu::ShowGachaItemList() {
  // The callback holds the player and the shop themselves and does not touch this menu, which may
  // be gone by the time the book has loaded.
  const Ref<UserInfo> player = user;
  const Ref<CardGachaShop> shop = info;
  ClientUtil::LoadScene<CardBook>(
      "CardBook", [player, shop](Handle<CardBook> book) { book->Init(player, shop, {}); }, this);
}

void SelectionGachaMenu::ShowNextGachaReadyCard() {
  const float now = static_cast<float>(FrameClock::RealNow());
  if (now - lastShowNextGachaReadyCard < kReadyCardGap) return;
  lastShowNextGachaReadyCard = now;
  SendToFather(EPopupMsg::ShowNextGachaReadyCard);
}

void SelectionGachaMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  const std::string name = sender ? sender->GetName() : "";
  const bool fromView = name == "GachaGetView";
  if (fromView && msg == EPopupMsg::Opened) {
    // Set while the cards are up and cleared again when the selection is reported as finished.
    customClose = true;
    GetNode()->SetActive(false);
    SendToFather(EPopupMsg::HideGachaReadyEff);
  }
  if (fromView && msg == EPopupMsg::Closed) {
    // Compared by object and not by name, since a discarded view and its successor are both called
    // "GachaGetView".
    const bool current = gachaGetView && sender.Get() == static_cast<IPopup*>(gachaGetView.Get());
    const Ref<SelectionGachaMenu> keepAlive = this;  // the close unloads this screen's scene
    if (current) {
      // Emptied before Close, which would otherwise close the view that is just closing.
      gachaGetView = {};
      Close();
    }
    ScenePopupController::OnMessage(sender, msg, param);
    // An old view has gone while the menu lives on for the next draw, so the back button is hidden
    // again after the base class has handled the message.
    if (!current && !sceneClosed) SendToFather(EPopupMsg::HideBackBtn);
    return;
  }
  // The player is done with the cards for now, so the menu comes back with its normal way of
  // closing.
  if (msg == EPopupMsg::SelectionGachaFinished) {
    customClose = false;
    SendToFather(EPopupMsg::UpdateBackBtn);
    GetNode()->SetActive(true);
  }
  ScenePopupController::OnMessage(sender, msg, param);
  // Follows the base class's handling, then picks the page that suits the new state.
  if (msg == EPopupMsg::NewUserInfoReceived) UpdateUserInfo();
  // A codex covers the menu and the cards alike, so both hide when it opens and both return when
  // it closes.
  if ((name == "RuneBook" || name == "CardBook") && (msg == EPopupMsg::Opened || msg == EPopupMsg::Closed)) {
    const bool shown = msg == EPopupMsg::Closed;
    GetNode()->SetActive(shown);
    if (gachaGetView) gachaGetView->GetNode()->SetActive(shown);
  }
}

/*
 * Holds what the cosmetic carousels share: the order of the rows, the opening row, wearing, the
 * answer to a purchase, previews and closing. A derived class supplies the carousel, the preview
 * title and the refresh of its rows, and must set `user` and `settingIndex` before anything is
 * worn or previewed. Changes outside the screen are asked for by messages and requests to the
 * father. Preview_ and CancelPreview form a pair: the first hides the carousel and shows the trial
 * look, the second restores the look of the deck.
 */
#include "ui/framework/skins/cosmetic_selector.h"

#include "data/master/master_records.h"
#include "data/player/battle_setting.h"
#include "data/player/player_host.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "platform/scene/tweener.h"
#include "ui/framework/lists/pop_list_closing.h"
#include "ui/framework/load_scene.h"
#include "ui/framework/screen.h"
#include "ui/framework/skins/skin_rows.h"
#include "ui/framework/skins/ui_skin.h"
#include "ui/framework/skins/ui_skin_set_popup.h"

namespace {

constexpr std::string_view kBattleScene = "Battle2";
constexpr float kPopScale = 0.01f;
constexpr float kCameraTurnSeconds = 0.5f;

}  // namespace

// With ids 4, 7, 9, of which 4 is owned and 4 and 9 are offered, asking for -1 gives row 2, the
// first offered but not owned. An ID that is not listed falls back to the worn one, and if that is
// missing too, to row 0, which is also the result for an empty list.
int CosmeticSelector::OpeningRow(const List<int>& ids, const List<int>& owned, const List<int>& offered, int asked,
                                 int worn) {
  int row = asked == -1 ? ids.FindIndex([&](int id) { return offered.Contains(id) && !owned.Contains(id); })
                        : ids.IndexOf(asked);
  if (row < 0) row = std::max(0, ids.IndexOf(worn));
  return row;
}

template <class Row>
List<int> CosmeticSelector::OfferedInOrder(const List<Ref<Row>>& rows, const List<int>& owned, const List<int>& offered,
                                           DateTime now) {
  // A disabled row is left out even if it is owned; a legacy one shows only while it is offered.
  auto shown = rows.Where(
      [&](const Ref<Row>& row) { return row && row->Enabled && (!row->Legacy || offered.Contains(row->ID)); });
  // With 8 and 2 owned, 8 sorts at 0, 2 at 1 and the rest share 2, which puts them behind. The
  // discount test is negated because false sorts before true; the ID settles ties.
  shown.SortBy([&](const Ref<Row>& row) {
    const int place = owned.IndexOf(row->ID);
    return std::tuple(place < 0 ? owned.Count() : place, !row->IsDiscount(now), row->Order, row->ID);
  });
  return shown.Select(&Row::ID);
}

// The template's body is in this source file, so a further row type used elsewhere needs its own
// line here to link.
template List<int> CosmeticSelector::OfferedInOrder(const List<Ref<MasterUISkin>>&, const List<int>&, const List<int>&,
                                                    DateTime);
template List<int> CosmeticSelector::OfferedInOrder(const List<Ref<MasterCardBack>>&, const List<int>&,
                                                    const List<int>&, DateTime);

void CosmeticSelector::Open(const PopupListener& listener) {
  // First, since it sets the father that the two messages go to.
  ScenePopupController::Open(listener);
  SendToFather(EPopupMsg::ShowMyHomeUI, {false});
  SendToFather(EPopupMsg::SetLeftSideButtonSimpleMode, {true});
}

void CosmeticSelector::FillCarousel(const List<int>& ids, int focus, UICenterOnList::CenterChanged onCenter) {
  const Callback onStart = BindWeak([this] { Request(New<CameraBlurRequest>(true)); });
  const Callback onClose = BindWeak([this] {
    infoBox->SetActive(false);
    blocker->PlayReverse();
  });
  const Handle<UIPopList> carousel = Carousel();
  carousel->Apply(ids, focus, std::move(onCenter), onStart, onClose, popPos, {}, kPopScale);
  // So that what opens over this screen also covers its rows.
  for (auto row : carousel->GetAllItems<CosmeticRow>()) {
    // A panel listed twice would be shifted twice by SetSort and SetDepth.
    if (!panels.Contains(row->panel)) panels.Add(row->panel);
  }
}

void CosmeticSelector::AnswerPurchase(const CloudResult& result, EPopupMsg added, int id, Callback refresh) {
  // Before the test for a closed screen, or the wait box would stay up after an early close.
  SendToFather(EPopupMsg::WaitBoxOff);
  if (sceneClosed) return;
  if (!result.Succeeded()) {
    Toast(RefusalText(result));
    return refresh();
  }
  const Callback announce = Bind([this, added, id] {
    Send(EPopupMsg::NewUserInfoReceived);
    Send(added, {id});
  });
  const Value rewards = result.reply.GetOr("Rewards");
  // Without a reward list the news goes out at once; otherwise it is handed to the reward pop-up.
  if (!rewards.IsList()) return announce();
  StartRoutine(ClientUtil::ShowRewardPopup(father, rewards.AsList(), {}, {}, announce));
}

void CosmeticSelector::WearOnDeck(const std::string& function, const std::string& idKey, int id, Callback worn,
                                  Callback showWorn) {
  const auto onReply = Bind([this, id, worn, showWorn](const CloudResult& result) {
    SendToFather(EPopupMsg::WaitBoxOff);
    if (!result.Succeeded()) return;
    // Runs even if the screen has closed meanwhile, as the deck has changed all the same;
    // `showWorn` touches widgets and must wait for the test.
    worn();
    if (sceneClosed) return;
    showWorn();
    for (auto each : Carousel()->GetAllItems<CosmeticRow>()) {
      if (each->usingMark) each->usingMark->SetActive(each->data == id);
    }
    ReqClose();
  });
  // Switched on before the call, so that even an immediate reply switches it off afterwards.
  SendToFather(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction(function, {{idKey, id}, {"BattleSettingIndex", settingIndex}}, onReply);
}

void CosmeticSelector::OfferSet(const Ref<MasterUISkinSet>& set, const Ref<MasterIAPItemEx>& item, Callback buyAlone) {
  const auto offer = Bind([this, set, item, buyAlone](Handle<UISkinSetPopup> popup) {
    const Callback preview = BindWeak([this, set, popup] {
      popup->SetActive(false);
      Preview_(set->UISkinID, set->CardBackID, [popup] {
        // The pop-up may be gone by the time the preview ends.
        if (popup) popup->SetActive(true);
      });
    });
    popup->Init(user, set, item, buyAlone, preview, BindWeak(&CosmeticSelector::CancelPreview));
  });
  ClientUtil::LoadScene<UISkinSetPopup>("UISkinSetPopup", offer, this);
}

bool CosmeticSelector::IsBattleScene(const Ref<IPopup>& sender) const { return sender->GetName() == kBattleScene; }

// An ID of -1 leaves that part of the look alone: with skin 5 and card back -1 only the skin is
// sent.
void CosmeticSelector::Preview_(int skinID, int cardBackID, Callback onFinish) {
  previewSkinID = skinID;
  previewCardBackID = cardBackID;
  onFinishPreview = std::move(onFinish);
  previewPanel->SetActive(true);
  previewTitle->SetText(PreviewTitle(skinID, cardBackID));
  Carousel()->SetActive(false);
  SendToFather(EPopupMsg::UISkinPreviewState, {true});
  if (skinID != -1) SendToFather(EPopupMsg::UISkinPreview, {skinID});
  Request(New<CameraBlurRequest>(false));
  SendToFather(EPopupMsg::EmersiveOn);
  if (cardBackID != -1) SendToFather(EPopupMsg::CardBackPreview, {cardBackID});
  if (const auto table = Scenes::Find<SkinnedTable>()) table->GoToDeck(true);
}

void CosmeticSelector::CancelPreview() {
  previewPanel->SetActive(false);
  Carousel()->SetActive(true);
  RefreshRows();
  // Read now, not remembered from the start of the preview, so the look returns to what the deck
  // wears at this moment.
  const Ref<BattleSetting> deck = user->BattleSetting[settingIndex];
  SendToFather(EPopupMsg::UISkinPreviewState, {false});
  SendToFather(EPopupMsg::UISkinPreview, {deck->UISkinID});
  SendToFather(EPopupMsg::CardBackPreview, {deck->CardBackID});
  Request(New<CameraBlurRequest>(true));
  SendToFather(EPopupMsg::EmersiveOff);
  // ChangeCamera toggles, so it is called only from the world map, to end at the card table.
  if (showWorldmap) ChangeCamera();
  // Emptied before the call, so it runs once, and a preview started from within it keeps its own
  // callback.
  if (const Callback finished = std::exchange(onFinishPreview, {})) finished();
}

void CosmeticSelector::ChangeCamera() {
  showWorldmap = !showWorldmap;
  if (showWorldmap) SendToFather(EPopupMsg::SetWorldMapPosToFirst);
  Request(New<CameraRequest>(showWorldmap ? CamPos::Default : CamPos::CardTable, kCameraTurnSeconds, true));
}

// During a preview the first request only ends the preview, and a second one closes the screen.
// Requests made while the carousel is closing are ignored.
void CosmeticSelector::ReqClose() {
  if (previewPanel->IsActive()) {
    CancelPreview();
  } else if (!Carousel()->IsClosing()) {
    ScenePopupController::ReqClose();
  }
}

void CosmeticSelector::Close() {
  if (CloseAfterRowsReturn(*this, *Carousel())) AfterClosing();
}

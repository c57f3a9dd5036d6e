// The arena page's deck: its cards laid out and turned over, and the trade of cards after losses.
#include "battle/model/card_info.h"
#include "core/math_util.h"
#include "core/record_copy.h"
#include "core/services/sound_manager.h"
#include "data/player/arena_deck.h"
#include "data/player/pvp_records.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/online/pvp/arena/pvp_arena_deck_maker.h"
#include "features/online/pvp/arena/pvp_arena_page.h"
#include "platform/scene/tween.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/controls.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_viewer_simple.h"

namespace {

constexpr int kDiscardCount = 3;

bool HasDeck(const Ref<PvPArenaDeckInfo>& run) { return run && run->Deck.Count() == ArenaDeck::kDeckSize; }

float Random01() { return static_cast<float>(Util::RandomUnit()); }

// A card chosen for a trade rocks on its face, each at a pace of its own.
constexpr float kWobbleDegrees = 2.5f;
constexpr float kWobbleSeconds = 0.2f;

void AddWobble(const Handle<Node>& face) {
  const Handle<RotationTweener> wobble = face->Add<RotationTweener>();
  wobble->from = Vec3(0, 0, -kWobbleDegrees);
  wobble->to = Vec3(0, 0, kWobbleDegrees);
  wobble->duration = kWobbleSeconds;
  wobble->ease = Ease::InOutSine;
  wobble->repeat = TweenStyle::PingPong;
  wobble->SetEnabled(false);
}

void StillFace(const Handle<Node>& face) {
  face->SetLocalEuler(Vec3(0));
  face->SetLocalPosition(Vec3(0));
}

}  // namespace

// ---- The deck's view ----

void PvPArenaPage::CreateDeck(const Ref<UserInfo>& model) {
  const List<int> starting = [] {
    List<int> all;
    for (int slot = 0; slot < ArenaDeck::kDeckSize; ++slot) all.Add(slot);
    return all;
  }();
  for (int i = 0; i < model->allCards.Count(); ++i) {
    if (i >= cardInstances.Count()) {
      const Handle<CardViewerSimple> made = Instantiate(cardTemplate, deck);
      if (made->frontSide) AddWobble(made->frontSide);
      cardInstances.Add(made);
      cardButtonScales.Add(made->Get<Button>());
    }
    const Handle<CardViewerSimple> view = cardInstances[i];
    view->GetNode()->SetActive(false);
    view->Apply(model->allCards[i], starting);
    view->GetNode()->SetParent(deck, Keep::LocalPose);
    view->GetNode()->SetLocalPosition({0, 0.5f * i, 0});
    view->GetNode()->SetLocalScale(1);
    if (const Handle<Button>& press = cardButtonScales[i]) press->SetEnabled(false);
    if (view->frontSide) {
      for (const Handle<Tweener>& tween : view->frontSide->GetAll<Tweener>()) {
        tween->SetEnabled(false);
        tween->duration *= 0.9f + 0.2f * Random01();
        if (!cardTweeners.Contains(tween)) cardTweeners.Add(tween);
      }
      StillFace(view->frontSide);
    }
    view->ImmidateFlip(false);
  }
  for (int i = model->allCards.Count(); i < cardInstances.Count(); ++i) cardInstances[i]->GetNode()->SetActive(false);
}

void PvPArenaPage::ShowCardInfo(bool pressed, const Handle<CardViewerSimple>& view) {
  if (!father || !view) return;
  if (pressed) {
    father->Send(EPopupMsg::ShowCardInfoBox, {view->ci, view->GetNode()->WorldPosition()});
  } else {
    father->Send(EPopupMsg::HideCardInfoBox);
  }
}

void PvPArenaPage::OpenDeck() {
  const Ref<PvPArenaDeckInfo>& run = user->PvPArenaDeckInfo;
  if (!HasDeck(run) || !dummy) return;
  deckOpend = true;
  openDeckBg->SetActive(true);
  if (shuffleSound) SoundManager::Instance()->PlaySfx(shuffleSound);
  for (int i = 0; i < dummy->allCards.Count() && i < cardInstances.Count(); ++i) {
    const Handle<CardViewerSimple> view = cardInstances[i];
    const int slot = run->Deck.IndexOf(view->ci->MasterCardID);
    if (slot < 0 || slot >= deckOpenPoss.Count()) continue;
    view->GetNode()->SetParent(deckOpenPoss[slot], Keep::LocalPose);
    view->GetNode()->SetActive(true);
    view->GetNode()->SetLocalScale(0);
    DealIntoOpenDeck(view, Vec3::All(1));
    view->onPressed = BindWeak([this, view](bool down, Handle<Node>) { ShowCardInfo(down, view); });
    view->onDrag = BindWeak([this](Vec2 step, Handle<Node>) {
      if (step.x * step.x + step.y * step.y > 2 && father) father->Send(EPopupMsg::HideCardInfoBox);
    });
    view->onClick = BindWeak([this, slot] {
      if (InSelectMode()) OnSelectDiscardCard(slot);
    });
  }
  discardCardRoot->SetActive(!ArenaDeck::Finished(*run) && run->DiscardCount < run->Lose);
  discardCardBtn->SetInteractable(!ArenaDeck::Refilling(*run));
  discardCardSelectRoot->SetActive(false);
}

void PvPArenaPage::CloseDeck() {
  if (father) father->Send(EPopupMsg::HideCardInfoBox);
  if (shuffleSound) SoundManager::Instance()->PlaySfx(shuffleSound);
  for (int i = 0; i < cardInstances.Count(); ++i) {
    const Handle<CardViewerSimple> view = cardInstances[i];
    view->onPressed = nullptr;
    view->onDrag = nullptr;
    view->onClick = nullptr;
    if (!view->GetNode()->IsActive()) continue;
    view->GetNode()->SetParent(deck, Keep::WorldPose);
    Tween::CancelAll(view);
    const float seconds = 0.2f + 0.1f * Random01();
    const float delay = 0.1f + 0.1f * Random01();
    const Handle<Node> node = view->GetNode();
    Tween::Move(view, Vec3(0, 0.5f * i, -0.5f * i), seconds).Eased(Ease::InOutQuad).Delay(delay).OnComplete([node] {
      if (node) node->SetActive(false);
    });
    Tween::Scale(view, 0, seconds).Eased(Ease::InOutQuad).Delay(delay);
    view->StartFlip(false, 0, 0.1f);
  }
  openDeckBg->SetActive(false);
  deckOpend = false;
}

// ---- Discards ----

void PvPArenaPage::DiscardCardSelectMode() {
  discardCardRoot->SetActive(false);
  discardCardSelectRoot->SetActive(true);
  discardCardConfirmBtn->SetInteractable(false);
  for (const Handle<Node>& mark : selectMarks) mark->SetActive(false);
  discardCardSelectList.Clear();
  discardSelectedCount->SetText(Format("({0} / {1})", 0, kDiscardCount));
  for (const Handle<Button>& press : cardButtonScales) {
    if (press) press->SetEnabled(true);
  }
  for (const Handle<Tweener>& wobble : cardTweeners) {
    if (wobble) wobble->PlayForward();
  }
}

void PvPArenaPage::OnSelectDiscardCard(int slot) {
  if (!InSelectMode() || slot < 0 || slot >= selectMarks.Count()) return;
  if (discardCardSelectList.Contains(slot)) {
    discardCardSelectList.Remove(slot);
    selectMarks[slot]->SetActive(false);
  } else if (discardCardSelectList.Count() >= kDiscardCount) {
    Toast(ClientUtil::GetLocalStr("MAX_SELECT_RAID_CARD"));
  } else {
    discardCardSelectList.Add(slot);
    selectMarks[slot]->SetActive(true);
  }
  discardSelectedCount->SetText(Format("({0} / {1})", discardCardSelectList.Count(), kDiscardCount));
  discardCardConfirmBtn->SetInteractable(discardCardSelectList.Count() == kDiscardCount);
}

void PvPArenaPage::CancelDiscardCardSelectMode() {
  discardCardRoot->SetActive(true);
  discardCardSelectRoot->SetActive(false);
  for (const Handle<Node>& mark : selectMarks) mark->SetActive(false);
  discardCardSelectList.Clear();
  for (const Handle<Button>& press : cardButtonScales) {
    if (press) press->SetEnabled(false);
  }
  for (const Handle<Tweener>& wobble : cardTweeners) {
    if (!wobble) continue;
    wobble->SetEnabled(false);
    StillFace(wobble->GetNode());
  }
}

void PvPArenaPage::DiscardCardConfirm() {
  if (discardCardSelectList.Count() < kDiscardCount) return;
  const List<int> slots = discardCardSelectList;
  if (father) father->Send(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("PvPArenaDiscardCards", {{"DiscardCards", slots}},
                          BindWeak([this](const CloudResult& result) {
                            if (father) father->Send(EPopupMsg::WaitBoxOff);
                            if (!result.Succeeded()) return Toast(RefusalText(result));
                            CancelDiscardCardSelectMode();
                            CloseDeck();
                            if (const Value data = result.reply.GetOr("Data"); data.IsMap()) {
                              user->PvPArenaDeckInfo = Util::RecordFrom<PvPArenaDeckInfo>(data);
                            }
                            Apply(user->PvPArenaDeckInfo);
                            MakeDeck();
                          }));
}

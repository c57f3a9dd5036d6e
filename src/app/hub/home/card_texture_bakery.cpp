/*
 * Keeps one texture filled with the faces of the deck's cards and the card back. CaptureCard finds
 * the card's slot, compares a hash of its looks with the last one and, if they differ, updates
 * that slot's view and sets needCapture. The drawing is left to OnFrame, so many changes at once
 * cost a single bake. Init must come first, as it makes the views and the hash list, and
 * SetStartingCardList decides which cards have a slot at all.
 */
#include "app/hub/home/card_texture_bakery.h"

#include "app/hub/home/card_on_table.h"
#include "battle/model/card_info.h"
#include "core/radio_station.h"
#include "data/player/user_info.h"
#include "platform/render/camera.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_back.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/cards/menu_card_viewer.h"

namespace {

using Bakery = CardTextureBakery;

// The myth card's slot is the last one, after those of the deck.
constexpr int kSlots = CardOnTable::kMythSlot + 1;
constexpr Vec2 kCellSize{Bakery::CAPTURE_SIZE_X, Bakery::CAPTURE_SIZE_Y};

// Cell 10 lies in column 2 of row 1, so its corner is at (510, 340) and its centre at (637.5,
// 510).
Vec2 CellCorner(int cell) { return Vec2(cell % Bakery::COUNT_HORZ, cell / Bakery::COUNT_HORZ) * kCellSize; }
Vec3 CellCenter(int cell) { return Vec3::From(CellCorner(cell) + kCellSize / 2); }

// All that decides how the card looks in that slot.
std::string GetHash(const Ref<CardInfo>& card, int slot) {
  // Three yes-or-no values packed into one number: the first and the last set without the middle
  // one give 5.
  const int flags = card->IsTr + 2 * MenuCardViewer::IsRed(card) + 4 * card->ShowTRSkin;
  return Format("{0:D2}{1:D2}{2:D2}{3:D3}", slot, static_cast<int>(card->atb), static_cast<int>(card->job), flags) +
         Format("{0:D4}{1:D2}{2:D2}{3:D3}", card->TrSkillCandidates.Count(), card->tier(), card->grade(),
                card->level()) +
         Format("{0:D5}{1:D5}{2:D5}{3:D4}", card->MasterCardID, card->SkinID, card->Plus, card->BTAddLevel) +
         Format("{0}/{1}/{2}", card->attack(), card->recover(), card->GetStat(StatType::Hth));
}

}  // namespace

Vec2 CardTextureBakery::GetScale() { return {SCALE_X, SCALE_Y}; }
// Skips cell 0 and half the padding, then scales to the texture: slot 0 starts at pixel (256, 1),
// which is 0.125 across.
Vec2 CardTextureBakery::GetOffset(int slot) {
  return (CellCorner(slot + 1) + Vec2{PADDING, PADDING} / 2) / CARD_TEXTURE_SIZE;
}

void CardTextureBakery::Init() {
  cardBackForCapture->GetNode()->SetLocalPosition(CellCenter(0));
  cardTemplateForCapture->SetActive(false);
  for (int slot = 0; slot < kSlots; ++slot) {
    cardsForCapture.Add(Instantiate(cardTemplateForCapture, faces));
    cardsForCapture.Last()->GetNode()->SetLocalPosition(CellCenter(slot + 1));
  }
  capturedCardHash = List<std::string>::Filled(kSlots);

  cardTexture = Texture::Blank(CARD_TEXTURE_SIZE, CARD_TEXTURE_SIZE, "All In One");
  // The camera draws nothing by itself; OnFrame calls Render when a bake is due.
  camForCapture->SetEnabled(false);
  camForCapture->target = cardTexture;

  RadioStation::OnCardStatUpdated.Subscribe(this, &CardTextureBakery::UpdateCapture);
  RadioStation::OnColorBlindModeChanged.Subscribe(this, &CardTextureBakery::OnLocalize);
  RadioStation::OnCardBackCaptureChanged.Subscribe(this, &CardTextureBakery::UpdateCardBackCapture);
}

void CardTextureBakery::OnDestroy() {
  RadioStation::OnCardStatUpdated.Unsubscribe(this, &CardTextureBakery::UpdateCapture);
  RadioStation::OnColorBlindModeChanged.Unsubscribe(this, &CardTextureBakery::OnLocalize);
  RadioStation::OnCardBackCaptureChanged.Unsubscribe(this, &CardTextureBakery::UpdateCardBackCapture);
}

void CardTextureBakery::SetStartingCardList(const List<int>& cardList, int mythCardID) {
  startingCardList = cardList;
  mythCard = mythCardID;
}

void CardTextureBakery::CaptureCard(const Ref<CardInfo>& card) {
  if (!card) return;  // a free place
  int slot = startingCardList.IndexOf(card->ID);
  // The myth card is not looked up by its place in the list but has a fixed slot.
  if (slot < 0 && mythCard > 0 && card->ID == mythCard) slot = CardOnTable::kMythSlot;
  if (slot < 0) return;
  // The table's card shows what the card menu and the battle count: its own figures and what its team mates of the
  // same job and element add.
  if (user) card->CalcTeamBonus(user);
  const std::string hash = GetHash(card, slot);
  // Stores the new hash and compares the old one in a single step.
  if (std::exchange(capturedCardHash[slot], hash) == hash) return;
  cardsForCapture[slot]->SetActive(true);
  cardsForCapture[slot]->Apply(card, startingCardList);
  needCapture = true;
}

void CardTextureBakery::UpdateCapture(const Ref<CardInfo>& card) {
  if (startingCardList.Contains(card->ID)) CaptureCard(card);
}

void CardTextureBakery::UpdateAll(const List<int>& cardList, int mythCardID, const Ref<UserInfo>& player) {
  for (int id : cardList) CaptureCard(player->GetCardInfo(id));
  if (mythCardID > 0) CaptureCard(player->GetCardInfo(mythCardID));
}

void CardTextureBakery::RecountAll() {
  if (user) UpdateAll(startingCardList, mythCard, user);
}

void CardTextureBakery::OnLocalize() {
  if (!user) return;
  // The figures have not changed, though the faces may look different, so the hashes are dropped
  // to have each card drawn again.
  capturedCardHash = List<std::string>::Filled(kSlots);
  UpdateAll(startingCardList, mythCard, user);
}

void CardTextureBakery::ChangeCardBack(int cardBackID) { cardBackForCapture->OnCardBackChange(cardBackID); }

// A bake takes two frames: in the first the views are laid out.
void CardTextureBakery::OnFrame() {
  if (!needCapture) return;
  // needCapture stays set here, which brings the next frame on to the drawing.
  if (!faces->IsActive()) return faces->SetActive(true);
  camForCapture->Render();
  faces->SetActive(false);
  needCapture = false;
  // Stays true from the first bake on; Shoot and AutoShoot wait for it.
  captured = true;
}

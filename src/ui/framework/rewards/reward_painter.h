/*
 * Declares a painter bound to one box and one reward, whose drawing methods take what they need
 * from the stored value and extra. Paint is the one public call after construction. RoundedSize
 * and WithID stand outside the class for other code to use.
 */
#pragma once

#include "ui/framework/rewards/item_box.h"

// Draws each kind of reward into an ItemBox that has been cleared.
class RewardPainter {
 public:
  RewardPainter(ItemBox& box, int value, int extra) : box_(box), value_(value), extra_(extra) {}

  void Paint();

 private:
  void Icon(std::string_view sprite) { box_.gemImg->SetSprite(sprite); }
  void ShowCount() { box_.gemNum->SetText(ToText(value_)); }
  void ShowName(std::string name);
  void TintLabel(int tier);
  void PictureInsteadOfIcon();
  Vec2 LoadPortrait(const std::string& image);  // gives its own size
  void PlacePortrait(Vec2 size, bool isMonster);
  void ReserveCardBack(Ref<MasterCardBack> back);

  void Card();
  void CardPiece();
  void EventCardPiece();
  void HeroPiece();
  void CardSkin();
  void CardBack();
  void RandomCard();
  void SelectMythCard();
  void GachaTicket();
  void SelectionGacha();
  void RuneGacha();
  void Rune();
  void RandomRune() { Icon("Rune"); }
  void RandomRuneByRange();
  void Equipment();
  void UISkin() { Skin(value_); }
  void UISkinSet();
  void Skin(int skinID);
  void UserTitle();
  void RandomBox();
  void RewardSelectBox();
  void RewardInfoBox();
  void PvPArenaBox();
  void VariantTicket();
  void TrPiece();
  void EventToken();
  void Membership();
  void CustomEvent();
  void ElementCardEvent();
  void None() { box_.SetActive(false); }
  void Plain();

  // Held by reference, so the box must outlive the painter.
  ItemBox& box_;
  int value_;
  int extra_;
};

// A side of 2.5 becomes 2, and one of 3.5 becomes 4.
Vec2 RoundedSize(Vec2 size);  // halves to even

// Empty when no row has it.
template <class Row>
Ref<Row> WithID(const List<Ref<Row>>& table, int id) {
  // Matches the row's own ID field, not its position in the list.
  return table.Find([id](const Ref<Row>& row) { return row->ID == id; });
}

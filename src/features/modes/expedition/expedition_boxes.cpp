/*
 * Helpers for reward boxes: whether the player's store of a type is full, which tooltip a type
 * has, and a pool of boxes that grows on demand.
 */
#include "features/modes/expedition/expedition_menu.h"

#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/rewards/item_box.h"

namespace ExpeditionBoxes {

bool AtLimit(const UserInfo& player, const std::string& type) {
  const Ref<ConstValue> values = MasterTable::Const();
  if (type == "SoulStone") return player.SoulStone >= values->MaxSoulStone;
  if (type == "DarkPiece") return player.DarkPiece >= values->MaxDarkPiece;
  // Runes are limited by the player's own inventory size, not by a shared constant.
  if (type == "Rune" || type == "RandomRune") return player.allRunes.Count() >= player.RuneInvenSize;
  return false;
}

std::string TooltipOf(const std::string& type) {
  if (type == "CardPiece") return "TOOLTIP_MONSTER_CARD_PIECE";
  if (type.starts_with("EquipEnchantScroll")) return "TOOLTIP_EQUIPENCHANTSCROLL";
  return "";
}

// Fills the list up to the index: with one box held, index 3 adds three.
Handle<ItemBox> BoxAt(List<Handle<ItemBox>>& boxes, int index, const Handle<ItemBox>& original,
                      const Handle<LayoutContainer>& grid) {
  while (boxes.Count() <= index) boxes.Add(Instantiate(original, grid));
  return boxes[index];
}

}  // namespace ExpeditionBoxes

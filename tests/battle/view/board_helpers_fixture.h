/*
 * Describes where each card is as a short text such as "field 0", "deck 3" or "myth", once from
 * the battle state and once from the view, so that the two can be compared by card id. The fixture
 * rebuilds the view from the state and lets it settle before a test begins, and can write the
 * whole board as one text to compare before and after.
 */
#pragma once

#include <map>

#include "battle/engine/in_game_popup_box.h"
#include "battle/model/battle_user.h"
#include "battle/model/card_combination_info.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/model/dungeon_info.h"
#include "battle/model/user_buff.h"
#include "battle/rules/components/extra_component.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/view/game_view_fixture.h"
#include "battle/view/widgets/card_control_center.h"
#include "battle/view/widgets/extra_component_icon.h"
#include "battle/view/widgets/in_game_popup_view.h"
#include "battle/view/widgets/monster_viewer.h"
#include "data/master/general_reward.h"
#include "data/master/master_records.h"
#include "data/master/master_table.h"
#include "data/master/master_ui_skin.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/widget.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/counters/num_effect.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/widgets/results/reward_bar.h"
#include "ui/widgets/runes/rune_board.h"

// Where a card stands, as a player would tell it: a pile and a place in it, a slot, or nowhere.
inline std::string SpotOf(const GameView& view, const Handle<CardViewer>& card) {
  const Handle<Node> node = card->GetNode();
  // Asked first, so an inactive card is hidden even while a place still holds it.
  if (!node->IsActive()) return "hidden";
  // Field and hand go by the card that a place holds, not by the node's parent, and are asked
  // before the piles.
  for (int i = 0; i < view.fieldPlaces.Count(); ++i) {
    if (view.fieldPlaces[i]->realCard == card) return Format("field {0}", i);
  }
  for (int i = 0; i < view.handPlaces.Count(); ++i) {
    if (view.handPlaces[i]->realCard == card) return Format("hand {0}", i);
  }
  if (view.ccc->myth && view.ccc->myth->cardddd == node) return "myth";
  const Handle<Node> parent = node->Parent();
  const bool faceUp = card->showFrontSide;
  // The height within the pile is the place: a face-down card at y 3 is "deck 3". SpotsInState
  // never writes " up", so a face-up card in a pile shows as a difference.
  if (parent == view.deckPos) return Format("deck {0}{1}", ToInt32(node->LocalPosition().y), faceUp ? " up" : "");
  // Places in this pile are told by depth: four above USED_BASE_DEPTH is "used 4".
  if (parent == view.usedPos)
    return Format("used {0}{1}", card->panelDepth() - GameView::USED_BASE_DEPTH, faceUp ? " up" : "");
  if (parent == view.previewGrid->GetNode()) return "deck top";
  return "elsewhere";
}

// Where the battle state puts each card.
inline std::map<int, std::string> SpotsInState(const BattleSnapShot& state) {
  std::map<int, std::string> spots;
  for (int i = 0; i < state.deck.Count(); ++i) spots[state.deck[i]] = Format("deck {0}", i);
  for (int i = 0; i < state.used.Count(); ++i) spots[state.used[i]] = Format("used {0}", i);
  for (int i = 0; i < state.field.Count(); ++i) {
    // An empty slot is skipped but still counts: with 7, empty and 9 on the field, card 9 is at
    // "field 2".
    if (state.field[i] != EMPTY_ID) spots[state.field[i]] = Format("field {0}", i);
  }
  for (int i = 0; i < state.hand.Count(); ++i) {
    if (state.hand[i] != EMPTY_ID) spots[state.hand[i]] = Format("hand {0}", i);
  }
  // Written after the piles and slots, so for a card listed twice "deck top" replaces the earlier
  // entry, and "myth" replaces even that.
  for (const int id : state.deckFlipped) spots[id] = "deck top";
  if (state.myth != EMPTY_ID) spots[state.myth] = "myth";
  return spots;
}

inline std::map<int, std::string> SpotsOnScreen(const GameView& view) {
  std::map<int, std::string> spots;
  for (const auto& [id, card] : view.cardMap) {
    const std::string spot = SpotOf(view, card);
    // Cards without a spot are left out, just as the state's map holds only cards that it puts
    // somewhere.
    if (spot != "elsewhere" && spot != "hidden") spots[id] = spot;
  }
  return spots;
}

inline Ref<CardCombinationInfo> Combination(CardCombinationType type, const std::string& title, double add, int skill) {
  const Ref<CardCombinationInfo> combination = New<CardCombinationInfo>(type, 2.0);
  combination->SetName(title);
  combination->ValueToAdd = add;
  combination->SkillID = skill;
  return combination;
}

// The board as a resumed battle shows it, rebuilt from the state, so that every view stands where it belongs.
class BoardHelpersTest : public GameViewTest {
 protected:
  BoardHelpersTest() {
    // Settling comes after the rebuild, so that tests read places at rest.
    view->ForceUpdateBattleScene();
    Settle();
  }

  // The views that a rebuild leaves, as their places and piles, with the monsters' slots and the texts.
  std::string Board() {
    std::string board;
    // The map is sorted by id, so the order of these lines does not depend on how the cards were
    // added.
    for (const auto& [id, spot] : SpotsOnScreen(*view)) board += Format("card {0}: {1}\n", id, spot);
    for (const auto& [id, monster] : view->monsterMap) {
      // Whole numbers keep small fractions of a position out of the text.
      board += Format("monster {0} at {1}\n", id, ToInt32(monster->GetNode()->LocalPosition().x));
    }
    board += view->currentTurnText->GetText() + "\n" + view->combinationText->GetText();
    return board;
  }
};

/*
 * Keeps the picks of borrowed heroes in a list that the caller owns: Toggle changes it, while the
 * other functions read it. Letting go empties a place without removing it, so the other picks keep
 * their positions.
 */
#include "features/online/friends/borrowed_picks.h"

#include "battle/model/card_info.h"
#include "data/master/master_card.h"
#include "data/player/user_base.h"
#include "features/online/friends/friend_selector.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_viewer_simple.h"

namespace BorrowedPicks {

int HeroOf(const Handle<FriendViewer>& row) {
  return row && row->cardViewer && row->cardViewer->ci ? row->cardViewer->ci->MasterCardID : -1;
}

bool Blocks(const List<Handle<FriendViewer>>& picks, int hero) {
  // A picked card 12 whose HeroPieceShareCardID is 7 blocks both 12 and 7.
  return picks.Any([&](const Handle<FriendViewer>& picked) {
    if (!picked || !picked->cardViewer || !picked->cardViewer->ci) return false;
    const Ref<CardInfo>& card = picked->cardViewer->ci;
    const Ref<MasterCard> master = card->GetMasterCard();
    return card->MasterCardID == hero || (master && master->HeroPieceShareCardID == hero);
  });
}

Tap Toggle(List<Handle<FriendViewer>>& picks, const Handle<FriendViewer>& row, int most) {
  // Tested before the limit, so a full list can still let a pick go.
  if (const int place = picks.IndexOf(row); place >= 0) {
    picks[place] = {};
    if (row->Cursor) row->Cursor->SetActive(false);
    return Tap::LetGo;
  }
  // With A, B and C picked and B let go, the next row takes B's place; the list grows just when no
  // place is empty.
  const int free = picks.IndexOf(Handle<FriendViewer>());
  if (free < 0 && picks.Count() >= most) return Tap::Full;
  const int hero = row->fi && row->fi->RepresentCard ? row->fi->RepresentCard->MasterCardID : -1;
  if (picks.Any([&](const Handle<FriendViewer>& picked) { return picked && HeroOf(picked) == hero; })) {
    return Tap::Repeated;
  }
  if (free >= 0) {
    picks[free] = row;
  } else {
    picks.Add(row);
  }
  if (row->Cursor) row->Cursor->SetActive(true);
  return Tap::Taken;
}

List<Ref<CardInfo>> Cards(const List<Handle<FriendViewer>>& picks) {
  List<Ref<CardInfo>> cards;
  // Empty places are skipped, so a card's index in the result can differ from its place in the
  // picks.
  for (const Handle<FriendViewer>& row : picks) {
    if (row && row->cardViewer) cards.Add(row->cardViewer->ci);
  }
  return cards;
}

}  // namespace BorrowedPicks

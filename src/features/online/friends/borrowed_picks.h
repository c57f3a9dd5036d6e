#pragma once

#include "platform/scene/handle.h"

class FriendViewer;
struct CardInfo;

// The heroes that one battle borrows from other players' rows, held by place: an empty handle where a pick was let go.
// The invasion's boss and the raids borrow alike.
namespace BorrowedPicks {

// The hero of a row's card, -1 without one.
int HeroOf(const Handle<FriendViewer>& row);
// Whether `hero` may not join the picks: the same hero, or one that shares its hero pieces, is picked already.
bool Blocks(const List<Handle<FriendViewer>>& picks, int hero);

enum class Tap { LetGo, Taken, Full, Repeated };
// A row tapped: let go when it is picked, else into the first free place, up to `most` picks and never a hero that
// is picked already. The row's cursor follows.
Tap Toggle(List<Handle<FriendViewer>>& picks, const Handle<FriendViewer>& row, int most);
// The picked heroes' cards, in place order, for the deck's extra cards.
List<Ref<CardInfo>> Cards(const List<Handle<FriendViewer>>& picks);

}  // namespace BorrowedPicks

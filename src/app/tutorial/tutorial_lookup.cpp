/*
 * Turns the names written in a lesson into live scene nodes or home table cards. A `FindObject`
 * call tries its sources in a fixed order: lifted nodes, things of the running battle, the two
 * first-equippable rows, then a search through the scenes. A battle name ends the search even when
 * its thing is absent, so nothing of the same name elsewhere is picked up instead. `FindCard`
 * works apart from this, matching attribute and job names within a pattern against the cards on
 * the table. Both report a miss as an empty list.
 */
#include "app/tutorial/tutorial_system.h"

#include "app/hub/home/card_on_table.h"
#include "app/hub/home/main_card_table.h"
#include "data/master/master_equipment.h"
#include "data/player/battle_setting.h"
#include "data/player/user_info.h"
#include "features/equipment/equipment_screens.h"
#include "features/runes/rune_menu.h"
#include "features/runes/rune_rows.h"

#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/card_place.h"
#include "battle/view/widgets/card_viewer.h"
#include "battle/view/widgets/leader_card_viewer.h"
#include "battle/view/widgets/monster_viewer.h"
#include "platform/physics/physics.h"
#include "platform/render/renderers.h"
#include "platform/scene/scene.h"
#include "platform/widgets/panel.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/menu_card_viewer.h"

namespace {

// 1 is the first, -1 the last; 0 and anything past the ends is nothing.
template <class T>
List<T> Nth(const List<T>& items, int n) {
  // With four items, 1 gives index 0, -1 gives 3 and -4 gives 0, while -5 gives -1 and is refused
  // below.
  const int index = n > 0 ? n - 1 : items.Count() + n;
  if (n == 0 || index < 0 || index >= items.Count()) return {};
  return {items[index]};
}

List<Handle<Node>> ActiveMonsters(const GameView& view) {
  List<Handle<Node>> monsters;
  if (!view.monsterPos) return monsters;
  for (const Handle<MonsterViewer>& monster : view.monsterPos->GetAllInChildren<MonsterViewer>()) {
    monsters.Add(monster->GetNode());
  }
  return monsters;
}

// A node of that name whose parents hold the earlier names of the path in that order, the first of them perhaps the
// scene's own name: "CardBTMenu/breakthrough" is the screen's button wherever it stands in the screen.
// A lifted node is looked for where it stood: from the parent it was taken from.
bool HasPath(const Node& node, const List<std::string>& names, Handle<Node> above) {
  // The last name must be the node's own. The others are matched upwards and may have strangers
  // between them: for "A/B/C", a node C under X under B under A matches B, then A, and leaves
  // nothing missing.
  if (names.Empty() || node.Name() != names.Last()) return false;
  int missing = names.Count() - 1;
  // Follows the climb, so that for a lifted node the scene compared at the end is that of its
  // former parents and not the one it is in now.
  Ref<Scene> scene = node.GetScene();
  for (; above && missing > 0; above = above->Parent()) {
    if (above->Name() == names[missing - 1]) --missing;
    scene = above->GetScene();
  }
  // One name may be left over only if it is the first, and then it has to be the scene's name.
  return missing == 0 || (missing == 1 && scene && scene->Name() == names[0]);
}
bool HasPath(const Node& node, const List<std::string>& names) { return HasPath(node, names, node.Parent()); }

// Depth first, a parent before its children, so the first match in child order wins. An inactive
// node hides its whole subtree from the search.
Handle<Node> FindByPath(const Node& node, const List<std::string>& names) {
  if (!node.IsActive()) return {};
  if (HasPath(node, names)) return node.GetNode();
  for (const Ref<Node>& child : node.ChildView()) {
    if (Handle<Node> found = FindByPath(*child, names)) return found;
  }
  return {};
}

// The exact lookup goes first; the looser walk over the active roots is a fallback for names with
// a slash, so a bare name never reaches it.
Handle<Node> FindScenePath(const std::string& path) {
  if (const Handle<Node> found = Scenes::FindNode(path)) return found;
  if (!Text::Contains(path, "/")) return {};
  const List<std::string> names = Text::Split(path, '/');
  for (const Handle<Node>& root : Scenes::Roots(Search::ActiveOnly)) {
    if (const Handle<Node> found = FindByPath(*root, names)) return found;
  }
  return {};
}

// The names a card pattern may hold, in the order of their values.
constexpr std::array<std::pair<const char*, CardAttribute>, 5> kAttributes{{{"Fire", CardAttribute::Fire},
                                                                            {"Water", CardAttribute::Water},
                                                                            {"Earth", CardAttribute::Earth},
                                                                            {"Wild", CardAttribute::Wild},
                                                                            {"None", CardAttribute::None}}};
// Order matters where a pattern holds two of these names: "WildKnight" gives Knight, because
// Knight is tested before Wild, and Wild is then left to the attribute.
constexpr std::array<std::pair<const char*, Job>, 15> kJobs{{{"Knight", Job::Knight},
                                                             {"Warrior", Job::Warrior},
                                                             {"Thief", Job::Thief},
                                                             {"Shaman", Job::Shaman},
                                                             {"Sorcerer", Job::Sorcerer},
                                                             {"Summoner", Job::Summoner},
                                                             {"Monk", Job::Monk},
                                                             {"Paladin", Job::Paladin},
                                                             {"Priest", Job::Priest},
                                                             {"Sword", Job::Sword},
                                                             {"Magic", Job::Magic},
                                                             {"Faith", Job::Faith},
                                                             {"Wolf", Job::Wolf},
                                                             {"Wild", Job::Wild},
                                                             {"None", Job::None}}};

// The first name in table order wins, wherever it stands in the pattern.
template <class T, size_t N>
std::optional<T> FirstNamedIn(const std::string& pattern, const std::array<std::pair<const char*, T>, N>& names) {
  for (const auto& [name, value] : names) {
    if (Text::Contains(pattern, name)) return value;
  }
  return std::nullopt;
}

bool IsEmptySlot(const std::string& slot) { return slot.empty() || Text::EqualsIgnoreCase(slot, "none"); }

// The open rune screen's first row whose rune is not one that only feeds others.
List<Handle<Node>> FirstEquippableRune() {
  const Handle<RuneMenu> menu = Scenes::Find<RuneMenu>();
  if (!menu || !menu->invenList) return {};
  for (const Handle<UIListItemDragRune>& row : menu->invenList->GetAllItems<UIListItemDragRune>()) {
    if (row->GetData() && !row->IsExpRune()) return {row->GetNode()};
  }
  return {};
}

// The open equipment screen's first row whose piece fits an empty slot of the deck in hand and is not worn in it. A
// piece of the type with two slots fits while either is empty.
List<Handle<Node>> FirstEquippableEquipment(const UserInfo& user) {
  // Slots are indexed by equipment type, and this type also owns the slot after its own, 5 and 6.
  constexpr int kTypeWithTwoSlots = 5;
  const Handle<EquipMenu> menu = Scenes::Find<EquipMenu>();
  if (!menu || !menu->inven || !user.BattleSetting.HasIndex(menu->battleSettingIndex)) return {};
  const List<std::string>& slots = user.BattleSetting[menu->battleSettingIndex]->EquippedItems;
  const auto isFree = [&](int slot) { return IsEmptySlot(slots.GetOr(slot)); };
  for (const Handle<UIListEquipItem_Inven>& row : menu->inven->created) {
    const Ref<EquipmentInfo> piece = row ? row->GetData() : nullptr;
    const Ref<MasterEquipment> master = piece ? piece->GetMasterEquip() : nullptr;
    if (!master) continue;
    const int type = master->EquipType;
    // A piece of type 5 fits with slot 5 taken and slot 6 "none". One whose id is already in any
    // slot of this deck is passed over, even if another slot is free.
    if ((isFree(type) || (type == kTypeWithTwoSlots && isFree(type + 1))) && !slots.Contains(piece->objectId)) {
      return {row->GetNode()};
    }
  }
  return {};
}

// The things of a battle that a lesson names: its monsters, the figures over them, the cards of the field and their
// values; none of them while there is no battle. Nothing for a name that is not one of them.
std::optional<List<Handle<Node>>> FindInBattle(const Handle<GameView>& view, const std::string& name, int n) {
  // The digit counts from 0 and `Nth` from 1, so "Monster0" is the first monster and "Monster2"
  // the third. "Monster6" is no battle name and falls through.
  if (name.size() == 8 && name.starts_with("Monster") && name[7] >= '0' && name[7] <= '5') {
    // An empty list, not `nullopt`: the name is known, so the caller must not go on to search the
    // scenes for it.
    if (!view) return List<Handle<Node>>();
    return Nth(ActiveMonsters(*view), name[7] - '0' + 1);
  }
  if (name == "SecondMonster" || name == "ThirdMonster") {
    if (!view) return List<Handle<Node>>();
    const List<Handle<Node>> monsters = ActiveMonsters(*view);
    const int wanted = name == "SecondMonster" ? 2 : 3;
    // Falls back to the last monster when there are fewer: "ThirdMonster" with two monsters gives
    // the second. With none, 0 is passed and `Nth` returns nothing.
    return Nth(monsters, std::min(wanted, monsters.Count()));
  }
  if (name == "AllMonsters") return view ? ActiveMonsters(*view) : List<Handle<Node>>();
  if (name == "NumEffect(MonsterDamage)") {
    if (!view || !view->overlayLayer) return List<Handle<Node>>();
    // Several figures can share this name, so `n` picks one: "|1" the first, "|-1" the last.
    // Without a suffix `n` is 0 and nothing is found.
    return Nth(view->overlayLayer->Children().Where([&](const Handle<Node>& child) { return child->Name() == name; }),
               n);
  }
  // Length 17 leaves exactly one character between the two words, the place's index from 0:
  // "FieldCard2JobIcon" is the third place.
  if (name.starts_with("FieldCard") && name.ends_with("JobIcon") && name.size() == 17) {
    if (!view) return List<Handle<Node>>();
    const int slot = name[9] - '0';
    if (slot < 0 || slot >= view->fieldPlaces.Count() || !view->fieldPlaces[slot]->realCard)
      return List<Handle<Node>>();
    const Handle<Sprite> icon = view->fieldPlaces[slot]->realCard->jobIcon;
    return icon ? List<Handle<Node>>{icon->GetNode()} : List<Handle<Node>>();
  }
  if (name == "LeaderCardInfo") {
    if (!view || !view->leaderCardViewInBattle) return List<Handle<Node>>();
    return List<Handle<Node>>{view->leaderCardViewInBattle->GetNode()};
  }
  if (name == "AttackReadyCard_Attack") {
    if (!view || !view->attackPos) return List<Handle<Node>>();
    const List<Handle<CardViewer>> card = Nth(view->attackPos->GetAllInChildren<CardViewer>(), n);
    if (card.Empty() || !card[0]->attack) return List<Handle<Node>>();
    return List<Handle<Node>>{card[0]->attack->GetNode()};
  }
  if (name == "AttackValue" || name == "RecoverValue") {
    if (!view) return List<Handle<Node>>();
    // The values that the cards of the field show, left to right.
    List<Handle<Node>> values;
    for (const Handle<FieldCardPlace>& place : view->fieldPlaces) {
      const Handle<CardViewer> card = place ? place->realCard : Handle<CardViewer>();
      const Handle<Count> value = !card ? Handle<Count>() : name == "AttackValue" ? card->attack : card->recover;
      // Places without a card or with a hidden value are skipped, so a position in this list is
      // not a place's index.
      if (value && value->GetNode()->IsActiveInScene()) values.Add(value->GetNode());
    }
    return values;
  }
  // Tells `FindObject` that the name is not a battle's, so that it tries its other sources.
  return std::nullopt;
}

}  // namespace

// A pattern with both an attribute and a job, such as "FireKnight", gives at most one card, the
// first that has both. With just one of them, such as "Fire", it gives every card that matches.
List<Handle<CardOnTable>> TutorialSystem::FindCard(const std::string& pattern) {
  const Handle<MainCardTable> table = MainCardTable::Instance;
  if (!table) return {};
  const std::optional<CardAttribute> atb = FirstNamedIn(pattern, kAttributes);
  const std::optional<Job> job = FirstNamedIn(pattern, kJobs);
  const List<Handle<CardOnTable>> cards = table->GetAllCards();
  if (atb && job) {
    const Handle<CardOnTable> both =
        cards.Find([&](const Handle<CardOnTable>& card) { return card->atb == *atb && card->job == *job; });
    return both ? List<Handle<CardOnTable>>{both} : List<Handle<CardOnTable>>();
  }
  if (atb) return cards.Where([&](const Handle<CardOnTable>& card) { return card->atb == *atb; });
  if (job) return cards.Where([&](const Handle<CardOnTable>& card) { return card->job == *job; });
  return {};
}

// Results follow the order of the patterns, and a card matched by two patterns is listed twice.
List<Handle<CardOnTable>> TutorialSystem::FindCard(const List<std::string>& patterns) {
  List<Handle<CardOnTable>> found;
  for (const std::string& pattern : patterns) found.AddRange(FindCard(Text::Trim(pattern)));
  return found;
}

List<Handle<Node>> TutorialSystem::FindObject(const std::string& path) const {
  if (Text::Contains(path, "/")) {
    const List<std::string> names = Text::Split(path, '/');
    // Lifted nodes come first and are tested against the parent they were taken from, since their
    // present parents would not match the written path.
    for (const auto& [target, from] : LiftedObjects()) {
      if (HasPath(*target, names, from)) return {target};
    }
  }
  const List<std::string> parts = Text::Split(path, '|');
  const std::string& name = parts[0];
  // A missing or unreadable number becomes 0, which `Nth` answers with nothing. Names that take no
  // number ignore it.
  const int n = parts.Count() > 1 ? Text::TryParseInt(parts[1]).value_or(0) : 0;
  if (std::optional<List<Handle<Node>>> inBattle = FindInBattle(Battle(), name, n)) return *std::move(inBattle);
  if (name == "FirstEquippableRune") return FirstEquippableRune();
  if (name == "FirstEquippableEquipment") return user ? FirstEquippableEquipment(*user) : List<Handle<Node>>();
  // The whole path is passed on, not `name`: a "|n" suffix is cut off only for the names handled
  // above.
  const Handle<Node> found = FindScenePath(path);
  return found ? List<Handle<Node>>{found} : List<Handle<Node>>();
}

// A path that finds nothing adds nothing, so the result does not line up with `paths` by index.
List<Handle<Node>> TutorialSystem::FindObject(const List<std::string>& paths) const {
  List<Handle<Node>> found;
  for (const std::string& path : paths) found.AddRange(FindObject(path));
  return found;
}

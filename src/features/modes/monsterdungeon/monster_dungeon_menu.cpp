/*
 * Shows the monster dungeons as a timed list, the map of one lair with its battles, and the token
 * that stands for the mode on the world map. A row of the list loads the lair's map, and a token
 * there loads the battle's entry screen. Both menus follow their child screens through OnMessage:
 * they hide while one covers them, come back when it closes, and pass on to the next battle or a
 * retry. The countdowns are routines that tick once a second and are started again when their
 * owner reappears.
 */
#include "features/modes/monsterdungeon/monster_dungeon_menu.h"

#include "battle/model/card_info.h"
#include "core/colors.h"
#include "core/math_util.h"
#include "core/server_clock.h"
#include "core/services/node_util.h"
#include "core/services/textures.h"
#include "core/time_text.h"
#include "data/master/enchant_event.h"
#include "data/master/master_card.h"
#include "data/master/master_monster.h"
#include "data/master/master_monster_dungeon.h"
#include "data/master/master_quest.h"
#include "data/master/master_red_dragon.h"
#include "data/master/master_table.h"
#include "data/master/monster_dungeon_rules.h"
#include "data/master/open_condition.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/myth/myth_card_menu.h"
#include "features/modes/mode_battle.h"
#include "features/modes/monsterdungeon/monster_dungeon_ready.h"
#include "features/modes/reddragon/red_dragon_menu.h"
#include "features/modes/stages/chapter_panels.h"
#include "features/modes/stages/dungeon_preview_panel.h"
#include "platform/device/preferences.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"
#include "platform/widgets/widget.h"
#include "ui/framework/characters/character_manager.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/parts/grid_helpers.h"
#include "ui/framework/screen.h"
#include "ui/widgets/decks/battle_setting_selector.h"
#include "ui/widgets/event_strip.h"

namespace {

constexpr const char* kMode = "MonsterDungeon";
constexpr const char* kRedDragon = "RedDragon";
// How far below its resting height the battle path slides while a screen covers the map.
constexpr float kPathDrop = 700;
constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr int kRowBossHeight = 86;

// An interrupted battle of a monster dungeon comes back over its entry screen, opened from its map as a tap would.
const bool kResumable = [] {
  // This runs while the program's globals are being set up, so the battle is looked up inside the
  // lambda, when an ID is at hand, and not here.
  ModeBattle::SetResumeEntry(kMode, ModeBattle::OpenDungeonOf<MonsterDungeonList>([](int id) {
                               return MasterTable::Instance().MasterMonsterDungeonDungeon.GetOr(id);
                             }));
  return true;
}();

void Tint(const Handle<Widget>& widget, Color color) {
  if (widget) widget->SetColor(color);
}

// A boss's picture at a given height, its width following.
void ShowBoss(const Handle<Picture>& picture, const MasterMonster& boss, float height) {
  if (!picture) return;
  ClientUtil::LoadTexture("CharImg/" + boss.Img, picture);
  const Ref<Texture> texture = picture->GetTexture();
  // A missing texture or a height of 0 leaves the size as it was and avoids a division by zero. A
  // picture of 200 by 100 shown at height 86 becomes 172 wide.
  if (texture && texture->Height() > 0) {
    picture->SetSize({height * static_cast<float>(texture->Width()) / static_cast<float>(texture->Height()), height});
  }
}

}  // namespace

// Shared by all lair maps: -1 until a map's Init reads the stored deck index, then changed by each
// BattleSettingSelected message.
int MonsterDungeonMenu::selectedBattleSettingIndex = -1;

// ---- The map of one monster dungeon ----

void MonsterDungeonDungeonToken::Apply(const Ref<UserInfo>& user, const Ref<MasterMonsterDungeonDungeon>& battle) {
  dungeon = battle;
  dungeonStar->Apply(user, kMode, dungeon->ID, dungeon->TurnToStar);
  dungeonName->SetText(dungeon->GetName());
  ShowOpened(MonsterDungeonRules::IsBattleOpen(*user, *dungeon), user->GetModStarRecord(kMode, dungeon->ID) > 0);
  GameContentToken::UpdateQuestPlace(questIcon, user, kMode, dungeon->MonsterDungeonID, dungeon->ID);
}

void MonsterDungeonDungeonToken::OnChosen() {
  // The token looks for its menu among its parents, so it answers a tap only while it stands
  // somewhere under a MonsterDungeonMenu.
  if (const Handle<MonsterDungeonMenu> menu = GetNode()->GetInParents<MonsterDungeonMenu>()) {
    menu->OnSelectDungeon(this);
  }
}

void MonsterDungeonMenu::OnCreate() { dungeonTokenTemplate->SetActive(false); }

void MonsterDungeonMenu::Init(const Ref<UserInfo>& player, const Ref<MasterMonsterDungeon>& lair) {
  user = player;
  monsterDungeon = lair;
  chapterReady->Apply(lair);
  // Read once, while the path is at rest. Both slides in OnMessage aim at heights counted from
  // this value, so reading it during a slide would shift the path for good.
  oldDungeonPathY = dungeonPath->LocalPosition().y;
  selectedBattleSettingIndex = Preferences::GetInt(BattleSettingSelector::kCachedIndexKey, 0);
  UpdateDungeonToken();

  List<std::string> names;
  for (const int id : lair->DropPieces) {
    if (const Ref<MasterCard> card =
            MasterTable::Instance().MasterCard.Find([&](const Ref<MasterCard>& row) { return row && row->ID == id; })) {
      names.Add(card->MasterData::GetName());  // the plain name, without its tier's colour
    }
  }
  dropCardInfo->SetText(FormatLocal("LABEL_MONSTER_DUNGEON_DROPINFO", Text::Join(names, ", ")));
  // Asks the father for the extra counters in the top bar; Close sends the matching false to take
  // them away.
  if (father) SendToFather(EPopupMsg::TopBarExtra, {true, List<std::string>{"SoulStone", "DarkPiece", "SkipTicket"}});
}

void MonsterDungeonMenu::UpdateDungeonToken() {
  // Tokens are reused from one update to the next, so all are hidden first and only the places
  // with a battle are shown again.
  for (const Handle<MonsterDungeonDungeonToken>& token : dungeonTokens) token->SetActive(false);
  const auto& battles = MasterTable::Instance().MasterMonsterDungeonDungeon;
  for (int index = 0; index < monsterDungeon->Dungeons.Count(); ++index) {
    // A token per place, so that a battle missing from the tables leaves its place empty and the rest in theirs.
    while (dungeonTokens.Count() <= index) {
      const Handle<MonsterDungeonDungeonToken> token = Instantiate(dungeonTokenTemplate, tokenGrid->GetNode());
      token->SetActive(false);
      dungeonTokens.Add(token);
    }
    const Ref<MasterMonsterDungeonDungeon> battle = battles.GetOr(monsterDungeon->Dungeons[index]);
    // With battles 5, 6 and 7 on the lair and 6 missing from the table, the second token stays
    // hidden and 7 keeps the third place.
    if (!battle) continue;
    dungeonTokens[index]->Apply(user, battle);
    dungeonTokens[index]->SetActive(true);
  }
  tokenGrid->Init({}, false);
  // The order matters: the grid places the tokens, UpdateGridPos centres the grid on those places,
  // and the roads are linked last, between tokens that no longer move.
  tokenGrid->RePosition();
  UpdateGridPos();
  UpdateRoad();
}

void MonsterDungeonMenu::UpdateGridPos() {
  Vec3 sum;
  int count = 0;
  for (int index = 0; index < dungeonTokens.Count() && index < monsterDungeon->Dungeons.Count(); ++index) {
    if (!dungeonTokens[index]->btn->IsActive()) continue;
    sum = sum + dungeonTokens[index]->GetNode()->LocalPosition();
    ++count;
  }
  // Moving the grid by the negated average puts the middle of the shown tokens on the parent's
  // origin: tokens at x 0, 100 and 200 average 100, so the grid goes to x -100. With no token
  // shown it stays where it is.
  if (count > 0) tokenGrid->GetNode()->SetLocalPosition(-(sum / static_cast<float>(count)));
}

void MonsterDungeonMenu::UpdateRoad() { ChapterRoadToken::LinkRoads(tokenGrid->GetNode()); }

void MonsterDungeonMenu::OpenDungeon(const Ref<MasterMonsterDungeonDungeon>& battle, Loaded onLoaded) {
  ClientUtil::LoadScene<MonsterDungeonReady>(
      "MonsterDungeonReady",
      [self = Handle<MonsterDungeonMenu>(this), battle, onLoaded](Handle<MonsterDungeonReady> ready) {
        // The map may have been closed while the scene was loading; the entry screen is then left
        // unopened and the caller's callback does not run.
        if (!self) return;
        ready->Open(self->user, battle);
        // Set only once the entry screen has loaded, so GoNext and Retry start from the battle
        // last entered, not from one that was merely tapped.
        self->lastEnter = battle;
        if (onLoaded) onLoaded(ready);
      },
      this);
}

void MonsterDungeonMenu::OnSelectDungeon(const Handle<MonsterDungeonDungeonToken>& token) {
  // A tap on a battle that is still locked does nothing.
  if (token && token->isOpened) OpenDungeon(token->dungeon);
}

// The heroes whose pieces the lair drops, at their best and to be looked at only: on the card menu, or on the myth
// heroes' own screen for myth heroes, which the card menu does not show.
void MonsterDungeonMenu::ShowMonsterCard() {
  List<Ref<CardInfo>> cards;
  List<Ref<CardInfo>> myths;
  for (const int id : monsterDungeon->DropPieces) {
    const Ref<MasterCard> master =
        MasterTable::Instance().MasterCard.Find([&](const Ref<MasterCard>& row) { return row && row->ID == id; });
    if (!master) continue;
    (master->Tier >= MYTH_TIER ? myths : cards)
        .Add(CardInfo::CreateMockCardInfo(-1, id, -1, -1, true, false, 0, -1, true));
  }
  // The hero view opens from the marked spot, or from the map's own node where no spot is set.
  const Handle<Node> origin = cardPopPos ? cardPopPos->GetNode() : GetNode();
  // A lair that drops both kinds shows only its plain heroes; the myth screen opens when there are
  // no others.
  if (!cards.Empty()) {
    ClientUtil::LoadScene<CardMenu>("CardMenu", BindWeak([this, cards, origin](Handle<CardMenu> menu) {
                                      menu->Open(user, cards, origin, std::make_shared<Dict>(), {}, 0.01f);
                                      menu->SetShowTRPreviewBtn(true);  // the heroes may be seen transcended too
                                    }),
                                    this);
  } else if (!myths.Empty()) {
    ClientUtil::LoadScene<MythCardMenu>("MythCardMenu", BindWeak([myths, origin](Handle<MythCardMenu> menu) {
                                          menu->Open(myths, myths[0], origin, {}, 0.01f);
                                          menu->ShowBackground();
                                        }),
                                        this);
  }
}

void MonsterDungeonMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  const std::string senderName = sender ? sender->GetName() : "";
  switch (msg) {
    using enum EPopupMsg;
    case Opened:
      // Only the first screen over the map hides it; the hero views over the drop line leave it in sight.
      if (GetPopups().Count() == 1 && senderName != "CardMenu" && senderName != "MythCardMenu") {
        SetActive(false);
        // A slide still running is stopped first, so that a screen opened and closed quickly does
        // not leave two slides pulling at the path.
        Tween::CancelAll(dungeonPath);
        Tween::MoveY(dungeonPath, oldDungeonPathY - kPathDrop, 0.3f).Delay(0.02f);
      }
      break;
    case Closed:
      // The map returns only when its last child screen is gone, and not at all while it is
      // closing itself.
      if (!sceneClosed && GetPopups().Empty()) {
        SetActive(true);
        Tween::CancelAll(dungeonPath);
        Tween::MoveY(dungeonPath, oldDungeonPathY, 0.2f);
      }
      // A battle may have earned stars or opened the battle after it, so the tokens are read anew.
      if (senderName == "Battle2") UpdateDungeonToken();
      break;
    case GoNext:
      if (lastEnter) {
        // With battles 5, 6 and 7 and 6 entered last, the place is 1 and battle 7 opens; after 7
        // there is no next place and the message has no effect. A battle that is not on this
        // lair's list has no next one either.
        const int place = monsterDungeon->Dungeons.IndexOf(lastEnter->ID);
        if (place >= 0 && place + 1 < monsterDungeon->Dungeons.Count()) {
          const Ref<MasterMonsterDungeonDungeon> next =
              MasterTable::Instance().MasterMonsterDungeonDungeon.GetOr(monsterDungeon->Dungeons[place + 1]);
          if (next && next->MonsterDungeonID == lastEnter->MonsterDungeonID) OpenDungeon(next);
        }
      }
      break;
    case Retry:
      if (lastEnter) OpenDungeon(lastEnter);
      break;
    case GoToWorldMap: Close(); break;
    case BattleSettingSelected: selectedBattleSettingIndex = param.GetOr(0).To<int>(); break;
    default: break;
  }
}

void MonsterDungeonMenu::Close() {
  ScenePopupController::Close();
  if (father) SendToFather(EPopupMsg::TopBarExtra, {false});
}

// ---- The list ----

void MonsterDungeonListItem::Init(const Ref<MasterMonsterDungeon>& lair) {
  info = lair;
  title->SetText(lair->GetName());
  ClientUtil::LoadTexture("Map/" + lair->Img, background);
  if (const Ref<MasterMonster> boss = MasterTable::Instance().MasterMonster.GetOr(lair->BossID)) {
    // The boss and its shadow use the same picture at the same height, so their outlines match.
    ShowBoss(monster, *boss, kRowBossHeight);
    ShowBoss(shadow, *boss, kRowBossHeight);
  }
  if (eventObj) eventObj->SetActive(lair->EventDungeon);
  // An event lair that is already over starts out hidden; for the other lairs the row's state is
  // left to the list.
  if (lair->EventDungeon) SetActive(Util::GetServerTime() < lair->CloseTime.ToServerTime());
}

void MonsterDungeonListItem::UpdateByTime(DateTime now, const Ref<EnchantEvent>& allOpen) {
  // The window gives one span, and just one of the two labels shows: the time left until it closes
  // while it is open, otherwise the time until it opens.
  const MonsterDungeonRules::Window window = MonsterDungeonRules::WindowOf(*info, now, allOpen);
  timer->SetActive(window.isOpen);
  openTimer->SetActive(!window.isOpen);
  if (window.isOpen) {
    timer->SetText(ClientUtil::GetRemainTimeStr(window.close - now, false, false));
  } else {
    openTimer->SetText(FormatLocal("TO_DUNGEON_OPEN", ClientUtil::GetRemainTimeStr(window.open - now, false, true)));
  }
  // A closed lair is drawn at half brightness and its button is disabled, so a row that looks dark
  // cannot be tapped.
  const float c = window.isOpen ? 1 : 0.5f;
  const Color tint{c, c, c, 1};
  Tint(title, tint);
  Tint(monster, tint);
  Tint(background, tint);
  Tint(frame, tint);
  button->SetInteractable(window.isOpen);
  if (info->EventDungeon) {
    // The row of an event lair vanishes once the event closes; the list sees this by counting its
    // active rows and closes the gap.
    SetActive(now < info->CloseTime.ToServerTime());
    Tint(eventBG, tint);
    Tint(eventLB, tint);
  }
}

void MonsterDungeonListItem::OnChosen() {
  // The list sets the owner when it creates the row; without one the tap is dropped.
  if (owner) owner->OnClick(this);
}

void MonsterDungeonList::OnCreate() {
  GameModMenu::OnCreate();
  rowTemplate->SetActive(false);
}

List<Ref<MasterMonsterDungeon>> MonsterDungeonList::ListedDungeons(DateTime now) {
  List<Ref<MasterMonsterDungeon>> lairs = MasterTable::Instance().MasterMonsterDungeon.Where(
      [](const Ref<MasterMonsterDungeon>& lair) { return lair && MonsterDungeonRules::IsListed(*lair); });
  lairs.SortBy([&](const Ref<MasterMonsterDungeon>& lair) {
    // No all-open event is passed in, so the order follows the opening time of each lair's own
    // window, earliest first.
    return MonsterDungeonRules::WindowOf(*lair, now, nullptr).open.ticks;
  });
  return lairs;
}

void MonsterDungeonList::Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) {
  GameModMenu::Init(player, record, locked);
  monsterDungeons = ListedDungeons(Util::GetServerTime());
  for (const Ref<MasterMonsterDungeon>& lair : monsterDungeons) {
    const Handle<MonsterDungeonListItem> row = Instantiate(rowTemplate, grid->GetNode());
    row->SetActive(true);
    // The owner is set before the row is filled, so the row can report a tap from the moment it
    // shows its lair.
    row->owner = this;
    row->Init(lair);
    created.Add(row);
  }
  grid->Reposition();
  UpdateUserInfo();
  if (eventGrid) eventGrid->Apply(record ? record->Mod : kMode);
  RestartRoutine(UpdateByTime(), "UpdateByTime");
  // Copies the stored text of the current list over that of the last one, so the two are equal
  // until the current one is written again.
  Preferences::SetString("LAST_MONSTER_DUNGEON_LIST", Preferences::GetString("CUR_MONSTER_DUNGEON_LIST", ""));
}

Routine MonsterDungeonList::UpdateByTime() {
  while (true) {
    const DateTime now = Util::GetServerTime();
    // Looked up once for the whole pass, so all rows are judged by the same event and the same
    // moment.
    const Ref<EnchantEvent> allOpen = MonsterDungeonRules::AllOpenEvent(now);
    const auto activeRows = [&] { return created.Count([](const auto& row) { return row && row->IsActive(); }); };
    const int before = activeRows();
    for (const Handle<MonsterDungeonListItem>& row : created) {
      if (row) row->UpdateByTime(now, allOpen);
    }
    // Laying out the grid is left to the passes in which the number of visible rows has changed,
    // not done every second.
    if (activeRows() != before) grid->Reposition();
    co_await RealSeconds(1);
  }
}

void MonsterDungeonList::UpdateUserInfo() {
  const bool open = user->CheckOpen(kRedDragon);
  redDragonLevel->SetActive(open);
  redDragonHP->SetActive(open);
  redDragonOpenCondition->SetActive(!open);
  for (const Handle<Widget>& widget : redDragonWidgets) Tint(widget, open ? kWhite : kGrey);
  if (!open) {
    redDragonOpenCondition->SetText(FormatLocal("CODE_REQ_QUESTS", ""));
    return;
  }
  const Ref<MasterRedDragon> level = MasterTable::Instance().MasterRedDragon.GetOr(user->RedDragonID);
  const Ref<MasterMonster> boss = RedDragonMenu::GetBossInfo();
  // IDs count from 0 while the player sees levels from 1, so ID 4 shows as 5. The text is set
  // before the check below, so a missing level row or boss leaves only the gauge untouched.
  redDragonLevel->SetText(ToText(user->RedDragonID + 1));
  if (!level || !boss) return;
  // Full health is the level's factor times the boss's health per level, and a stored -1 stands
  // for full. With 3 and 1000, -1 shows 3000 of 3000 and 1200 shows 1200 of 3000.
  const double full = level->HealthDelta * boss->HPPerLevel;
  const double current = user->RedDragonHP == -1 ? std::trunc(full) : static_cast<double>(user->RedDragonHP);
  redDragonHP->SetGauge(current, full, true);
  redDragonHP->PaintElement(boss->Element);
}

void MonsterDungeonList::OnClick(const Handle<MonsterDungeonListItem>& row) {
  if (row) OpenLair(row->GetInfo(), {});
}

void MonsterDungeonList::OpenLair(const Ref<MasterMonsterDungeon>& lair,
                                  std::function<void(Handle<MonsterDungeonMenu>)> then) {
  ClientUtil::LoadScene<MonsterDungeonMenu>(
      "MonsterDungeon",
      [player = user, lair, then](Handle<MonsterDungeonMenu> menu) {
        menu->Init(player, lair);
        // Runs after Init, because what it does with the menu, such as opening a battle, needs the
        // menu's user and lair.
        if (then) then(menu);
      },
      this);
}

void MonsterDungeonList::OpenDungeon(const Ref<MasterMonsterDungeonDungeon>& battle,
                                     std::function<void(Handle<ScenePopupController>)> onOpened) {
  const Ref<MasterMonsterDungeon> lair = MasterTable::Instance().MasterMonsterDungeon.Find(
      [&](const Ref<MasterMonsterDungeon>& row) { return row && row->ID == battle->MonsterDungeonID; });
  // A battle whose lair is not in the table opens nothing, and the callback does not run.
  if (!lair) return;
  // The two scenes load one after the other: the lair's map first, then the battle's entry screen
  // from it, so that closing the entry leads back to the map.
  OpenLair(lair, [battle, onOpened](Handle<MonsterDungeonMenu> menu) { menu->OpenDungeon(battle, onOpened); });
}

void MonsterDungeonList::ShowRedDragon(std::function<void(Handle<ScenePopupController>)> onOpened) {
  // An open mode goes straight to the dragon's menu; a locked one is answered with a toast that
  // names the quests still to be done.
  if (user->CheckOpen(kRedDragon)) {
    ClientUtil::LoadScene<RedDragonMenu>(
        kRedDragon,
        [player = user, onOpened](Handle<RedDragonMenu> menu) {
          menu->Init(player);
          if (onOpened) onOpened(menu);
        },
        this);
    return;
  }
  const Ref<OpenCondition> condition = FindRow(MasterTable::Instance().OpenCondition,
                                               [](const OpenCondition& row) { return row.GameMod == kRedDragon; });
  if (!condition || condition->ReqQuests.Empty()) return;
  std::string quests;
  for (const int id : condition->ReqQuests) {
    // Finished quests are skipped: when 3 and 8 are required and 3 is done, the toast lists only
    // 8. A quest without a row in the table shows as its bare number.
    if (UserInfo::CheckBitArray(user->FinishedQuestHistory, id)) continue;
    const Ref<MasterQuest> quest = MasterTable::Instance().MasterQuest.GetOr(id);
    quests += "\n- " + (quest ? quest->GetDesc() : ToText(id));
  }
  // With every required quest finished, there is nothing to name and no toast is sent.
  if (quests.empty()) return;
  Send(EPopupMsg::RequireToastMsg, {FormatLocal("CODE_REQ_QUESTS", quests)});
}

void MonsterDungeonList::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  GameModMenu::OnMessage(sender, msg, param);
  const std::string senderName = sender ? sender->GetName() : "";
  // Only these two scenes hide the list; other pop-ups open over it and leave it in sight.
  const bool child = senderName == "MonsterDungeon" || senderName == kRedDragon;
  if (msg == EPopupMsg::Opened && child) SetActive(false);
  if (msg == EPopupMsg::Closed && child && !sceneClosed) {
    SetActive(true);
    // The dragon's result tells the list nothing: the gauge is read again as the dragon's menu closes.
    UpdateUserInfo();
    // The clock starts again as the list comes back, and its first pass refreshes the rows before
    // it waits a second.
    RestartRoutine(UpdateByTime(), "UpdateByTime");
  }
  // The lair's map answers the same message by closing too, so leaving a battle for the world map
  // takes down both menus.
  if (msg == EPopupMsg::GoToWorldMap) Close();
  if (msg == EPopupMsg::NewUserInfoReceived) UpdateUserInfo();
}

// ---- The map's token ----

void MonsterDungeonToken::UpdateUserData(const Ref<UserInfo>& user) {
  GameContentToken::UpdateUserData(user);
  if (IsActive()) {
    const Ref<MasterMonsterDungeon> lair = MasterTable::Instance().MasterMonsterDungeon.GetOr(monDunID);
    const Ref<MasterMonster> boss = lair ? MasterTable::Instance().MasterMonster.GetOr(lair->BossID) : nullptr;
    // The figure is made once and kept through later updates; only a token that has none gets one.
    if (!spriteAni && boss && monsterRoot) ShowBoss(*boss);
    // A token that is active itself may still sit under a hidden parent; its timer is then left
    // for OnEnable to start.
    if (IsActiveInScene()) {
      RestartRoutine(UpdateTimer(), "UpdateTimer");
    }
  } else if (spriteAni) {
    // The figure goes back to the manager and the handle is cleared, so that the token makes a new
    // one when it is active again.
    CharacterManager::Instance()->TakeBack(spriteAni);
    spriteAni = {};
  }
  if (eventObj) eventObj->SetActive(gameMod->OverrideOC == -1);
}

// The boss stands on the token at its own pace, outlined in black, with its shadow and a touch area as tall as it.
void MonsterDungeonToken::ShowBoss(const MasterMonster& boss) {
  spriteAni = CharacterManager::Instance()->CreateCharacter(boss.Img, true);
  if (!spriteAni) return;
  const Handle<Node> figure = spriteAni->GetNode();
  figure->SetParent(monsterRoot);
  // The transform is reset after the figure has its new parent, as the reset is meant relative to
  // the token's root, and the layer is taken from the token for the whole figure.
  ClientUtil::InitTransform(figure);
  figure->SetLayerWithChildren(GetNode()->Layer());
  spriteAni->PlayIdle("stand");
  if (const auto idle = spriteAni->GetCurAnimState()) {
    // The speed is drawn between 0.9 and 1.1 of the normal one, so two tokens seldom move in step.
    idle->SetSpeed(Lerp(0.9f, 1.1f, static_cast<float>(Util::RandomUnit())));
  }
  spriteAni->ShowOutline({0, 0, 0, 1});
  // The root's height is read now and carried into the callback, which may run later, when the
  // picture has loaded.
  const float rootY = monsterRoot->LocalPosition().y;
  const Handle<MonsterDungeonToken> self = this;
  StartRoutine(ClientUtil::LoadTexture("CharImg/" + boss.Img, [self, rootY](const Ref<Texture>& picture) {
    // The token may be gone by the time the picture arrives, or the picture may have failed to
    // load; the figure then simply goes without shadow and resized button.
    if (!self || !picture) return;
    const Vec2 size = picture->Size();
    if (self->showShadow && self->spriteAni) {
      // The shadow follows the picture's size: 200 by 300 gives 275 wide and 50 high.
      self->spriteAni->SimpleShadowOn({(size.x + size.y) * 0.55f, (size.x + size.y) * 0.1f, 1});
    }
    // With the root at 20 and a picture 150 high, the touch area becomes 320 high.
    if (self->buttonWidget) self->buttonWidget->SetHeight(static_cast<float>(RoundHalfEven(rootY + 2 * size.y)));
  }));
}

void MonsterDungeonToken::OnEnable() {
  GameContentToken::OnEnable();
  RestartRoutine(UpdateTimer(), "UpdateTimer");
}

Routine MonsterDungeonToken::UpdateTimer() {
  // A token without a timer label, or one marked as an invalid mode, has nothing to count down.
  if (!timer || gameMod->Mod == "InvalidMod") co_return;
  DateTime open = gameMod->OpenTime;
  DateTime close = gameMod->CloseTime;
  // A condition found under the override ID replaces the token's own times; otherwise those stay
  // in force.
  if (const Ref<OpenCondition> condition = MasterTable::Instance().OpenCondition.GetOr(gameMod->OverrideOC)) {
    ClientUtil::GetRealOpenCloseTime(condition, open, close);
  }
  while (true) {
    // The label always counts down to the closing time, which is fixed when the routine starts; a
    // changed time shows only after a restart.
    timer->SetText(ClientUtil::GetRemainTimeStr(close - Util::GetServerTime(), false, false));
    co_await RealSeconds(1);
  }
}

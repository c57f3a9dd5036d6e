#pragma once

// What the card menu's tests share: the player's own cards, skills made for a test, and the menu opened on a slot of
// the first deck.

#include "battle/model/card_info.h"
#include "battle/model/tr_skill.h"
#include "core/record_copy.h"
#include "core/util.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"
#include "data/master/master_tr.h"
#include "data/player/battle_setting.h"
#include "features/cards/card_menu/card_menu.h"
#include "ui/screen_fixture.h"

inline constexpr int kFireKnightSlot = 0;
inline constexpr int kDameCinder = 27;  // a second fire knight, of tier 2

inline Ref<CardInfo> Owned(int id, int masterCardID, int level = 1, int grade = 0) {
  const auto card = New<CardInfo>();
  card->ID = id;
  card->MasterCardID = masterCardID;
  card->objectId = Format("card{0}", id);
  card->Level = level;
  card->Grade = grade;
  card->UpdateBasicInfo();
  return card;
}

// A card skill of the given magic, added to the master table; its ID.
inline int AddCardSkill(const std::string& cardMagic) {
  auto& skills = MasterTable::Instance().MasterSkill;
  const auto skill = New<MasterSkill>();
  Util::ReadJson(R"({"MonMagic": "None", "UserMagic": "None", "DungeonMagic": "None",
      "CardTarget": "None", "MonTarget": "None", "ActivateTiming": "None", "ActivateCondition": "None",
      "Param1Mod": "None", "Param2Mod": "None", "Param1": [0], "Param2": [0], "MaxLv": 1})",
                 *skill);
  skill->CardMagic = cardMagic;
  skill->ID = skills.Count();
  skill->Enabled = true;
  skills.Add(skill);
  return skill->ID;
}

// A transcendence skill that grants the master skill.
inline Ref<TrSkill> GrantingTrSkill(int masterSkillID) {
  const auto skill = New<TrSkill>();
  skill->ID = MasterTable::Instance().MasterTR.First()->ID;
  skill->Name = MasterTable::Instance().MasterTR.First()->Name;
  skill->SkillParam1 = masterSkillID;
  skill->SkillParam2 = 1;
  return skill;
}

class CardMenuTest : public ScreenTest {
 protected:
  CardMenuTest() {
    anchor = Show<Widget>(R"(<Widget name="tableCard" size="100 140" pos="0 -300"/>)");
    deck = std::make_shared<List<int>>(user->BattleSetting[0]->CardList);
  }
  Handle<CardMenu> OpenOnSlot(int slot, Dict trSlots = {}) {
    return Open<CardMenu>("CardMenu", [&](Handle<CardMenu> menu) {
      menu->Open(user, 0, slot, deck, std::make_shared<Dict>(trSlots), anchor);
    });
  }
  // The menu over `hero`, its transcendence ticket used and confirmed; the ticket's call waits in `offline->calls`.
  Handle<CardMenu> ConfirmTicket(const Ref<CardInfo>& hero) {
    user->TRTicket = 5;
    const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, hero, anchor, 0); });
    if (!menu) return menu;
    menu->UseTRTicket();
    Settle();
    driver->Tap("useTicket");
    return menu;
  }
  // The hub's top bar from now on: it counts each deck it is asked to preview on the player's own card records, as
  // the game's does, which leaves every card's share as that deck gives it.
  void PreviewDecksOnTheTopBar() {
    hub->onHeard = [player = user](EPopupMsg msg, const List<Value>& param) {
      if (msg != EPopupMsg::TopBarUserStat || param.GetOr(0).ToString() != "Preview") return;
      const Ref<BattleSetting> previewed = Util::DeepCopy(param[1].As<Ref<BattleSetting>>());
      if (!param[4].IsNone()) previewed->CardList = param[4].As<List<int>>();
      if (param[5].As<int>() != -1) previewed->MythCard = param[5].As<int>();
      previewed->CalcTotalUserStat(player);
    };
  }
  List<int> ListedIDs(const Handle<CardMenu>& menu) {
    return menu->cardPopList->GetAllItems<UIListItemCardMenuItem>().Select(
        [](const auto& row) { return row->GetData()->ID; });
  }

  Handle<Widget> anchor;
  std::shared_ptr<List<int>> deck;
};

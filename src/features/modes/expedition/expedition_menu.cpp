#include "features/modes/expedition/expedition_menu.h"

#include <random>

#include "app/world_map/tokens/outpost_token.h"
#include "app/world_map/world_map.h"
#include "battle/model/card_info.h"
#include "battle/view/results/reward_list.h"
#include "battle/view/results/three_card_picker.h"
#include "battle/view/widgets/win_lose.h"
#include "core/math_util.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "core/services/node_util.h"
#include "core/services/sound_manager.h"
#include "core/services/textures.h"
#include "core/time_text.h"
#include "data/master/const_value.h"
#include "data/master/expedition_rules.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_monster.h"
#include "data/master/master_outpost.h"
#include "data/master/master_table.h"
#include "data/master/outpost_rules.h"
#include "data/master/rank_reward_data.h"
#include "data/player/battle_setting.h"
#include "data/player/expedition_records.h"
#include "data/player/reward_data.h"
#include "data/player/user_info.h"
#include "features/modes/outpost/outpost_widgets.h"
#include "features/modes/stages/chapter_panels.h"
#include "features/modes/stages/dungeon_detail_info.h"
#include "features/modes/stages/stamina_station.h"
#include "features/shop/shop_box.h"
#include "platform/device/preferences.h"
#include "platform/physics/physics.h"
#include "platform/scene/resources.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/characters/character_manager.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/decks/battle_setting_selector.h"
#include "ui/widgets/results/user_level_up.h"

namespace {

constexpr const char* kMaxMark = "[FF0000]MAX[-]";
constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};
constexpr int kRefreshSeconds = 600;
constexpr float kHitDelay = 0.2f;
constexpr float kDeathDelay = 0.3f;
constexpr float kCheerDelay = 0.7f;
constexpr float kRewardsGridTop = 44;  // where the scene puts the found rewards' grid in their panel
constexpr float kRewardsBottomMargin = 16;

float Between(float low, float high) { return Lerp(low, high, static_cast<float>(Util::RandomUnit())); }

Handle<SpriteAnimation> MakeFigure(const std::string& img, const Handle<Node>& root, Vec3 at, float scale, bool right) {
  const Handle<SpriteAnimation> figure = CharacterManager::Instance()->CreateCharacter(img);
  if (!figure) return figure;
  figure->GetNode()->SetParent(root);
  ClientUtil::InitTransform(figure->GetNode());
  figure->GetNode()->SetWorldPosition(at);
  figure->GetNode()->SetLocalScale(scale);
  figure->SetDirection(right);
  figure->SimpleShadowOn({75, 30, 0});
  figure->GetNode()->SetLayerWithChildren(root->Layer());
  return figure;
}

void PlayIdleAtOwnPace(const Handle<SpriteAnimation>& figure) {
  figure->PlayIdle("stand");
  if (const auto idle = figure->GetCurAnimState()) idle->SetSpeed(Between(0.9f, 1.1f));
}

// A place faces right when a picture under it is drawn mirrored.
bool FacesRight(const Handle<Node>& place) {
  for (const Handle<BasicSprite>& picture : place->GetAllInChildren<BasicSprite>(Search::WithInactive)) {
    if (picture->flip == Flip::Horizontally || picture->flip == Flip::Both) return true;
  }
  return false;
}

bool AtLimit(const UserInfo& player, const std::string& type) {
  const Ref<ConstValue> values = MasterTable::Const();
  if (type == "SoulStone") return player.SoulStone >= values->MaxSoulStone;
  if (type == "DarkPiece") return player.DarkPiece >= values->MaxDarkPiece;
  if (type == "Rune" || type == "RandomRune") return player.allRunes.Count() >= player.RuneInvenSize;
  return false;
}

std::string TooltipOf(const std::string& type) {
  if (type == "CardPiece") return "TOOLTIP_MONSTER_CARD_PIECE";
  if (type.starts_with("EquipEnchantScroll")) return "TOOLTIP_EQUIPENCHANTSCROLL";
  return "";
}

double ItemAmount(const List<Dict>& items, const std::string& type) {
  for (const Dict& item : items) {
    if (item.GetOr("ItemType").ToString() == type) return item.GetOr("ItemAmount", 0).To<double>();
  }
  return 0;
}

Handle<ItemBox> BoxAt(List<Handle<ItemBox>>& boxes, int index, const Handle<ItemBox>& original,
                      const Handle<LayoutContainer>& grid) {
  while (boxes.Count() <= index) boxes.Add(Instantiate(original, grid));
  return boxes[index];
}

}  // namespace

// ---- The make-believe battle ----

namespace ExpeditionScene {

List<Ref<CardInfo>> DeckHeroes(const UserInfo& player, const List<int>& cardList) {
  List<Ref<CardInfo>> heroes;
  for (const int id : cardList) {
    const Ref<CardInfo> card = player.GetCardInfo(id);
    if (card && !card->GetMasterCard()->Img.starts_with("Monsters")) heroes.Add(card);
  }
  return Util::Randomize(heroes);
}

List<Ref<MasterMonster>> MonsterPool(const MasterOutpost& chapter) {
  const MasterTable& tables = MasterTable::Instance();
  List<Ref<MasterMonster>> pool;
  for (const int dungeonID : chapter.Dungeons) {
    const Ref<MasterOutpostDungeon> dungeon = tables.MasterOutpostDungeon.GetOr(dungeonID);
    if (!dungeon) continue;
    for (const List<int>& stage : dungeon->Stage) {
      for (const int id : stage) {
        const Ref<MasterMonster> monster = tables.MasterMonster.GetOr(id);
        if (monster && id != chapter.BossID && !pool.Contains(monster)) pool.Add(monster);
      }
    }
  }
  return pool;
}

Heroes PlaceHeroes(const List<Ref<CardInfo>>& heroes, const List<int>& cardList, const Handle<Node>& places,
                   const Handle<Node>& root) {
  Heroes placed;
  for (int i = 0; i < heroes.Count(); ++i) {
    const Handle<Node> place = places->Find(ToText(i + 1));
    if (!place) break;
    const bool right = FacesRight(place);
    const Vec2 jitter = Vec2{Between(-1, 1), Between(-1, 1)} * 0.01f;
    const Vec3 at = place->WorldPosition() + Vec3{jitter.x, jitter.y, 0};
    const Ref<MasterCard> card = heroes[i]->GetMasterCard();
    auto hero = std::make_shared<ExpeditionChar>();
    hero->charAnim = MakeFigure(card->Img, root, at, card->ImageScale, right);
    if (!hero->charAnim) continue;
    PlayIdleAtOwnPace(hero->charAnim);
    hero->monPos = place->Find("Monster");
    hero->monRegenPos = place->Find("Regen");
    hero->monIsRight = !right;
    hero->delay = Between(0, 2.5f);
    const int slot = cardList.IndexOf(heroes[i]->ID);
    hero->charElement = EnumName(static_cast<CardAttribute>(std::max(slot, 0) / 9));
    placed.Add(hero);
  }
  placed.Sort([](const std::shared_ptr<ExpeditionChar>& a, const std::shared_ptr<ExpeditionChar>& b) {
    return a->charAnim->GetNode()->WorldPosition().y > b->charAnim->GetNode()->WorldPosition().y;
  });
  for (int i = 0; i < placed.Count(); ++i) placed[i]->charAnim->SetSort(200 * (i + 1));
  return placed;
}

void Step(const std::shared_ptr<ExpeditionChar>& hero, const List<Ref<MasterMonster>>& pool, const Handle<Node>& root,
          float delta, Component& owner, const std::function<void(ExpeditionChar&)>& onDefeat) {
  if (hero->delay > 0) {
    hero->delay -= delta;
    return;
  }
  if (!hero->monAnim) {
    if (pool.Empty() || !hero->monRegenPos || !hero->monPos) return;
    const Ref<MasterMonster> monster = pool[Util::RandomInt() % pool.Count()];
    hero->monAnim =
        MakeFigure(monster->Img, root, hero->monRegenPos->WorldPosition(), monster->ScaleOnGameView, hero->monIsRight);
    if (!hero->monAnim) return;
    hero->monAnim->SetSort(hero->charAnim->minSortOrder - 100);
    hero->monAnim->PlayAnimation("walk", true);
    if (hero->monAnim->GetCurAnimName() != "walk") PlayIdleAtOwnPace(hero->monAnim);
    const Handle<SpriteAnimation> walker = hero->monAnim;
    Tween::MoveWorld(walker, hero->monPos->WorldPosition(), 3).OnComplete([walker] {
      if (walker) walker->PlayIdle("stand");
    });
    hero->delay = 3;
    hero->monHP = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(monster->HPPerLevel)) * Between(0.8f, 1.2f)));
    hero->droppedItem = false;
    return;
  }
  hero->charAnim->PlayAnimation("attack", true);
  const Handle<SpriteAnimation> target = hero->monAnim;
  const std::weak_ptr<ExpeditionChar> kept = hero;
  Component* timer = &owner;
  owner.After(kHitDelay, [target, kept, onDefeat, timer] {
    const std::shared_ptr<ExpeditionChar> self = kept.lock();
    if (!target || !self) return;
    target->PlayAnimation("damage", true);
    if (const Handle<Node> spark = Resources::Spawn("ParticleEffect/" + self->charElement + "HitSmall", target)) {
      spark->SetLayerWithChildren(target->GetNode()->Layer());
    }
    if (--self->monHP >= 1 || self->monAnim != target) return;
    onDefeat(*self);
    timer->After(kDeathDelay, [target, kept] {
      if (!target) return;
      target->Die(1);
      DestroyAfter(target->GetNode(), 2);
      const std::shared_ptr<ExpeditionChar> self = kept.lock();
      if (self && self->monAnim == target) {
        self->monAnim = {};
        self->delay = Between(0, 2.5f);
      }
    });
  });
  if (hero->feverCount < 1 && Util::RandomUnit() < 0.1) hero->feverCount = 10 + Util::RandomInt() % 5;
  if (hero->feverCount < 1) {
    hero->delay = Between(1, 2);
  } else {
    hero->delay = Between(0.2f, 0.3f);
    hero->feverCount -= 1;
  }
}

void Clear(Heroes& heroes) {
  for (const std::shared_ptr<ExpeditionChar>& hero : heroes) {
    if (hero->monAnim) Destroy(hero->monAnim->GetNode());
    if (hero->charAnim) Destroy(hero->charAnim->GetNode());
  }
  heroes.Clear();
}

std::string AmountText(double amount) {
  if (amount >= 1) return ToText(static_cast<int64_t>(amount));
  int digits = 1;
  double scaled = amount;
  for (int step = 0; step < 9; ++step) {
    scaled *= 10;
    if (scaled >= 1) {
      digits = std::max(step, 1);
      break;
    }
  }
  return Format("{0:0." + std::string(digits, '#') + "%}", amount);
}

}  // namespace ExpeditionScene

// ---- A dropped item ----

Vec3 ExpeditionDropItem::ControlPoint(Vec3 drop, Vec3 target, float power, float along) {
  const Vec3 way = target - drop;
  Vec3 control = drop + way * std::clamp(along, 0.0f, 1.0f);
  const float side = drop.x < target.x ? -1.0f : 1.0f;
  control.x += side * way.y * power;
  control.y += -side * way.x * power;
  return control;
}

void ExpeditionDropItem::Init(Vec3 start, Vec3 target, int sortingOrder) {
  startPos = start;
  targetPos = target;
  (void)sortingOrder;  // an interface sprite is drawn in the order of the panel's children
  SetActive(true);
  ClientUtil::InitTransform(GetNode());
  GetNode()->SetLocalPosition(startPos);
  float x = Between(startVelMinX, startVelMaxX);
  if (Util::RandomUnit() > 0.5) x = -x;
  rigid->isKinematic = false;
  rigid->velocity = {x, Between(startVelMinY, startVelMaxY), 0};
}

void ExpeditionDropItem::OnFixedStep() {
  if (!rigid || rigid->isKinematic || flying || GetNode()->LocalPosition().y >= startPos.y) return;
  const Vec3 velocity = rigid->velocity;
  if (std::fabs(velocity.y) <= 0.3f) {
    rigid->isKinematic = true;
    rigid->velocity = {};
    flying = true;
    StartRoutine(GoToInven());
    return;
  }
  rigid->velocity = {velocity.x * bouncinessX, std::fabs(velocity.y * bouncinessY), 0};
  bouncinessX *= bouncinessDecrease;
  bouncinessY *= bouncinessDecrease;
}

Routine ExpeditionDropItem::GoToInven() {
  co_await Seconds(Between(expeditionDropAcqDelayMinS, expeditionDropAcqDelayMaxS));
  const Vec3 drop = GetNode()->WorldPosition();
  const Vec3 control = ControlPoint(drop, targetPos, curvePower, curvePosValue);
  for (float elapsed = 0; elapsed < expeditionDropAcqDur; elapsed += FrameClock::Delta()) {
    const float t = std::clamp(elapsed / expeditionDropAcqDur, 0.0f, 1.0f);
    GetNode()->SetWorldPosition(Lerp(Lerp(drop, control, t), Lerp(control, targetPos, t), t));
    co_await NextFrame();
  }
  GetNode()->SetWorldPosition(targetPos);
  if (onDestroyAction) onDestroyAction();
  Destroy(GetNode());
}

// ---- The free expedition's menu ----

bool ExpeditionMenu::CanOnNoti(const UserInfo& player) {
  if (!player.FreeExpeditionInfo) return false;
  return player.FreeExpeditionInfo->GetAccTime().TotalMinutes() >=
         MasterTable::Const()->FreeExpeditionData->NotiActiveMinutes;
}

Ref<MasterOutpost> ExpeditionMenu::ShownChapter(const UserInfo& player) {
  const auto& chapters = MasterTable::Instance().MasterOutpost;
  const DateTime now = Util::GetServerTime();
  std::mt19937 random(static_cast<uint32_t>(now.Hour() - player.FreeExpeditionInfo->StartTime.Hour()));
  const int reached = player.GetLastOutpostID(0, true);
  const int index = reached > 0 ? static_cast<int>(random() % static_cast<uint32_t>(reached)) : 0;
  return chapters.GetOr(index, chapters.First());
}

void ExpeditionMenu::Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) {
  GameModMenu::Init(player, record, locked);
  rewardsWidget->SetActive(false);
  charPos->SetActive(false);
  finishedCharPos->SetActive(false);
  rewardTemplate->SetActive(false);
  if (dropItemTemplate) dropItemTemplate->SetActive(false);
  if (father) SendToFather(EPopupMsg::TopBarExtra, {true, List<Value>{"SoulStone", "DarkPiece"}});
  const int hours = MasterTable::Const()->FreeExpeditionData->MaxRewardMinutes / 60;
  for (const Handle<Label>& label : {maxTimeLabel, maxTimeLabelOnMax}) {
    if (label) label->SetText(ClientUtil::GetLocalStr("CODE_HOUR", false, hours));
  }
  if (worldMap) {
    if (const Handle<GameContentToken> token = worldMap->FindToken("Expedition"); token && token->focused) {
      const List<Handle<Node>> children = token->focused->Children();
      if (!children.Empty()) scaleEffectTarget = children.First();
    }
  }
  UpdateUI();
}

void ExpeditionMenu::UpdateUI() {
  const Ref<FreeExpeditionInfo> expedition = user->FreeExpeditionInfo;
  if (!expedition) return;
  finished = expedition->GetAccTime().TotalMinutes() >= MasterTable::Const()->FreeExpeditionData->MaxRewardMinutes;
  for (const Handle<Node>& shown : finishedActiveObjects) shown->SetActive(finished);
  for (const Handle<Node>& hidden : finishedInActiveObjects) hidden->SetActive(!finished);
  remainUpdateTimerRoot->SetActive(!finished);
  UpdateRewards();
  StopRoutine("UpdateBattleUI");
  StartRoutine(UpdateBattleUI(), "UpdateBattleUI");
  StopRoutine("UpdateTimer");
  StartRoutine(UpdateTimer(), "UpdateTimer");
}

void ExpeditionMenu::UpdateRewards() {
  const Ref<FreeExpeditionInfo> expedition = user->FreeExpeditionInfo;
  lastRewardUpdateTime = Util::GetServerTime();
  const Ref<MasterFreeExpeditionReward> row = expedition->GetFreeExpeditionRewardData();
  const List<Ref<GeneralReward>> rewards = expedition->GetAcquirableRewards();
  noRewardLabel->SetActive(rewards.Empty());
  for (int i = 0; i < std::max(rewards.Count(), createdItems.Count()); ++i) {
    const Handle<ItemBox> box = BoxAt(createdItems, i, rewardTemplate, rewardGrid);
    box->SetActive(i < rewards.Count());
    if (i >= rewards.Count()) continue;
    const Ref<GeneralReward>& reward = rewards[i];
    box->SetBox(reward);
    if (box->gemImg) box->gemImg->SetColor(Color{1, 1, 1, 1});
    if (AtLimit(*user, reward->RewardType)) {
      box->gemNum->SetText(kMaxMark);
      if (box->gemImg) box->gemImg->SetColor(kGrey);
    }
    if (const std::string key = TooltipOf(reward->RewardType); !key.empty() && box->tooltip) {
      box->tooltip->TOOLTIP_STRING = key;
      box->tooltip->SetEnabled(true);
    }
  }
  goldPerHour->SetText(Format("+{0}/h", FloorToInt(ItemAmount(row->Items, "Gold"))));
  cardExpPerHour->SetText(Format("+{0}/h", FloorToInt(ItemAmount(row->Items, "CardExp"))));
  if (rewardTopGrid) rewardTopGrid->Reposition();
  rewardGrid->Reposition();
  // The panel stands on the buttons and grows upwards by its lines of rewards: the scene puts the grid below the
  // heading, kRewardsGridTop from the top, and leaves kRewardsBottomMargin under its last line.
  if (const Handle<Grid> grid = rewardGrid.As<Grid>()) {
    const float lines = static_cast<float>(ClientUtil::GetLineCount(grid));
    rewardsWidget->SetHeight(kRewardsGridTop + std::floor(grid->cellHeight * lines) + kRewardsBottomMargin);
  }
  if (rewardsWidget->IsActive()) {
    rewardsWidget->SetActive(false);
    rewardsWidget->SetActive(true);
  }
}

Routine ExpeditionMenu::UpdateTimer() {
  if (finished) {
    UpdateTimerText();
    co_return;
  }
  for (int seconds = 0;; ++seconds) {
    UpdateTimerText();
    if (seconds >= kRefreshSeconds) {
      UpdateRewards();
      seconds = 0;
    }
    co_await RealSeconds(1);
    finished = user->FreeExpeditionInfo->GetAccTime().TotalMinutes() >=
               MasterTable::Const()->FreeExpeditionData->MaxRewardMinutes;
    if (finished) {
      UpdateUI();
      co_return;
    }
  }
}

void ExpeditionMenu::UpdateTimerText() {
  const Ref<FreeExpeditionInfo> expedition = user->FreeExpeditionInfo;
  const Ref<FreeExpeditionData> pace = MasterTable::Const()->FreeExpeditionData;
  const TimeSpan gathered = expedition->GetAccTime();
  const int hours = static_cast<int>(gathered.TotalHours());
  // The gathered time in its short form, then in whole hours, minutes and seconds.
  timeLabel->SetText(
      ClientUtil::GetLocalStr("LABEL_ACCUMULATE_TIME", false, ClientUtil::GetRemainTimeStr(gathered)) + " : " +
      ClientUtil::GetLocalStr("REMAINING_TIME_HOUR", false, hours, gathered.Minutes(), gathered.Seconds()));
  const TimeSpan untilClaim = expedition->StartTime.AddMinutes(pace->MinRewardMinutes) - Util::GetServerTime();
  const bool waiting = untilClaim.ticks > 0;
  remainMinTimeLabel->SetText(ClientUtil::GetRemainTimeStr(untilClaim));
  remainMinTimeLabel->SetActive(waiting);
  claimRewardBtn->SetInteractable(!waiting);
  if (claimBtnSprite) {
    claimBtnSprite->SetColor(waiting || expedition->GetAcquirableRewards().Empty() ? kGrey : Color{1, 1, 1, 1});
  }
  timeProgress->SetValue(static_cast<float>(gathered.TotalMinutes() / pace->MaxRewardMinutes), false);
  rewardableNoti->SetActive(CanOnNoti(*user));
  if (!remainUpdateTimerRoot->IsActive()) return;
  TimeSpan next = lastRewardUpdateTime.AddMinutes(1) - Util::GetServerTime();
  if (next.ticks < 0) next = {};
  remainUpdateRewardTimer->SetText(ClientUtil::GetLocalStr(
      "REMAINING_TIME_HOUR", false, static_cast<int>(next.TotalHours()), next.Minutes(), next.Seconds()));
  if (rewardsWidget->IsActive() && next.TotalSeconds() < 1) UpdateRewards();
}

Routine ExpeditionMenu::UpdateBattleUI() {
  if (const Ref<MasterOutpost> chapter = ShownChapter(*user)) {
    chapterInfo->Apply(chapter);
    chapterCountLabel->SetText(
        ClientUtil::GetLocalStr("LABEL_EXPEDITION_CHAPTER_COUNT", false, user->FreeExpeditionInfo->ClearChapterCount));
    InitCharacters();
    dungeonMonsters = ExpeditionScene::MonsterPool(*chapter);
  }
  while (!finished) {
    for (const std::shared_ptr<ExpeditionChar>& hero : ExpeditionScene::Heroes(createdChars)) {
      ExpeditionScene::Step(hero, dungeonMonsters, charRoot, FrameClock::Delta(), *this,
                            [self = Handle<ExpeditionMenu>(this)](ExpeditionChar& fallen) {
                              if (self) self->DropItemBox(fallen);
                            });
    }
    co_await NextFrame();
  }
}

void ExpeditionMenu::InitCharacters() {
  ExpeditionScene::Clear(createdChars);
  const Ref<FreeExpeditionInfo> expedition = user->FreeExpeditionInfo;
  const List<int>& cardList = expedition->BattleSetting ? expedition->BattleSetting->CardList : List<int>();
  createdChars = ExpeditionScene::PlaceHeroes(ExpeditionScene::DeckHeroes(*user, cardList), cardList,
                                              finished ? finishedCharPos : charPos, charRoot);
  finishedBox->SetActive(finished);
  if (!finished) return;
  After(kCheerDelay, [this] {
    if (sceneClosed) return;
    for (const std::shared_ptr<ExpeditionChar>& hero : createdChars) {
      if (hero->charAnim) hero->charAnim->PlayAnimation("win", true);
    }
  });
}

void ExpeditionMenu::DropItemBox(ExpeditionChar& hero) {
  if (hero.droppedItem || !dropItemTemplate || !hero.monAnim) return;
  hero.droppedItem = true;
  const int count =
      expeditionDropCountMin + Util::RandomInt() % std::max(expeditionDropCountMax - expeditionDropCountMin, 1);
  const Handle<ExpeditionMenu> self = this;
  for (int i = 0; i < count; ++i) {
    const Handle<ExpeditionDropItem> item = Instantiate(dropItemTemplate, dropItemPanel);
    const Vec3 from = dropItemPanel->ToLocal(hero.monAnim->GetNode()->WorldPosition());
    item->Init(from, rewardsWidget->GetNode()->WorldPosition(), hero.charAnim->minSortOrder + 50);
    item->onDestroyAction = [self] {
      if (self) self->dropMoveTargetScale += self->dropTargetScaleIncrease / (self->dropMoveTargetScale * 3);
    };
  }
}

void ExpeditionMenu::OnFixedStep() {
  if (std::fabs(dropMoveTargetScale - 1) < 0.001f) return;
  dropMoveTargetScale = std::clamp(dropMoveTargetScale - dropTargetScaleDecrease, 1.0f, 1.3f);
  if (scaleEffectTarget) scaleEffectTarget->SetLocalScale(dropMoveTargetScale);
}

// The menu can be reached before the server has answered with the player's first expedition (a lost answer, a way
// in other than the map's token): until it has, the expedition's buttons do nothing, and the answer fills the menu.
bool ExpeditionMenu::HasExpedition() const { return user && user->FreeExpeditionInfo; }

void ExpeditionMenu::ShowRewardedInfo() {
  if (!HasExpedition()) return;
  rewardsWidget->SetActive(true);
  UpdateRewards();
}

void ExpeditionMenu::CloseRewardedInfo() { rewardsWidget->SetActive(false); }

void ExpeditionMenu::EndExpedition() {
  if (!HasExpedition()) return;
  const List<Ref<GeneralReward>> rewards = user->FreeExpeditionInfo->GetAcquirableRewards();
  if (rewards.Empty())
    return SendToFather(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("TOAST_EXPEDITION_NO_REWARD")});
  const auto has = [&](const std::string& type) {
    return rewards.Any([&](const Ref<GeneralReward>& reward) { return reward->RewardType == type; });
  };
  const Handle<ExpeditionMenu> self = this;
  const auto checkRunes = [self, runes = has("Rune")] {
    if (!self) return;
    if (runes && AtLimit(*self->user, "Rune")) {
      return ClientUtil::ShowConfirmDungeonPopup(self->user, self, "Rune", [self] {
        if (self) self->OpenResult(-1);
      });
    }
    self->OpenResult(-1);
  };
  if (has("SoulStone") && AtLimit(*user, "SoulStone")) {
    return ClientUtil::ShowConfirmDungeonPopup(user, this, "SoulStone", checkRunes);
  }
  checkRunes();
}

void ExpeditionMenu::OpenResult(int saveIndex) {
  ClientUtil::LoadScene<ExpeditionResult>(
      "ExpeditionResult",
      [player = user, saveIndex](Handle<ExpeditionResult> result) {
        result->saveBattleSettingIndex = saveIndex;
        result->Init(player);
      },
      this);
}

void ExpeditionMenu::ShowExpeditionSettingPopup() {
  if (!HasExpedition()) return;
  ClientUtil::LoadScene<ExpeditionSettingPopup>(
      "ExpeditionSettingPopup",
      [player = user, self = Handle<ExpeditionMenu>(this)](Handle<ExpeditionSettingPopup> popup) {
        popup->Init(player, self);
      },
      this);
}

void ExpeditionMenu::OnSaveExpeditionSetting(int settingIndex) {
  if (!HasExpedition() || settingIndex == -1 || settingIndex == user->FreeExpeditionInfo->BattleSettingIndex) return;
  OpenResult(settingIndex);
}

void ExpeditionMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  const std::string senderName = sender ? sender->GetName() : "";
  switch (msg) {
    using enum EPopupMsg;
    case UserInfoUpdated:
    case NewUserInfoReceived:
      if (!sceneClosed) UpdateUI();
      break;
    case Opened:
      if (senderName == "ExpeditionResult" && !finished) {
        finished = true;
        InitCharacters();
      }
      // The figures are drawn by their own order, above any screen: they wait behind what opens over the menu.
      charRoot->SetActive(false);
      break;
    case Closed:
      if (senderName == "ExpeditionResult") finished = false;
      if (GetPopups().Empty()) charRoot->SetActive(true);
      break;
    case GoToWorldMap: Close(); break;
    default: break;
  }
}

void ExpeditionMenu::Close() {
  GameModMenu::Close();
  dropMoveTargetScale = 1;
  if (scaleEffectTarget) scaleEffectTarget->SetLocalScale(1);
  if (father) SendToFather(EPopupMsg::TopBarExtra, {false});
}

// ---- The token ----

void ExpeditionToken::OnCreate() {
  GameContentToken::OnCreate();
  if (timer) timer->SetActive(false);
}

void ExpeditionToken::UpdateUserData(const Ref<UserInfo>& player) {
  GameContentToken::UpdateUserData(player);
  const double minutes = player->FreeExpeditionInfo ? player->FreeExpeditionInfo->GetAccTime().TotalMinutes() : 0;
  if (notiIcon) notiIcon->SetActive(!IsLocked() && ExpeditionMenu::CanOnNoti(*player));
  if (maxRewardNoti) {
    maxRewardNoti->SetActive(!IsLocked() && minutes >= MasterTable::Const()->FreeExpeditionData->MaxRewardMinutes);
  }
  if (timer) timer->SetActive(false);
}

void ExpeditionToken::OnClick() {
  if (NeedsFirstExpedition()) return StartFirst([this] { GameContentToken::OnClick(); });
  GameContentToken::OnClick();
}

void ExpeditionToken::OpenExpedition() {
  if (NeedsFirstExpedition()) return StartFirst([this] { OpenMode(); });
  OpenMode();
}

bool ExpeditionToken::NeedsFirstExpedition() const {
  const Ref<UserInfo> player = AppServices::CurrentUser();
  const Ref<FreeExpeditionInfo> held = player ? player->FreeExpeditionInfo : nullptr;
  return !IsLocked() && player && (!held || held->RewardsByTime.Empty());
}

void ExpeditionToken::StartFirst(std::function<void()> then) {
  AppServices::Get().WaitBoxOn();
  const Handle<ExpeditionToken> self = this;
  AppServices::CurrentUser()->CallCloudFunction("InitFreeExpedition", {}, [self, then](const CloudResult& result) {
    AppServices::Get().WaitBoxOff();
    if (!self) return;
    if (!result.Succeeded()) return AppServices::Get().Toast(ClientUtil::GetLocalStr(result.ErrNo()));
    then();
  });
}

// ---- The result ----

void ExpeditionResult::Open(const PopupListener& listener) {
  ScenePopupController::Open(listener);
  SendToFather(EPopupMsg::FFMode, {true});
  oriBGM = SoundManager::Instance()->GetCurMusicClipName();
}

void ExpeditionResult::Close() {
  ScenePopupController::Close();
  SendToFather(EPopupMsg::FFMode, {false});
  SendToFather(EPopupMsg::NewUserInfoReceived, {});
  if (!oriBGM.empty()) SoundManager::Instance()->PlayMusic(oriBGM, true);
}

void ExpeditionResult::Init(const Ref<UserInfo>& player) {
  user = player;
  StartRoutine(Show(), "Show");
}

Routine ExpeditionResult::Show() {
  const Ref<FreeExpeditionInfo> free = user->FreeExpeditionInfo;
  const Ref<ExpeditionInfo> away = user->ExpeditionInfo;
  const Ref<BattleSetting> deck = timed ? away->BattleSetting : free->BattleSetting;
  rewardList->Init({}, deck->CardBackID, "Default");
  chapterName->SetText(ClientUtil::GetLocalStr("ExpeditionEnd"));
  userNameExpBar->Init(user, this);
  winLose->Init(true);
  co_await Seconds(1.5f);

  int price = 0;
  if (timed) {
    price = OutpostRules::PickSwapPrice(away->DungeonStamina);
  } else {
    const List<Ref<GeneralReward>> rewards = free->GetAcquirableRewards();
    const Ref<GeneralReward> gold =
        rewards.Find([](const Ref<GeneralReward>& reward) { return reward->RewardType == "Gold"; });
    price = ExpeditionRules::FreeExpeditionSwapPrice(gold ? gold->RewardValue : 0);
  }
  threeCardPicker->Init(this, user, "FriendPoint", price, deck->CardList, deck->CardTrSkillIdxList, "Default");
  List<Ref<CardInfo>> cards;
  for (const int place : timed ? away->PreDefinedThreeCards : free->PreDefinedThreeCards) {
    if (const Ref<CardInfo> card = user->GetCardInfo(deck->CardList.GetOr(place, -1))) cards.Add(card);
  }
  if (timed) {
    co_await threeCardPicker->Peek(cards, true, away);
  } else {
    co_await threeCardPicker->Peek(cards, true, free);
  }
}

void ExpeditionResult::SendBattleEnd(const List<int>& discardIndex, bool freeMulligan, bool byAd) {
  SendToFather(EPopupMsg::WaitBoxOn, {});
  Dict params{{"FreeMulligan", freeMulligan}, {"Rejected", discardIndex}, {"ByAd", byAd}};
  if (!timed) params.Set("SaveBattleSettingIndex", saveBattleSettingIndex);
  const Handle<ExpeditionResult> self = this;
  user->CallCloudFunction(timed ? "ExpeditionEnd" : "FreeExpeditionEnd", params, [self](const CloudResult& result) {
    if (!self || self->sceneClosed) return AppServices::Get().WaitBoxOff();
    self->SendToFather(EPopupMsg::WaitBoxOff, {});
    if (!result.Succeeded()) return ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr(result.ErrNo()), self);
    self->StartRoutine(self->OnBattleEndComplete(result.reply));
  });
}

Routine ExpeditionResult::OnBattleEndComplete(Dict data) {
  const auto rewards = New<RewardData>();
  rewards->Apply(data, user);
  List<Value> popups;
  for (int index = rewards->extraRewards.Count() - 1; index >= 0; --index) {
    const Value& entry = rewards->extraRewards[index];
    const Value name = entry.IsMap() ? entry.AsMap().GetOr("Name") : Value();
    if (name == Value("ThreeStarReward") || name == Value("ChapterClearReward") || name == Value("ChapterStarReward")) {
      popups.Add(rewards->extraRewards.RemoveAt(index));
    }
  }
  if (const Value* gameUser = data.Find("GameUser"); gameUser && gameUser->IsMap()) {
    Util::CopySameNameValues(gameUser->AsMap(), user);
    user->ApplyLocalData();
  }
  threeCardPicker->BlockCardInput();
  if (timed) {
    co_await threeCardPicker->Mulligan(rewards->mulliganCards, user->ExpeditionInfo);
  } else {
    co_await threeCardPicker->Mulligan(rewards->mulliganCards, user->FreeExpeditionInfo);
  }
  co_await userNameExpBar->ShowUserExpGauge(user);
  threeCardPicker->Hide();
  co_await rewardList->Show(rewards, true);
  if (!popups.Empty()) {
    co_await Seconds(0.25f);
    for (const Value& entry : popups) co_await ClientUtil::ShowRewardPopup(this, List<Value>{entry});
  }
  SendToFather(EPopupMsg::FFMode, {false});
  SendToFather(EPopupMsg::ShowBackBtnUILayer, {Value(Ref<Object>(this))});
  canClose = true;
}

void ExpeditionResult::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  if (msg == EPopupMsg::ThreeCardPickerClaim) {
    SendBattleEnd(param.GetOr(0).To<List<int>>(), param.GetOr(1, false).To<bool>(), param.GetOr(2, false).To<bool>());
  }
}

// ---- The party of the next expedition ----

void ExpeditionSettingPopup::Init(const Ref<UserInfo>& player, const Handle<ExpeditionMenu>& menu) {
  user = player;
  expeditionMenu = menu;
  const auto& rows = MasterTable::Instance().MasterFreeExpeditionReward;
  minChapter = 0;
  for (int i = 0; i < rows.Count(); ++i)
    minChapter = i == 0 ? rows[i]->ChapterCount : std::min(minChapter, rows[i]->ChapterCount);
  battleSettingSelector->Apply(user, this, user->FreeExpeditionInfo->BattleSettingIndex);
  showTargetChapterCount = std::max(minChapter, user->GetClearChapterCount());
  UpdateShowTargetChapter();
  const TimeSpan out = Util::GetServerTime() - user->FreeExpeditionInfo->StartTime;
  saveButton->SetInteractable(out.TotalMinutes() >= MasterTable::Const()->FreeExpeditionData->MinRewardMinutes);
  SendToFather(EPopupMsg::ShowBackBtnUILayer, {Value(Ref<Object>(this))});
  StopRoutine("UpdateTimer");
  StartRoutine(UpdateTimer(), "UpdateTimer");
}

void ExpeditionSettingPopup::UpdateShowTargetChapter() {
  showTargetChapterCount = std::max(showTargetChapterCount, minChapter);
  chapterLabel->SetText(ClientUtil::GetLocalStr("CODE_CHAPTER_SIMPLE", false, showTargetChapterCount));
  UpdateRewards();
}

void ExpeditionSettingPopup::SubChapterCount() {
  --showTargetChapterCount;
  UpdateShowTargetChapter();
}

void ExpeditionSettingPopup::AddChapterCount() {
  ++showTargetChapterCount;
  UpdateShowTargetChapter();
}

void ExpeditionSettingPopup::UpdateRewards() {
  itemBoxTemplate->SetActive(false);
  targetRewardInfo = MasterFreeExpeditionReward::GetTargetExpeditionReward(showTargetChapterCount);
  if (!targetRewardInfo) return;
  const List<Dict> guaranteed =
      targetRewardInfo->Items.Where([](const Dict& item) { return item.GetOr("ItemAmount", 0).To<double>() >= 1; });
  const List<Dict> chances =
      targetRewardInfo->Items.Where([](const Dict& item) { return item.GetOr("ItemAmount", 0).To<double>() < 1; });
  SetItemGrid(guaranteeRewardGrid, createdGuaranteeItems, guaranteed);
  SetItemGrid(chanceRewardGrid, createdChanceItems, chances);
  // The chances scroll only once they fill three lines.
  if (const Handle<Grid> grid = chanceRewardGrid.As<Grid>(); grid && chanceItemScrollView) {
    chanceItemScrollView->draggable = ClientUtil::GetLineCount(grid) >= 3;
    chanceItemScrollView->ResetPosition();
  }
}

void ExpeditionSettingPopup::SetItemGrid(const Handle<LayoutContainer>& grid, List<Handle<ItemBox>>& boxes,
                                         const List<Dict>& items) {
  for (int i = 0; i < std::max(items.Count(), boxes.Count()); ++i) {
    const Handle<ItemBox> box = BoxAt(boxes, i, itemBoxTemplate, grid);
    box->SetActive(i < items.Count());
    if (i < items.Count()) SetItemBox(box, items[i]);
  }
  grid->Reposition();
}

void ExpeditionSettingPopup::SetItemBox(const Handle<ItemBox>& box, const Dict& item) {
  const std::string type = item.GetOr("ItemType").ToString();
  box->SetBox(type, 0, -1);
  box->gemNum->SetText(ExpeditionScene::AmountText(item.GetOr("ItemAmount", 0).To<double>()));
  if (type == "RandomRune" && box->tooltip) {
    box->tooltip->SetDesc(
        ClientUtil::GetLocalStr("LABEL_ACQUIRABLE_RUNE_LEVEL", false,
                                std::min(targetRewardInfo->LevelStandard + 3, targetRewardInfo->MaxRuneLevel)));
    box->tooltip->SetEnabled(true);
  }
}

void ExpeditionSettingPopup::SaveExpeditionSetting() {
  const int chosen = battleSettingSelector->battleSettingIndex;
  Close();
  if (expeditionMenu) expeditionMenu->OnSaveExpeditionSetting(chosen);
}

Routine ExpeditionSettingPopup::UpdateTimer() {
  while (true) {
    const TimeSpan remaining =
        user->FreeExpeditionInfo->StartTime.AddMinutes(MasterTable::Const()->FreeExpeditionData->MinRewardMinutes) -
        Util::GetServerTime();
    remainMinTimeLabel->SetText(ClientUtil::GetRemainTimeStr(remaining));
    saveButton->SetInteractable(remaining.ticks <= 0);
    remainMinTimeLabel->SetActive(remaining.ticks > 0);
    co_await RealSeconds(1);
  }
}

int ExpeditionChapterList::ShownStamina(float ratio, int baseStamina) {
  return ToInt32(RoundHalfEven(static_cast<double>(ratio) * baseStamina * ExpeditionRules::kStaminaSteps));
}

void ExpeditionChapterList::Init(const Ref<UserInfo>& player, int chapterID, int level, float ratio,
                                 std::function<void(int, int)> select) {
  user = player;
  staminaRatio = ratio;
  onSelect = std::move(select);
  selectedChapterID = chapterID;
  selectedHardLevel = hardLevel = level;
  UpdateUI();
}

void ExpeditionChapterList::UpdateUI() {
  const int reached = user->GetLastOutpostID(hardLevel, true);
  List<Ref<MasterOutpost>> chapters = MasterTable::Instance().MasterOutpost.Where(
      [reached](const Ref<MasterOutpost>& outpost) { return outpost->ID <= reached; });
  chapters.Reverse();
  chapterList->Apply(chapters, user, Handle<ScenePopupController>(this));
  const int stamina = user->CurStamina();
  for (const Handle<UIListItemChapter>& row : chapterList->GetAllItems<UIListItemChapter>()) {
    row->onChosen = [this](const Handle<UIListItemChapter>& chosen) { Select(chosen); };
    row->UpdateUserInfo(user, hardLevel, -1);
    const bool selected = selectedHardLevel == hardLevel && row->data->ID == selectedChapterID;
    const bool eligible = row->star->GetCount() > 2 || (hardLevel == 0 && row->data->ID == 0);
    const float c = eligible ? 1.0f : 0.5f;
    const Color dim{c, c, c, 1};
    if (const Handle<BasicSprite> look = row->Get<BasicSprite>()) look->SetColor(dim);
    const Handle<Node> priceNode = row->GetNode()->Find("Stamina");
    const Handle<Label> price = priceNode ? priceNode->Get<Label>() : Handle<Label>();
    if (price) {
      price->SetColor(dim);
      const int shown = ShownStamina(staminaRatio, ExpeditionRules::BaseStamina(*row->data, hardLevel));
      price->SetText(Format("[{0}]{1}[-]", stamina < shown ? "FF0000" : "FFFFFF", shown));
    }
    row->chapterNumber->SetColor(selected ? Color{0, 1, 0, 1} : dim);
    row->title->SetColor(selected ? Color{0, 1, 0, 1} : dim);
  }
  for (int i = 0; i < hardLevelButtons.Count(); ++i) {
    const Ref<HardLevelButton> button = hardLevelButtons[i];
    button->selected->SetActive(i == hardLevel);
    if (i == 0) continue;
    const Ref<MasterHardOutpost> row = FindRow(MasterTable::Instance().MasterHardOutpost,
                                               [i](const MasterHardOutpost& hard) { return hard.HardLevel == i; });
    const bool open = row && row->ReqOutpostID < user->GetLastOutpostID(i - 1, true);
    button->icon->SetActive(open);
    button->locked->SetActive(!open);
  }
  if (scrollView) scrollView->ResetPosition();
}

void ExpeditionChapterList::Select(const Handle<UIListItemChapter>& row) {
  if (row->star->GetCount() > 2) {
    const auto select = onSelect;
    const int chapter = row->data->ID;
    const int level = hardLevel;
    Close();
    if (select) select(chapter, level);
    return;
  }
  SendToFather(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("REQ_THREE_STAR")});
}

void ExpeditionChapterList::ChangeHardLevel(int level) {
  if (level == hardLevel) return;
  if (level > 0) {
    const Ref<MasterHardOutpost> row =
        FindRow(MasterTable::Instance().MasterHardOutpost,
                [level](const MasterHardOutpost& hard) { return hard.Enabled && hard.HardLevel == level; });
    if (!row) return;
    if (row->ReqOutpostID >= user->GetLastOutpostID(level - 1, true)) {
      SendToFather(
          EPopupMsg::RequireToastMsg,
          {level == 1 ? ClientUtil::GetLocalStr("CODE_REQ_CHAPTER", false, row->ReqOutpostID + 1)
                      : ClientUtil::GetLocalStr("CODE_REQ_CHAPTER2", false, row->ReqOutpostID + 1,
                                                ClientUtil::GetLocalStr(Format("HardOutpost{0}", level - 1)))});
      return;
    }
  }
  hardLevel = level;
  UpdateUI();
}

// ---- The timed expedition's menu ----

namespace {

constexpr const char* kLastLevelKey = "LAST_EXPEDITION_HARD_LEVEL";

// The last enabled chapter with three stars in every dungeon at the level, 0 when there is none.
int LastThreeStarChapter(const Ref<UserInfo>& user, int level) {
  int found = 0;
  for (const Ref<MasterOutpost>& chapter : MasterTable::Instance().MasterOutpost) {
    if (chapter->Enabled && OutpostToken::GetClearRate(chapter, user, level) >= 1) found = chapter->ID;
  }
  return found;
}

}  // namespace

void ExpeditionMenu_OLD::Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) {
  GameModMenu::Init(player, record, locked);
  rewardTemplate->SetActive(false);
  hardLevel = Preferences::GetInt(kLastLevelKey, 0);
  chapterID = LastThreeStarChapter(user, hardLevel);
  readyState->SetActive(true);
  battleSettingSelector->Apply(user, this, user->ExpeditionInfo ? user->ExpeditionInfo->BattleSettingIndex : 0);
  if (battleSettingSelector->comfortLevel) battleSettingSelector->comfortLevel->SetActive(false);
  UpdateUI();
  if (father) SendToFather(EPopupMsg::TopBarExtra, {true, List<Value>{"SoulStone", "DarkPiece"}});
}

void ExpeditionMenu_OLD::Close() {
  GameModMenu::Close();
  if (father) SendToFather(EPopupMsg::TopBarExtra, {false});
}

void ExpeditionMenu_OLD::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  GameModMenu::OnMessage(sender, msg, param);
  if (msg == EPopupMsg::UserInfoUpdated) UpdateUI();
  // The figures are drawn by their own order, above any screen: they wait behind what opens over the menu.
  if (msg == EPopupMsg::Opened || (msg == EPopupMsg::Closed && GetPopups().Empty())) {
    ingCharRoot->SetActive(msg == EPopupMsg::Closed);
    resultCharRoot->SetActive(msg == EPopupMsg::Closed);
  }
}

void ExpeditionMenu_OLD::UpdateUI() {
  const Ref<ExpeditionInfo> away = user->ExpeditionInfo;
  const bool ready = !away || away->Rewarded;
  const bool running = !ready && user->ExpeditionStartedAt.AddMinutes(away->Duration) > Util::GetServerTime();
  readyState->SetActive(ready);
  ingState->SetActive(running);
  resultState->SetActive(!ready && !running);
  if (ready) ExpeditionScene::Clear(createdIngChars);
  if (ready || running) {
    for (const Handle<SpriteAnimation>& figure : createdResultChars) {
      if (figure) Destroy(figure->GetNode());
    }
    createdResultChars.Clear();
  }
  if (running) return ShowIng();
  if (!ready) return ShowResult();

  const Ref<MasterOutpost> chapter = MasterTable::Instance().MasterOutpost[chapterID];
  chapterInfo->Apply(chapter);
  UpdateOutpostDifficulty(outpostDifficulty, hardLevel);
  minStamina = ExpeditionRules::BaseStamina(*chapter, hardLevel);
  maxStamina = ExpeditionRules::kStaminaSteps * minStamina;
  slider->numberOfSteps = maxStamina + 1;
  UpdateRewards();
  if (first) {
    first = false;
    slider->SetValue(0.5f, false);
  }
  OnSliderValueChanged();
}

void ExpeditionMenu_OLD::ShowIng() {
  const Ref<ExpeditionInfo> away = user->ExpeditionInfo;
  const Ref<MasterOutpost> chapter = MasterTable::Instance().MasterOutpost[away->ChapterID];
  chapterInfoIng->Apply(chapter);
  UpdateOutpostDifficulty(outpostDifficultyIng, away->HardLevel);
  StopRoutine("UpdateTimer");
  StartRoutine(UpdateTimer(), "UpdateTimer");
  if (!createdIngChars.Empty()) return;
  monsterPool = ExpeditionScene::MonsterPool(*chapter);
  ingCharPos->SetActive(false);
  const List<int>& cardList = away->BattleSetting ? away->BattleSetting->CardList : List<int>();
  createdIngChars =
      ExpeditionScene::PlaceHeroes(ExpeditionScene::DeckHeroes(*user, cardList), cardList, ingCharPos, ingCharRoot);
  StopRoutine("RunIngScene");
  StartRoutine(RunIngScene(), "RunIngScene");
}

void ExpeditionMenu_OLD::ShowResult() {
  const Ref<ExpeditionInfo> away = user->ExpeditionInfo;
  chapterInfoResult->Apply(MasterTable::Instance().MasterOutpost[away->ChapterID]);
  UpdateOutpostDifficulty(outpostDifficultyResult, away->HardLevel);
  resultCharPos->SetActive(false);
  if (!createdResultChars.Empty()) return;
  if (const Handle<Node> box = resultCharPos->Find("Box")) {
    if (const Handle<SpriteAnimation> mine = CharacterManager::Instance()->CreateCharacter("Mine_2")) {
      mine->GetNode()->SetParent(resultCharRoot);
      ClientUtil::InitTransform(mine->GetNode());
      mine->GetNode()->SetWorldPosition(box->WorldPosition());
      mine->ShadowOn();
      mine->GetNode()->SetLayerWithChildren(resultCharRoot->Layer());
      createdResultChars.Add(mine);
    }
  }
  // Every owned card of the deck cheers, monsters' pictures too.
  List<Ref<CardInfo>> cards;
  const List<int>& cardList = away->BattleSetting ? away->BattleSetting->CardList : List<int>();
  for (const int id : cardList) {
    if (const Ref<CardInfo> card = user->GetCardInfo(id)) cards.Add(card);
  }
  for (const std::shared_ptr<ExpeditionChar>& hero :
       ExpeditionScene::PlaceHeroes(Util::Randomize(cards), cardList, resultCharPos, resultCharRoot)) {
    createdResultChars.Add(hero->charAnim);
  }
  createdResultChars.Sort([](const Handle<SpriteAnimation>& a, const Handle<SpriteAnimation>& b) {
    return a->GetNode()->WorldPosition().y > b->GetNode()->WorldPosition().y;
  });
  for (int i = 0; i < createdResultChars.Count(); ++i) createdResultChars[i]->SetSort(1 + 100 * i);
  After(kCheerDelay, [this] {
    if (sceneClosed) return;
    for (const Handle<SpriteAnimation>& figure : createdResultChars) {
      if (figure) figure->PlayAnimation("win", true);
    }
  });
}

Routine ExpeditionMenu_OLD::RunIngScene() {
  while (!createdIngChars.Empty()) {
    for (const std::shared_ptr<ExpeditionChar>& hero : ExpeditionScene::Heroes(createdIngChars)) {
      ExpeditionScene::Step(hero, monsterPool, ingCharRoot, FrameClock::Delta(), *this, [](ExpeditionChar&) {});
    }
    co_await NextFrame();
  }
}

Routine ExpeditionMenu_OLD::UpdateTimer() {
  const DateTime end = user->ExpeditionStartedAt.AddMinutes(user->ExpeditionInfo->Duration);
  for (;;) {
    const TimeSpan left = end - Util::GetServerTime();
    timer->SetText(ClientUtil::GetRemainTimeStr(left));
    if (left.ticks <= 0) {
      UpdateUI();
      co_return;
    }
    co_await Seconds(1);
  }
}

int ExpeditionMenu_OLD::GetUseStamina() const {
  return ToInt32(RoundHalfEven(static_cast<double>(slider->GetValue()) * maxStamina));
}

std::string ExpeditionMenu_OLD::GetDurationStr() const {
  const int minutes =
      ToInt32(RoundHalfEven(static_cast<double>(slider->GetValue()) * ExpeditionRules::kLongestMinutes));
  if (minutes % 60 != 0) return ClientUtil::GetLocalStr("CODE_HOUR_MINUTE", false, minutes / 60, minutes % 60);
  return ClientUtil::GetLocalStr("CODE_HOUR", false, minutes / 60);
}

void ExpeditionMenu_OLD::OnSliderValueChanged() {
  if (maxStamina <= 0) return;
  const float least = static_cast<float>(minStamina) / static_cast<float>(maxStamina);
  if (slider->GetValue() < least) slider->SetValue(least, false);
  const int use = GetUseStamina();
  const int stamina = user->CurStamina();
  curStamina->SetText(ToText(use));
  curStamina->SetColor(stamina >= use ? Color{1, 1, 1, 1} : Color{1, 0, 0, 1});
  minBtn->SetInteractable(minStamina < use);
  maxBtn->SetInteractable(use < std::min(stamina, maxStamina));
  duration->SetText(ClientUtil::GetLocalStr("CODE_EXPEDITION_TIME", false, GetDurationStr()));
  const double ratio = ExpeditionRules::RewardRatio(use, minStamina);
  for (int i = 0; i < rewardInfoList.Count(); ++i) {
    if (rewardInfoList[i]->RewardValue > 0)
      createdItems[i]->gemNum->SetText(
          Format("{0:#,##0}", static_cast<int64_t>(std::floor(ratio * rewardInfoList[i]->RewardValue))));
  }
}

void ExpeditionMenu_OLD::UpdateRewards() {
  const MasterTable& tables = MasterTable::Instance();
  const Ref<MasterOutpost> chapter = tables.MasterOutpost[chapterID];
  const Ref<MasterOutpostDungeon> last = tables.MasterOutpostDungeon[chapter->Dungeons.Last()];
  double runeLevel = last->RuneLevelStandard;
  double darkPiece = MasterTable::Const()->DefaultDarkPieceStandard;
  if (hardLevel >= 1) {
    if (const Ref<MasterHardOutpost> row = OutpostRules::HardLevelRow(hardLevel)) {
      darkPiece = row->DarkPieceStandard;
      runeLevel += row->AddRuneLevelStandard;
    }
  }
  rewardInfoList.Clear();
  rewardInfoList.Add(New<GeneralReward>("Gold", ExpeditionRules::BaseGold(*chapter, hardLevel)));
  rewardInfoList.Add(New<GeneralReward>("CardExp", ExpeditionRules::BaseCardExp(*chapter, hardLevel)));
  rewardInfoList.Add(New<GeneralReward>("RandomRune", -1));
  if (user->CheckOpen("Raid")) rewardInfoList.Add(New<GeneralReward>("SoulStone", -1));
  if (darkPiece > 0) rewardInfoList.Add(New<GeneralReward>("DarkPiece", -1));
  for (const char* type : {"FireGem", "WaterGem", "EarthGem", "SuperGem", "Cash"})
    rewardInfoList.Add(New<GeneralReward>(type, -1));
  rewardInfoList.Add(New<GeneralReward>("CardPiece", -1, 0));
  rewardInfoList.Add(New<GeneralReward>("EquipEnchantScroll2", -1));

  const bool runesFull = AtLimit(*user, "RandomRune");
  for (int i = 0; i < std::max(rewardInfoList.Count(), createdItems.Count()); ++i) {
    const Handle<ItemBox> box = BoxAt(createdItems, i, rewardTemplate, rewardGrid);
    box->SetActive(i < rewardInfoList.Count());
    if (i >= rewardInfoList.Count()) continue;
    const Ref<GeneralReward>& reward = rewardInfoList[i];
    box->SetBox(reward);
    const std::string& type = reward->RewardType;
    if (type == "RandomRune") {
      box->gemNum->SetText(runesFull ? kMaxMark : DungeonDetailInfo::GetRuneDropLevelStr(runeLevel, 70));
      if (box->gemImg) box->gemImg->SetColor(runesFull ? kGrey : Color{1, 1, 1, 1});
    } else if (reward->RewardValue < 1) {
      box->gemNum->SetText("?");
    }
    if (type == "SoulStone" || type == "DarkPiece") {
      const bool full = AtLimit(*user, type);
      if (box->gemImg) box->gemImg->SetColor(full ? kGrey : Color{1, 1, 1, 1});
      if (full) box->gemNum->SetText(kMaxMark);
    }
    const std::string key = type == "RandomRune" ? "TOOLTIP_RUNE_DROP" : TooltipOf(type);
    if (!key.empty() && box->tooltip) {
      box->tooltip->TOOLTIP_STRING = key;
      box->tooltip->SetEnabled(true);
    }
  }
  rewardGrid->Reposition();
}

void ExpeditionMenu_OLD::SetMax() {
  slider->SetValue(static_cast<float>(std::min(user->CurStamina(), maxStamina)) / static_cast<float>(maxStamina),
                   false);
  OnSliderValueChanged();
}

void ExpeditionMenu_OLD::SetMin() {
  slider->SetValue(static_cast<float>(minStamina) / static_cast<float>(maxStamina), false);
  OnSliderValueChanged();
}

void ExpeditionMenu_OLD::SelectArea() {
  const Handle<ExpeditionMenu_OLD> self = this;
  ClientUtil::LoadScene<ExpeditionChapterList>(
      "ExpeditionChapterList",
      [self](Handle<ExpeditionChapterList> list) {
        if (!self) return;
        list->Init(self->user, self->chapterID, self->hardLevel, self->slider->GetValue(), [self](int id, int level) {
          if (!self) return;
          self->chapterID = id;
          self->hardLevel = level;
          self->UpdateUI();
          Preferences::SetInt(kLastLevelKey, level);
        });
      },
      this);
}

void ExpeditionMenu_OLD::EndExpedition() {
  const Ref<UserInfo> player = user;
  ClientUtil::LoadScene<ExpeditionResult>(
      "ExpeditionResult",
      [player](Handle<ExpeditionResult> result) {
        result->timed = true;
        result->Init(player);
      },
      this);
}

void ExpeditionMenu_OLD::StartExpedition() {
  if (OutpostToken::GetClearRate(MasterTable::Instance().MasterOutpost[chapterID], user, hardLevel) < 1) {
    SendToFather(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("REQ_THREE_STAR")});
    return;
  }
  if (user->CurStamina() < GetUseStamina()) {
    OpenStaminaChargingStation(user, this);
    return;
  }
  const Handle<ExpeditionMenu_OLD> self = this;
  ClientUtil::ShowYesNoPopupBox(
      ClientUtil::GetLocalStr("CONFIRM_EXPEDITION_START", false, GetDurationStr(), curStamina->GetText()), this,
      [self] {
        if (self) self->SendStart();
      });
}

void ExpeditionMenu_OLD::SendStart() {
  Dict params;
  params.Set("ChapterID", chapterID);
  params.Set("HardLevel", hardLevel);
  params.Set("BattleSettingIndex", battleSettingSelector->battleSettingIndex);
  params.Set("StaminaRatio", static_cast<double>(slider->GetValue()));
  params.Set("PurchaseID", NewPurchaseId());  // a start sent again after a lost answer sets out once
  const Handle<ExpeditionMenu_OLD> self = this;
  user->CallCloudFunction("ExpeditionStart", params, [self](const CloudResult& result) {
    if (!self || self->sceneClosed) return;
    if (!result.Succeeded()) {
      self->SendToFather(EPopupMsg::ShowBattleLoading, {false});
      return ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr(result.ErrNo()), self);
    }
    self->UpdateUI();
    if (const Value* guild = result.reply.Find("GuildSkillRewards"); guild && guild->IsList())
      ClientUtil::ShowGuildSkillRewardToast(self, guild->AsList());
    self->OnMessage(nullptr, EPopupMsg::NewUserInfoReceived, {});
  });
}

#pragma once

#include "battle/view/widgets/battle_board.h"
#include "platform/audio/audio_clip.h"

class Gauge;
class Grid;
class Label;
class MonsterSkillView;
class Picture;
class PositionTweener;
class Table;
class UserBuffIcon;
class UserbuffTooltip;
struct BattleUser;
struct GameMessage;
struct Skill;
struct UserBuff;

// The player's side of the board: hit points and shield, mana, buffs, active skills, and the warning of a deadly turn.
// It keeps the values it shows, so that it can move from the old ones to the new.
class UserInfoViewer : public Component {
 public:
  Handle<Gauge> hpBar;
  Handle<Gauge> manaBar;
  Handle<Gauge> hpGuideBar;  // trails behind damage and runs ahead of healing
  Handle<Gauge> shieldBar;
  Handle<Label> hpText;
  Handle<Label> hpTextForScouter;
  Handle<Grid> userActivatedSkillIcons;
  Handle<Table> userBuffTable;
  Handle<Picture> skillIconTemplate;
  Handle<UserBuffIcon> userBuffTemplate;
  List<Handle<Node>> barImgs;  // they shorten with the maximum
  Handle<Node> manaballCreateEffTemplate;
  Handle<Node> manaBallTemplate;
  Handle<UserbuffTooltip> userBuffTooltip;
  Ref<BattleUser> userInfo;  // [optional]
  int64_t currentHP = 0;
  int64_t maxHP = 0;
  int64_t shield = 0;
  Handle<Node> dangerRed;
  List<Ref<AudioClip>> soundDamaged;  // light, heavy, and more than is left
  Ref<AudioClip> soundWarning;
  Ref<AudioClip> soundMana;
  int64_t expectedHP = 0;  // after the monsters' coming turn
  int64_t expectedMaxHP = 0;
  Handle<MonsterSkillView> monsterSkillView;

  void Init(const Handle<BattleBoard>& gameView);
  void UpdateInfo(const Ref<BattleUser>& battleUser);
  void UpdateHealthShieldBar(const Ref<BattleUser>& user);
  void UpdateHealthShieldBar(int64_t hp, int64_t shieldValue, int64_t maxHealth, bool guide);
  void UpdateUserShieldInfo() { UpdateHealthShieldBar(currentHP, shield, maxHP, true); }
  Routine OnDamaged(int64_t hp, int64_t maxHealth, int64_t newShield);
  Routine OnRecover(int64_t recover);
  void previewingRecover(int64_t recover);  // 0 ends the preview
  Routine UpdateGaugeRoutine(int64_t newMax, int64_t newCurr, float animFrame);

  void UpdateHPWarning() { UpdateHPWarning(currentHP, maxHP, shield); }
  void UpdateHPWarning(int64_t hp, int64_t maxHealth, int64_t shieldValue);
  void HPWaringOnOff(bool on);

  Routine AddManaRoutine(Handle<Node> origin, Ref<GameMessage> m);
  void OnManaballFin(const Ref<GameMessage>& m);  // each message counts once, and none after a later one
  void OnManaballFinFull();

  void StartScouter();
  void EndScouter();
  void SetScouter(bool show);

  void UpdateSkillIcons(const List<Ref<Skill>>& skills);
  void ClearSkillIcons();
  void UpdateUserMagicIcon(const List<Ref<UserBuff>>& buffs);
  void AddUserBuffIcon(const Ref<UserBuff>& buff);
  void BeginBuffTouch() { touched_ = true; }
  void EndBuffTouch() { touched_ = false; }

 protected:
  void OnCreate() override;

 private:
  void OnFrame() override { HandleTouch(); }
  void WriteHP(int64_t hp);
  void OnDamagedSound(int64_t loss);
  void StartShake();
  void EndShake();
  void PlayWarning();
  void HandleTouch();
  void UpdateHoveredIcon(int buffID, bool on);

  Handle<PositionTweener> shake;
  Handle<BattleBoard> gv;
  bool touched_ = false;
  int hoveredIconID = -1;
  Map<int, Handle<UserBuffIcon>> dicBuffIcon;
  int lastTreatedMsgID = -1;
  Map<std::string, Handle<Picture>> skillIcons;  // by icon and caster
};

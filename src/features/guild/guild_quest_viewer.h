#pragma once

#include "platform/scene/component.h"

class BasicSprite;
class GuildMarkViewer;
class Label;
class ProgressBar;
class TooltipBtn;
struct GuildQuestInfo;
struct GuildQuestInfoChange;
struct MasterGuildQuest;
struct UserInfo;

// The rules by which the guild's quests are read: which runs now, and the gauge of a step beyond the goal.
namespace GuildQuestRules {

// The first quest of the table whose window holds `now`.
Ref<MasterGuildQuest> Running(DateTime now);
// The quest whose window holds the moment the one given ends.
Ref<MasterGuildQuest> Following(const MasterGuildQuest& quest, DateTime now);
// How many goals one gauge runs to at this share of the goal: 1 up to the goal, then the next threshold.
double GaugeTimes(double share);
int64_t GaugeMax(const MasterGuildQuest& quest, int64_t value);
// The guild's progress: the weakest element's for a quest counted by element.
int64_t Score(const MasterGuildQuest& quest, const GuildQuestInfo& record);

}  // namespace GuildQuestRules

// The running guild quest: its step title, description, gauges, reward, time left and the next quest; when the
// period ends it moves on to the next quest by itself.
class GuildQuestViewer : public Component {
 public:
  Handle<Label> title;
  Handle<Label> desc;
  Handle<Label> progress;
  Handle<Label> timer;
  Handle<ProgressBar> progressBar;
  Handle<GuildMarkViewer> guildMark;               // [optional]
  Handle<Label> rewardMoney;                       // [optional]
  Handle<Node> rankBtn;                            // [optional]
  Handle<BasicSprite> background;                  // [optional] the panel's own picture; the scene's, never changed
  Handle<TooltipBtn> tooltip;                      // [optional]
  List<Handle<Label>> progressByElement;           // [optional]
  List<Handle<ProgressBar>> progressBarByElement;  // [optional]
  List<Handle<Label>> rankColorTextList;           // [optional] their gradients show while the quest is ranked
  List<Handle<BasicSprite>> rankColorSpriteList;   // [optional]
  Ref<UserInfo> user;
  Ref<MasterGuildQuest> curQuestInfo;
  Ref<GuildQuestInfo> curProgress;
  std::function<void()> onNextQuest;  // [no-reflect]

  void Init(const Ref<UserInfo>& player, std::function<void()> nextQuest);
  void Apply(const Ref<UserInfo>& player, const Ref<MasterGuildQuest>& quest);
  void UpdateProgress(const Ref<GuildQuestInfo>& record);
  void OnChangeInfo(const Ref<GuildQuestInfoChange>& change);
  Ref<MasterGuildQuest> GetCurQuestInfo() const { return curQuestInfo; }
  int64_t GetCurQuestMaxRepeat() const;  // the shown gauge's top

 protected:
  void OnEnable() override;

 private:
  Routine UpdateTimer();
};

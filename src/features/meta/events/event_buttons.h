#pragma once

#include "platform/scene/node.h"

class Label;
class Sprite;
struct ConditionalPackageInfo;
struct DayProgressEventInfo;
struct EventAttendanceInfo;
struct SeasonPassInfo;
struct SeasonPassQuestInfo;
struct UserEventGacha;
struct UserInfo;
struct ZuduZoredeEventInfo;

// A button of the hub's column of events: whether it shows, its dot or number, its title and the time left. Without
// its button every operation does nothing.
class EventButtonInfo : public Component {
 public:
  Handle<Node> button;       // [optional]
  Handle<Node> noti;         // [optional]
  Handle<Node> numNotiRoot;  // [optional]
  Handle<Label> notiNum;     // [optional]
  Handle<Label> timer;       // [optional]
  Handle<Label> title;       // [optional]

  // Hides the button once `end` has passed, else shows the time left.
  void UpdateTimer(DateTime end);
  bool IsShowing() const;

 protected:
  // Shows or hides the button, and says whether it shows.
  bool Show(bool shown);
  void SetNumber(const std::string& text, bool shown);
};

// The board-dice event's button: a dot until the board is opened on a day without dice, the dice left otherwise.
class ZuduZoredeEventButtonInfo : public EventButtonInfo {
 public:
  static constexpr const char* kEnterDateKey = "LastZuduZoredeEnterDate";
  void Apply(const Ref<UserInfo>& user, const Ref<ZuduZoredeEventInfo>& board);
};

// The conditional packages' button, counting down to the first offer's end.
class ConditionalPackageButtonInfo : public EventButtonInfo {
 public:
  void Apply(const Ref<UserInfo>& user, const List<Ref<ConditionalPackageInfo>>& offers);
  // The end of the first offer that can be bought, offers taken by their end; none when none can.
  static std::optional<DateTime> FirstEnd(const Ref<UserInfo>& user, const List<Ref<ConditionalPackageInfo>>& offers);
};

// The day-progress event's button, with a dot for finished quests.
class DayProgressEventButtonInfo : public EventButtonInfo {
 public:
  void Apply(const Ref<UserInfo>& user, const Ref<DayProgressEventInfo>& progress);
};

// One attendance event's button, a copy of the template for each.
class EventAttendceButtonInfo : public EventButtonInfo {
 public:
  Handle<Sprite> buttonSprite;  // [optional]
  Ref<EventAttendanceInfo> eventAttendanceData;

  void Apply(const Ref<EventAttendanceInfo>& attendance);
  void UpdateTimer_EventAttendance();
  void OnChosen();  // its button: the hub opens the event's board

  // How the hub opens an attendance event's board.
  static inline std::function<void(const Ref<EventAttendanceInfo>&)> open;
};

// The event gacha's button: its free draws left, in tens.
class GachaEventButtonInfo : public EventButtonInfo {
 public:
  void Apply(const Ref<UserEventGacha>& gacha, int remainCount);
};

// The season pass has its own way in: this button never shows.
class SeasonPassEventButtonInfo : public EventButtonInfo {
 public:
  void Apply(const Ref<SeasonPassInfo>& pass, const List<Ref<SeasonPassQuestInfo>>& quests);
};

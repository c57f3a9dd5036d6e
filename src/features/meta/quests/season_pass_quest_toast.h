#pragma once

#include "features/meta/quests/quest_count_toast.h"

// The toast of a season pass errand whose count has risen.
class SeasonPassQuestToast : public QuestCountToast {};

#pragma once

#include "features/meta/quests/quest_count_toast.h"

// The toast of an abyss crack task whose count has risen.
class AbyssCrackQuestToast : public QuestCountToast {};

#pragma once

#include "core/game_settings.h"

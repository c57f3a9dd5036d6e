#pragma once

// The helpers of ClientUtil that need no device.
#include "core/colors.h"
#include "core/forbidden_words.h"
#include "core/local_text.h"
#include "core/time_text.h"

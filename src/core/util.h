#pragma once

// The helpers of Util that need no game data.
#include "core/bit_set.h"
#include "core/enum_util.h"
#include "core/json_binding.h"
#include "core/math_util.h"
#include "core/record_copy.h"
#include "core/sequence_util.h"
#include "core/server_clock.h"
#include "core/server_date_time.h"
#include "core/text_util.h"

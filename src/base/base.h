#pragma once

// The vocabulary that every layer speaks. This header is precompiled.

#include <algorithm>
#include <array>
#include <cmath>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/cloning.h"
#include "base/codec.h"
#include "base/date_time.h"
#include "base/errors.h"
#include "base/file.h"
#include "base/format.h"
#include "base/geometry.h"
#include "base/json.h"
#include "base/list.h"
#include "base/localization.h"
#include "base/log.h"
#include "base/map.h"
#include "base/not_yet.h"
#include "base/numbers.h"
#include "base/paths.h"
#include "base/pattern.h"
#include "base/ref.h"
#include "base/reflection.h"
#include "base/scope_exit.h"
#include "base/text.h"
#include "base/type_info.h"
#include "base/value.h"

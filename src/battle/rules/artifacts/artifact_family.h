#pragma once

// Every kind of artifact. Master data names them by class.
#include "battle/rules/artifacts/artifact_extensions.h"
#include "battle/rules/artifacts/event_artifacts.h"
#include "battle/rules/artifacts/instant_artifacts.h"
#include "battle/rules/artifacts/passive_artifacts.h"

/*
 * Holds one process-wide stage pointer, null until a stage is installed.
 */
#include "features/gacha/summon_stage.h"

namespace {
SummonStage* installed = nullptr;
}

SummonStage* SummonStage::Current() { return installed; }
void SummonStage::Install(SummonStage* stage) { installed = stage; }

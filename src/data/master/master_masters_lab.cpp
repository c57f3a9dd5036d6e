/*
 * Puts the localized lab label and a space before the row's own name.
 */
#include "data/master/master_masters_lab.h"

#include "data/master/record_helpers.h"

std::string MasterMastersLab::GetName() const { return GetLocalStr("LABEL_DOCTORS_LAB") + " " + MasterData::GetName(); }

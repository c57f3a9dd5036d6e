/*
 * Writes a line to the log in every frame.
 */
#include "ui/framework/display/empty_components.h"

#include "base/log.h"

void Dummy::OnFrame() { Log::Info("Editor causes this Update"); }

/*
 * Defines the migration step as a coroutine that finishes at once.
 */
#include "app/startup/arcane_migration.h"

Routine ArcaneMigration::Do() { co_return; }

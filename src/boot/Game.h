#pragma once
#include "engine/App.h"

// Sets the game up after the engine is ready and runs it; returns the process exit code.
int RunGame(const eng::AppOptions& options);

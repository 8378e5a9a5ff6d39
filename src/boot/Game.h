#pragma once
#include <string>
#include <vector>

#include "engine/App.h"

// The build settings a --KEY VALUE may override (assets/settings.json holds their values).
const std::vector<std::string>& BuildSettingKeys();

// Sets the game up after the engine is ready and runs it; returns the process exit code.
int RunGame(const eng::AppOptions& options);

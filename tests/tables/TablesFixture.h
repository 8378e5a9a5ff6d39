/*
 * Lets table tests put their own config files on disk before loading them, and resets the
 * process-wide state around each test so that nothing carries over to the next.
 */
#pragma once
// A scratch asset root and preference store per test, and a clean registry and audit flag.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/App.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "net/SDKManager.h"
#include "tables/ResManager.h"
#include "tables/TableManager.h"

class TablesFixture : public ::testing::Test {
  protected:
    // mkdtemp replaces the six X's in place, so it needs tmpl's own writable buffer.
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "pintu_tables_XXXXXX").string();
        _dir = mkdtemp(tmpl.data());
        eng::Prefs::Open(_dir + "/data");
        eng::Resources::SetRoot(_dir + "/assets");
        std::filesystem::create_directories(_dir + "/assets/Config");
        std::filesystem::create_directories(_dir + "/assets/Config_Audit");
        SDKManager::SetInAudit(false);
        TableManager::allDics.clear();
    }
    // The store is closed before the directory holding it is deleted.
    void TearDown() override {
        TableManager::allDics.clear();
        SDKManager::SetInAudit(false);
        eng::App::Reset();
        eng::Prefs::Close();
        eng::Resources::SetRoot("assets");
        std::filesystem::remove_all(_dir);
    }
    // Writes <root>/<folder>/<file>.
    void write(const std::string& folder, const std::string& file, const std::string& text) {
        // ofstream creates no directories: a folder other than Config or Config_Audit must be made
        // first, or nothing is written and no error shows.
        std::ofstream(_dir + "/assets/" + folder + "/" + file, std::ios::binary) << text;
    }
    std::string _dir;
};

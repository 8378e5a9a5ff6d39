#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "data/DataManager.h"
#include "engine/App.h"
#include "engine/DateTime.h"
#include "engine/Http.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Settings.h"
#include "net/NetWork.h"
#include "net/RawServer.h"
#include "net/Request.h"
#include "net/SDKManager.h"
#include "tables/TableManager.h"

inline eng::DateTime At(const char* text) {
    return *eng::DateTime::ParseExact(text, "yyyy-MM-dd HH:mm:ss");
}

// A fresh preference store in a temporary folder, a fixed clock and a seeded random source.
class DataFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/pintu-data-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        _dir = tmpl;
        eng::Prefs::Open(_dir);
        eng::Clock::Set(At("2026-03-10 12:00:00"));
        eng::Random::Seed(7);
        eng::Settings::Clear();
        SDKManager::SetInAudit(false);
        eng::App::Reset();
        eng::Log::SetQuiet(true);
    }
    void TearDown() override {
        eng::App::Reset();
        eng::Http::Shutdown();
        eng::Prefs::Close();
        std::filesystem::remove_all(_dir);
        eng::Clock::Reset();
        eng::Random::Unseed();
        SDKManager::SetInAudit(false);
        eng::Log::SetQuiet(false);
    }

    DataManager* MakeManager() {
        eng::Node* node = eng::App::Get().Root()->CreateChild("DataManager");
        return node->AddComponent<DataManager>();
    }

    // The transport, pointed at a loopback server; it starts without a payload cipher.
    NetWork* MakeNet(const std::string& url) {
        eng::Settings::Set("Url", url);
        return eng::App::Get().Root()->CreateChild("NetWork")->AddComponent<NetWork>();
    }
    // A successful answer carrying msg, as the server wraps it.
    static std::string Ok(const std::string& msg) {
        return nettest::RawServer::Http(200, eng::ToJson(Request::Response{"success", msg}));
    }
    // Runs zero-length frames (game time stands still) until pred holds; false if it never did.
    static bool PumpUntil(const std::function<bool()>& pred, int maxFrames = 400000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            eng::App::Get().Step(0);
            std::this_thread::yield();
        }
        return pred();
    }

    // The settings table (key -> value) and the withdrawal and daily-video tables as their files' text.
    static void UseTables(const std::map<std::string, std::string>& settings, const std::string& withDraw,
                          const std::string& withDrawVideo) {
        std::string rows = "[";
        for (const auto& [key, value] : settings) {
            if (rows.size() > 1) rows += ",";
            rows += "{\"key\":\"" + key + "\",\"value\":\"" + value + "\"}";
        }
        TableManager::RefreshTbl("Config", rows + "]");
        TableManager::RefreshTbl("WithDraw", withDraw);
        TableManager::RefreshTbl("WithDrawVideo", withDrawVideo);
    }

    std::string _dir;
};

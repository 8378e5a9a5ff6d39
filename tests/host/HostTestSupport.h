/*
 * Bridge calls land in RecordingHost in the order they were made and get canned answers from its
 * maps. HostFixture puts the shared state that outlives a test (app, settings, audit flag, clock,
 * preferences, current host) into a known condition before each test and clears it afterwards. A
 * test builds the bridge with makeBridge() and then steps frames() so that queued answers and
 * delays run.
 */
#pragma once
// A recording stand-in for the native host, and a fixture that gives each test a clean frame loop,
// a fixed clock and its own preference store.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/App.h"
#include "engine/DateTime.h"
#include "engine/Prefs.h"
#include "engine/Settings.h"
#include "features/ads/VideoPayout.h"
#include "host/HostActivity.h"
#include "net/SDKManager.h"

struct RecordedCall {
    std::string method;
    HostArgs args;
};

class RecordingHost : public HostActivity {
  public:
    std::vector<RecordedCall> calls;
    // Canned answers by method name. A method without an entry answers 0, false or an empty
    // string, because operator[] inserts a default value.
    std::map<std::string, int> ints;
    std::map<std::string, bool> bools;
    std::map<std::string, std::string> strings;

    void Call(const std::string& method, const HostArgs& args) override { calls.push_back({method, args}); }
    int CallInt(const std::string& method, const HostArgs& args) override {
        calls.push_back({method, args});
        return ints[method];
    }
    bool CallBool(const std::string& method, const HostArgs& args) override {
        calls.push_back({method, args});
        return bools[method];
    }
    std::string CallString(const std::string& method, const HostArgs& args) override {
        calls.push_back({method, args});
        return strings[method];
    }
    size_t count(const std::string& method) const {
        size_t n = 0;
        for (auto& c : calls) n += c.method == method;
        return n;
    }
};

class HostFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::App::Reset();
        eng::Settings::Clear();
        SDKManager::SetInAudit(false);
        eng::Clock::Set(*eng::DateTime::ParseExact("2026-03-10 12:00:00", "yyyy-MM-dd HH:mm:ss"));
        // The test name and process id keep test processes running side by side out of each
        // other's files.
        dir = std::filesystem::temp_directory_path() /
              ("pintu-host-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        eng::Prefs::Open(dir.string());
        HostActivity::SetCurrent(&host);
    }
    void TearDown() override {
        // Components go while the host and the preference store they may use still exist.
        eng::App::Reset();
        HostActivity::SetCurrent(nullptr);
        eng::Prefs::Close();
        eng::Clock::Reset();
        eng::Settings::Clear();
        SDKManager::SetInAudit(false);
        std::filesystem::remove_all(dir);
    }
    SDKManager* makeBridge() {
        return eng::App::Get().Root()->CreateChild("SDKManager")->AddComponent<SDKManager>();
    }
    void frames(int n) {
        // Time is simulated, not waited for: frames(60) is about one second however fast the
        // machine is.
        for (int i = 0; i < n; ++i) eng::App::Get().Step(1.0f / 60.0f);
    }

    // SetUp hands out the address of this member, so TearDown must clear the current host before
    // the fixture is destroyed.
    RecordingHost host;
    // What the game does with a paid video (RunGame keeps one for the run).
    VideoPayout payout;
    std::filesystem::path dir;
};

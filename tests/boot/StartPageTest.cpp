// The start page's state machine against the reference server: every road from the scene start to
// the main scene (or to the message panel), and the failures of each start-up request.
#include <fstream>
#include <sstream>

#include "boot/StartFixture.h"
#include "engine/Button.h"
#include "engine/Text.h"
#include "net/RawServer.h"
#include "tables/Config.h"
#include "tables/StageTbl.h"

namespace boottest {
namespace {

using State = StartPage::State;

std::string Shipped(const std::string& name) {
    std::ifstream in(std::string(PINTU_ASSETS) + "/Config/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Replace(std::string s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

struct Road {
    const char* name;
    bool checkUpdate;
    srv::ServerOptions server;
    std::vector<State> steps;
    float target;
    bool entersGame;
    bool inAudit;
    int versionAfter;
    const char* tipsKey;  // the message panel's text, or null when it stays hidden
};

srv::ServerOptions Doc(int version, int updateType, int audit, std::string geo = "China") {
    srv::ServerOptions o;
    o.version = version;
    o.updateType = updateType;
    o.audit = audit;
    o.geoCountry = std::move(geo);
    return o;
}

class StartRoads : public StartFixture, public ::testing::WithParamInterface<Road> {};

TEST_P(StartRoads, EachRoadRunsItsStepsAndEndsWhereItShould) {
    const Road& r = GetParam();
    host.bools["checkUpdate"] = r.checkUpdate;
    StartServer(r.server);
    StartPage* page = Boot();
    ASSERT_NE(page, nullptr);
    int frames = 0;
    ASSERT_TRUE(Run([&] {
        ++frames;
        return eng::Scenes::Pending() || (page->TipsObj && page->TipsObj->activeSelf());
    })) << "the page never settled";

    EXPECT_EQ(page->steps(), r.steps);
    EXPECT_FLOAT_EQ(page->progress(), r.target);
    EXPECT_EQ(eng::Scenes::Pending(), r.entersGame);
    EXPECT_EQ(SDKManager::InAudit(), r.inAudit);
    EXPECT_EQ(dm->Version(), r.versionAfter);
    if (r.entersGame) {
        // The bar creeps a hundredth a frame and the scene changes only once it is full.
        EXPECT_GE(page->currentPro(), 1.0f);
        EXPECT_GE(frames, 100);
        ASSERT_NE(dm->PlayerData(), nullptr);
        EXPECT_TRUE(net->Connected() || SDKManager::InAudit());
    }
    if (r.checkUpdate) {
        // Every version fetched writes the flag, on or off.
        ASSERT_TRUE(eng::Prefs::HasKey("InAudit38qmdvw"));
        EXPECT_EQ(eng::Prefs::GetInt("InAudit38qmdvw"), r.inAudit ? 1 : 0);
    } else {
        EXPECT_EQ(host.count("getVersionURL"), 0u) << "no version request without the update check";
        EXPECT_FALSE(eng::Prefs::HasKey("InAudit38qmdvw"));
    }
    ASSERT_NE(page->TipsObj, nullptr);
    EXPECT_EQ(page->TipsObj->activeSelf(), r.tipsKey != nullptr);
    if (r.tipsKey) {
        EXPECT_EQ(page->Tips->text, LocalizationManager::Instance()->GetString(r.tipsKey));
    }
}

const std::vector<State> kPlain = {State::CheckVersion, State::CheckIP, State::Connect, State::EnterGame};
const std::vector<State> kTables = {State::CheckVersion, State::UpdateTbl, State::CheckIP, State::Connect,
                                    State::EnterGame};

INSTANTIATE_TEST_SUITE_P(
    Startup, StartRoads,
    ::testing::Values(Road{"NoUpdateCheck",
                           false,
                           Doc(2, 1, 0),
                           {State::Connect, State::EnterGame},
                           1,
                           true,
                           false,
                           1,
                           nullptr},
                      Road{"SameVersion", true, Doc(1, 1, 0), kPlain, 1, true, false, 1, nullptr},
                      Road{"OlderLocalVersion", true, Doc(1, 2, 0), kPlain, 1, true, false, 1, nullptr},
                      Road{"NewerTables", true, Doc(2, 1, 0), kTables, 1, true, false, 2, nullptr},
                      Road{"NewerPackage",
                           true,
                           Doc(2, 2, 0),
                           {State::CheckVersion, State::UpdatePackage},
                           0.3f,
                           false,
                           false,
                           1,
                           "start_updatepackage"},
                      // Nothing this game can update to: on as if the version check had failed.
                      Road{"UnknownUpdateType", true, Doc(2, 5, 0), kPlain, 1, true, false, 1, nullptr},
                      Road{"AuditDocument", true, Doc(1, 1, 1), kPlain, 1, true, true, 1, nullptr},
                      Road{"AuditWithNewerTables", true, Doc(2, 1, 1), kTables, 1, true, true, 2, nullptr},
                      Road{"OutsideChina", true, Doc(1, 1, 0, "Japan"), kPlain, 1, true, true, 1, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartFixture, ALowerDocumentVersionDownloadsNothing) {
    // A stored local version above the document's: nothing to fetch.
    eng::Prefs::SetInt(DataManager::VersionKey, 5);
    StartServer(Doc(3, 1, 0));
    StartPage* page = Boot();
    ASSERT_TRUE(RunToEnd(page));
    EXPECT_EQ(page->steps(), kPlain);
    EXPECT_EQ(dm->Version(), 5);
}

TEST_F(StartFixture, AuditModeSkipsTheRegionCheckAndReportsBeforeConnecting) {
    StartServer(Doc(1, 1, 1));
    // The geolocation would answer "not China", which would log its answer: it is never asked.
    eng::Settings::Set("geoUrl", "http://127.0.0.1:1");
    StartPage* page = Boot();
    ASSERT_TRUE(RunToEnd(page));
    EXPECT_TRUE(SDKManager::InAudit());
    EXPECT_FALSE(log->hasError("/json/"));
    // The audit set is what the registry holds now, and the texts were reloaded.
    EXPECT_NE(TableManager::GetTable<StageTbl>(), nullptr);
    EXPECT_FALSE(LocalizationManager::Instance()->dic().empty());
}

// ---- Failed and unreadable answers: each request that cannot be used counts as failed ----

struct Answers {
    const char* name;
    // Raw HTTP answers of the documents server by path ("" = not asked for); the version "-" is a
    // refused connection and "newer" a newer version whose table list is on the same server.
    std::string version, tables, geo;
    std::vector<State> steps;
    int versionAfter;
    bool inAudit;
};

std::string Ok(const std::string& body) {
    return nettest::RawServer::Http(200, body, "OK");
}

class StartFailures : public StartFixture, public ::testing::WithParamInterface<Answers> {};

TEST_P(StartFailures, AnUnusableAnswerIsThatStepsFailure) {
    const Answers& a = GetParam();
    StartServer();  // the game server, for the connect
    std::string base;
    nettest::RawServer docs([&](const std::string& raw) -> std::optional<std::string> {
        std::string line = raw.substr(0, raw.find("\r\n"));
        if (line.find(" /version.json ") != std::string::npos) {
            // A newer version whose table list is on this server.
            if (a.version == "newer")
                return Ok(R"({"Version":2,"UpdateType":1,"UpdateURL":")" + base +
                          R"(/tables.json","Audit":0})");
            return a.version;
        }
        if (line.find(" /tables.json ") != std::string::npos) return a.tables;
        return a.geo;
    });
    base = "http://127.0.0.1:" + std::to_string(docs.port());
    host.strings["getVersionURL"] =
        a.version == "-" ? "http://127.0.0.1:1/version.json" : base + "/version.json";
    eng::Settings::Set("geoUrl", base);

    StartPage* page = Boot();
    ASSERT_TRUE(RunToEnd(page));
    EXPECT_EQ(page->steps(), a.steps);
    EXPECT_TRUE(eng::Scenes::Pending()) << "start-up goes on to the game";
    EXPECT_EQ(dm->Version(), a.versionAfter);
    EXPECT_EQ(SDKManager::InAudit(), a.inAudit);
}

const std::string kChina = Ok(R"({"status":"success","country":"China","query":"1.2.3.4"})");
const std::string kNewer = "newer";

INSTANTIATE_TEST_SUITE_P(
    Startup, StartFailures,
    ::testing::Values(
        Answers{"VersionRefused", "-", "", kChina, kPlain, 1, false},
        Answers{"VersionHttpError", nettest::RawServer::Http(500, "{}"), "", kChina, kPlain, 1, false},
        Answers{"VersionNotJson", Ok("<html>busy</html>"), "", kChina, kPlain, 1, false},
        Answers{"VersionNotAnObject", Ok("null"), "", kChina, kPlain, 1, false},
        Answers{"VersionWrongType", Ok(R"({"Version":"2"})"), "", kChina, kPlain, 1, false},
        Answers{"VersionEmpty", Ok(""), "", kChina, kPlain, 1, false},
        Answers{"TablesNotJson", kNewer, Ok("{\"TableList\":"), kChina, kTables, 1, false},
        Answers{"TablesEmpty", kNewer, Ok(""), kChina, kTables, 1, false},
        Answers{"TablesHttpError", kNewer, nettest::RawServer::Http(404, ""), kChina, kTables, 1, false},
        Answers{"TablesAtALocalFile",
                Ok(R"({"Version":2,"UpdateType":1,"UpdateURL":"file:///etc/hostname","Audit":0})"), "",
                kChina, kTables, 1, false},
        Answers{"RegionNotJson", Ok(R"({"Version":1,"UpdateType":1,"UpdateURL":"","Audit":0})"), "",
                Ok("Not found"), kPlain, 1, false},
        Answers{"RegionEmpty", Ok(R"({"Version":1,"UpdateType":1,"UpdateURL":"","Audit":0})"), "", Ok(""),
                kPlain, 1, false},
        Answers{"RegionFailedLookup", Ok(R"({"Version":1,"UpdateType":1,"UpdateURL":"","Audit":0})"), "",
                Ok(R"({"status":"fail","country":"China"})"), kPlain, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The downloaded table list ----

TEST_F(StartFixture, OnlyTheGamesTablesAreStoredAndABrokenCopyKeepsTheTableInUse) {
    StartServer();
    std::string config = Replace(Shipped("Config.json"), R"("value": "20", "desc": "体力上限")",
                                 R"("value": "25", "desc": "体力上限")");
    std::string list = eng::ToJson(TableJson{{{"Config", config},
                                              {"Stage", R"([{"ID":"one"}])"},
                                              {"Player38qmdvw", "not a record"},
                                              {"Version38qmdvw", "99"},
                                              {"zhhans", "start_game=开始吧\n"}}});
    std::string base;
    nettest::RawServer docs([&](const std::string& raw) -> std::optional<std::string> {
        if (raw.find(" /tables.json ") != std::string::npos) return Ok(list);
        return Ok(R"({"Version":2,"UpdateType":1,"UpdateURL":")" + base + R"(/tables.json","Audit":0})");
    });
    base = "http://127.0.0.1:" + std::to_string(docs.port());
    host.strings["getVersionURL"] = base + "/version.json";
    size_t shippedStages = 0;
    {
        TableManager::Init();
        shippedStages = TableManager::GetTable<StageTbl>()->list.size();
    }

    StartPage* page = Boot();
    ASSERT_TRUE(Run([&] { return !page->steps().empty() && page->steps().back() == State::CheckIP; }));
    // Before the save store starts: nothing but the known names reached the store.
    EXPECT_FALSE(eng::Prefs::HasKey("Player38qmdvw"));
    EXPECT_FALSE(eng::Prefs::HasKey("Version38qmdvw"));
    EXPECT_FALSE(eng::Prefs::HasKey("Stage"));
    EXPECT_EQ(eng::Prefs::GetString("Config"), config);
    EXPECT_EQ(eng::Prefs::GetString("zhhans"), "start_game=开始吧\n");
    EXPECT_TRUE(log->hasError("\"Player38qmdvw\""));
    // Applied: the new setting and text; the stage table is still the shipped one.
    EXPECT_EQ(Config::Get<int>("MaxEnergy"), 25);
    EXPECT_EQ(LocalizationManager::Instance()->GetString("start_game"), "开始吧");
    ASSERT_NE(TableManager::GetTable<StageTbl>(), nullptr);
    EXPECT_EQ(TableManager::GetTable<StageTbl>()->list.size(), shippedStages);

    ASSERT_TRUE(RunToEnd(page));
    // A table that did not arrive whole is asked for again at the next start.
    EXPECT_EQ(dm->Version(), 1);
    std::string error;
    EXPECT_TRUE(DataManager::ReadRecord(DataManager::SaveCipher(DataManager::DefaultSaveKey),
                                        eng::Prefs::GetString(DataManager::PlayerKey), &error))
        << error;
}

// ---- The connection ----

TEST_F(StartFixture, AFailedConnectShowsThePanelAndEachPressRetriesUntilTheServerAnswers) {
    host.bools["checkUpdate"] = false;
    ClosedPort port;
    UseServer(port.port());
    StartPage* page = Boot();
    ASSERT_TRUE(RunToEnd(page));
    EXPECT_EQ(page->steps(), std::vector<State>{State::Connect});
    EXPECT_FLOAT_EQ(page->progress(), 0.8f);
    EXPECT_EQ(page->Tips->text, LocalizationManager::Instance()->GetString("connect_fail"));
    std::string guid = dm->PlayerData()->GUID;

    // Still refused: the panel comes back.
    ASSERT_TRUE(page->SureTipBtn->Click());
    EXPECT_FALSE(page->TipsObj->activeSelf());
    ASSERT_TRUE(RunToEnd(page));
    EXPECT_TRUE(page->TipsObj->activeSelf());

    port.Release();
    StartServer({}, port.port());
    ASSERT_TRUE(page->SureTipBtn->Click());
    ASSERT_TRUE(RunToEnd(page));
    EXPECT_TRUE(eng::Scenes::Pending());
    EXPECT_FALSE(page->TipsObj->activeSelf());
    EXPECT_EQ(page->steps(), (std::vector<State>{State::Connect, State::EnterGame}));
    EXPECT_TRUE(net->Connected());
    // The save store started once: the same player, logged in once.
    EXPECT_EQ(dm->PlayerData()->GUID, guid);
    EXPECT_EQ(host.count("SDKLogin"), 1u);
}

TEST_F(StartFixture, TheSceneLoaderSetsTheFrameRateAndOnePointerAndTheAgreementOpensAndCloses) {
    host.bools["checkUpdate"] = false;
    StartServer();
    eng::App::Get().targetFrameRate = 30;
    eng::App::Get().multiTouch = true;
    StartPage* page = Boot();
    EXPECT_EQ(eng::App::Get().targetFrameRate, 60);
    EXPECT_FALSE(eng::App::Get().multiTouch);
    EXPECT_TRUE(SceneLoader::Instance()->node()->keepOnLoad);
    eng::App::Get().Step(0);
    ASSERT_NE(page->AgreementInfo, nullptr);
    EXPECT_FALSE(page->AgreementInfo->activeSelf());
    ASSERT_TRUE(page->UserAgreement->Click());
    EXPECT_TRUE(page->AgreementInfo->activeSelf());
    ASSERT_TRUE(page->CloseUserAgreement->Click());
    EXPECT_FALSE(page->AgreementInfo->activeSelf());
    // The confirm button does nothing before a step gives it something to do.
    page->OnClickSureTipBtn();
}

}  // namespace
}  // namespace boottest

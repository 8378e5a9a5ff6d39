// The game's transport against the real game server, started in this process on a loopback port:
// the connect exchange, every message the game sends, and the server's refusals as the game's
// handlers see them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/DataManager.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "net/AddAdCountReq.h"
#include "net/BindWeChatReq.h"
#include "net/BindWeChatResp.h"
#include "net/NetFixture.h"
#include "net/WithdrawReq.h"
#include "net/WithdrawResp.h"
#include "server/ServerFixture.h"
#include "tables/TableManager.h"

namespace nettest {
namespace {

class ServerExchange : public NetFixture {
  protected:
    void SetUp() override {
        NetFixture::SetUp();
        eng::Prefs::Open(dir.file("prefs"));
        // The game's record over the tables the server also reads.
        for (const auto& e : std::filesystem::directory_iterator(servertest::AssetTables())) {
            if (e.path().extension() != ".json") continue;
            std::ifstream in(e.path());
            std::stringstream ss;
            ss << in.rdbuf();
            TableManager::RefreshTbl(e.path().stem().string(), ss.str());
        }
        data = eng::App::Get().Root()->CreateChild("DataManager")->AddComponent<DataManager>();
        data->Init();
        server = servertest::StartServer(dir.file("server.sqlite3"));
        ASSERT_TRUE(server);
        net = MakeNet("http://127.0.0.1:" + std::to_string(server->port()) + "/");
    }
    void TearDown() override {
        NetFixture::TearDown();
        server.reset();
        eng::Prefs::Close();
    }

    struct Result {
        int success = 0;
        int error = 0;
        std::string msg;
        std::shared_ptr<IRequest> request;
        const std::optional<NetError>& Error() const { return static_cast<::Request&>(*request).Error(); }
    };
    Result Send(const std::string& id, const std::string& json) {
        auto r = std::make_shared<Result>();
        r->request = net->Send(
            id, json,
            [r](const std::string& m) {
                ++r->success;
                r->msg = m;
            },
            [r] { ++r->error; });
        EXPECT_TRUE(Pump([&] { return r->success + r->error > 0; }));
        return *r;
    }
    bool ConnectAs(NetWork* n, const std::string& player) {
        std::optional<bool> back;
        n->Connect(player, [&](bool ok) { back = ok; });
        return Pump([&] { return back.has_value(); }) && *back;
    }
    static std::string AdView(AdType type) {
        AddAdCountReq req;
        req.adType = static_cast<int>(type);
        req.aAdInfo.a_showId = "show-1";
        req.aAdInfo.a_networkFirmId = 8;
        return eng::ToJson(req);
    }
    template <class T>
    static T Read(const std::string& json) {
        T t;
        EXPECT_TRUE(eng::FromJson(json, t)) << json;
        return t;
    }

    servertest::TempDir dir;
    std::unique_ptr<srv::GameServer> server;
    DataManager* data = nullptr;
    NetWork* net = nullptr;
};

TEST_F(ServerExchange, GameAndServerAgreeOnEveryMessage) {
    PlayerData& record = *data->PlayerData();
    record.BindWeChat = true;  // the server's word wins at connect
    ASSERT_TRUE(ConnectAs(net, record.GUID));
    EXPECT_TRUE(net->Connected());
    EXPECT_FALSE(record.BindWeChat);
    EXPECT_EQ(record.adCoin, 0);

    for (AdType t : {AdType::Normal, AdType::WinPhone, AdType::Sign})
        EXPECT_EQ(Send("addadcount", AdView(t)).success, 1);
    data->SyncAdCount();  // the bare form, answered under the session key
    ASSERT_TRUE(Pump([&] { return record.adCoin == 3; }));
    EXPECT_EQ(record.adCount, 3);

    EXPECT_TRUE(
        Read<BindWeChatResp>(Send("bindwechat", eng::ToJson(BindWeChatReq{"user-1", "open-1"})).msg).success);

    auto draw = Read<WithdrawResp>(Send("withdraw", eng::ToJson(WithdrawReq{"1"})).msg);
    EXPECT_TRUE(draw.success);
    EXPECT_EQ(draw.adCoin, 2);
    EXPECT_EQ(draw.adCount, 3);
    auto replay = Read<WithdrawResp>(Send("withdraw", eng::ToJson(WithdrawReq{"1"})).msg);
    EXPECT_FALSE(replay.success);
    EXPECT_EQ(replay.adCoin, 2);
    auto early = Read<WithdrawResp>(Send("withdraw", eng::ToJson(WithdrawReq{"3"})).msg);
    EXPECT_FALSE(early.success);  // tier 2 is not claimed yet

    // The next run of the game finds the binding and the figures on the server.
    NetWork* next = eng::App::Get().Root()->CreateChild("NetWork2")->AddComponent<NetWork>();
    record.adCoin = 99;
    ASSERT_TRUE(ConnectAs(next, record.GUID));
    EXPECT_TRUE(record.BindWeChat);
    EXPECT_EQ(record.adCoin, 2);
}

TEST_F(ServerExchange, RefusalsReachTheErrorHandler) {
    eng::Log::SetQuiet(true);
    ASSERT_TRUE(ConnectAs(net, "player-r"));

    // Read and refused by the server: its NetError is the request's error.
    Result daily = Send("addadcount", AdView(AdType::DailyVideo));
    EXPECT_EQ(daily.error, 1);
    ASSERT_TRUE(daily.Error());
    EXPECT_EQ(daily.Error()->errorCode, srv::kBadRecord);
    Result unknown = Send("teleport", "{}");
    ASSERT_TRUE(unknown.Error());
    EXPECT_EQ(unknown.Error()->errorCode, srv::kUnknownMessage);

    // Another connect of the same player ends this session; the server refuses the token under
    // the built-in key (it cannot know this client's), and the game still reads the refusal.
    NetWork* other = eng::App::Get().Root()->CreateChild("NetWork2")->AddComponent<NetWork>();
    ASSERT_TRUE(ConnectAs(other, "player-r"));
    Result stale = Send("syncadcount", "");
    EXPECT_EQ(stale.error, 1);
    ASSERT_TRUE(stale.Error());
    EXPECT_EQ(stale.Error()->errorCode, srv::kUnknownToken);
    EXPECT_FALSE(net->ConsumeError().has_value());  // answered, not timed out
    eng::Log::SetQuiet(false);
}

TEST_F(ServerExchange, StartUpDocumentsComeThroughThePlainDownload) {
    eng::Behaviour* host = eng::App::Get().Root()->CreateChild("host")->AddComponent<eng::Behaviour>();
    std::map<std::string, std::string> got;
    for (std::string path : {"version.json", "tables.json", "json/"})
        host->StartRoutine(NetWork::Request(
            net->Url + path, [&got, path](const std::string& t) { got[path] = t; }, nullptr));
    ASSERT_TRUE(Pump([&] { return host->RunningRoutines() == 0; }));
    EXPECT_EQ(got["version.json"],
              R"({"Version":1,"UpdateType":1,"UpdateURL":")" + net->Url + R"(tables.json","Audit":0})");
    EXPECT_NE(got["tables.json"].find(R"({"TableName":"zhhans","TableValue":")"), std::string::npos);
    EXPECT_EQ(got["json/"], R"({"status":"success","country":"China","query":"127.0.0.1"})");
}

}  // namespace
}  // namespace nettest

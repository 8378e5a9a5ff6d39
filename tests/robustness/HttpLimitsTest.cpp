// A server answer past the transfer's size limit ends as a network error, not as all of memory.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <random>
#include <thread>

#include "engine/Http.h"

namespace {

// Runs one GET to its end; limit 0 leaves the transport's own cap.
std::shared_ptr<eng::HttpTransfer> Fetch(const std::string& url, size_t limit = 0) {
    eng::HttpRequest r;
    r.url = url;
    r.timeoutSeconds = 30;
    if (limit) r.maxBodyBytes = limit;
    auto t = eng::Http::Send(r);
    while (!t->done()) {
        eng::Http::Wait(50);
        eng::Http::Poll();
    }
    return t;
}

void ExpectRefusedAtTheCap(const eng::HttpTransfer& t) {
    EXPECT_TRUE(t.networkError());
    EXPECT_NE(t.errorText().find("larger than 1048576 bytes"), std::string::npos) << t.errorText();
    EXPECT_LE(t.body().size(), eng::kMaxBodyBytes);
}

TEST(HttpLimits, AnAnswerPastTheLimitIsANetworkError) {
    httplib::Server server;
    server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(3 << 20, 'a'), "text/plain");
    });
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/big";

    ExpectRefusedAtTheCap(*Fetch(url, 1 << 20));
    auto taken = Fetch(url, 4 << 20);
    EXPECT_FALSE(taken->networkError()) << taken->errorText();
    EXPECT_EQ(taken->body().size(), size_t{3} << 20);
    // Without a limit of its own a transfer takes the transport's: a message or a table list fits,
    // this does not.
    ExpectRefusedAtTheCap(*Fetch(url));

    server.stop();
    serving.join();
    eng::Http::Shutdown();
}

// A body that never ends (no length announced): the transfer is cut at the cap, so the sender
// gets no further than the cap and what the sockets hold; nothing piles up in the game.
TEST(HttpLimits, AnEndlessAnswerIsCutAtTheCap) {
    httplib::Server server;
    std::atomic<size_t> sent{0};
    constexpr size_t kGiveUp = size_t{256} << 20;  // a client that takes this much is the fault
    server.Get("/endless", [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [&](size_t, httplib::DataSink& sink) {
            // Bytes that do not compress, so what is counted here is what crosses the socket.
            static const std::string block = [] {
                std::mt19937 gen(7);
                std::string b(64 << 10, '\0');
                for (char& c : b) c = static_cast<char>(gen());
                return b;
            }();
            if (sent >= kGiveUp) {
                sink.done();
                return true;
            }
            if (!sink.write(block.data(), block.size())) return false;
            sent += block.size();
            return true;
        });
    });
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();

    ExpectRefusedAtTheCap(*Fetch("http://127.0.0.1:" + std::to_string(port) + "/endless"));
    server.stop();
    serving.join();
    // The cap, plus what the loopback sockets hold on the way (about 16 MiB here): far from the
    // 256 MiB a client that read on would have taken.
    EXPECT_LT(sent.load(), size_t{48} << 20);
    eng::Http::Shutdown();
}

}  // namespace

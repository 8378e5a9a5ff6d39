#pragma once
// The server's figures for GET /metrics, in the Prometheus text format: requests by message (or
// document) and result, a latency histogram, open connections, store errors and the connections
// closed by a time-out or the cap. Safe to update from every thread.
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace srv {

class Metrics {
  public:
    // route: a message id or a document name from a fixed set (never a client's own text);
    // result: "success", a NetError code, or an HTTP status.
    void CountRequest(const std::string& route, const std::string& result, double seconds);
    void CountStoreError() { ++_storeErrors; }
    uint64_t storeErrors() const { return _storeErrors; }

    struct Gauges {
        int openConnections = 0;
        uint64_t timeouts = 0;
        uint64_t refusedConnections = 0;
    };
    std::string Text(const Gauges& g) const;

    // Upper bounds of the latency buckets, in seconds.
    static constexpr std::array<double, 12> kBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                        0.05,   0.1,   0.25,   0.5,   1,    2.5};

  private:
    mutable std::mutex _mutex;
    std::map<std::pair<std::string, std::string>, uint64_t> _requests;
    std::array<std::atomic<uint64_t>, kBuckets.size() + 1> _buckets{};  // the last: +Inf only
    std::atomic<uint64_t> _count{0};
    std::atomic<uint64_t> _sumMicros{0};
    std::atomic<uint64_t> _storeErrors{0};
};

}  // namespace srv

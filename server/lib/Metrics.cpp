/*
 * Collects request counts and latencies and renders them as Prometheus text. CountRequest updates
 * atomics and, under the mutex, the map by route and result; Text reads both and adds the gauges
 * its caller passes in. The atomics are read one by one, so a text made during updates may show
 * totals that differ slightly.
 */
#include "lib/Metrics.h"

#include <cstdio>

namespace srv {

void Metrics::CountRequest(const std::string& route, const std::string& result, double seconds) {
    // Finds the first bound not below the time: 0.003 s passes 0.0005, 0.001 and 0.0025 and lands
    // in index 3 (0.005). A time equal to a bound belongs to it; 5 s passes all twelve and lands
    // in the extra last bucket.
    size_t b = 0;
    while (b < kBuckets.size() && seconds > kBuckets[b]) ++b;
    ++_buckets[b];
    ++_count;
    // Kept as whole microseconds so that an integer atomic can add them: 0.25 s adds 250000 and
    // Text prints 0.250000.
    _sumMicros += static_cast<uint64_t>(seconds * 1e6);
    std::lock_guard lock(_mutex);
    ++_requests[{route, result}];
}

namespace {

void Family(std::string& out, const char* name, const char* type, const char* help) {
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}
std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", s);
    return text;
}

}  // namespace

std::string Metrics::Text(const Gauges& g) const {
    std::string out;
    Family(out, "pintu_requests_total", "counter", "Requests answered, by message (or document) and result.");
    {
        std::lock_guard lock(_mutex);
        // Route and result go between the quotes unescaped, so they must not contain quotes,
        // backslashes or line breaks.
        for (const auto& [key, n] : _requests)
            out += "pintu_requests_total{message=\"" + key.first + "\",result=\"" + key.second + "\"} " +
                   std::to_string(n) + "\n";
    }
    Family(out, "pintu_request_duration_seconds", "histogram",
           "Time from a request's first byte to its answer.");
    uint64_t cumulative = 0;
    for (size_t b = 0; b < kBuckets.size(); ++b) {
        // The format wants each bucket to include the smaller ones, while CountRequest raises just
        // one: stored counts 2, 1, 0 come out as 2, 3, 3.
        cumulative += _buckets[b];
        out += "pintu_request_duration_seconds_bucket{le=\"" + Seconds(kBuckets[b]) + "\"} " +
               std::to_string(cumulative) + "\n";
    }
    cumulative += _buckets[kBuckets.size()];
    out += "pintu_request_duration_seconds_bucket{le=\"+Inf\"} " + std::to_string(cumulative) + "\n";
    char sum[48];
    std::snprintf(sum, sizeof sum, "%.6f", static_cast<double>(_sumMicros) / 1e6);
    out += std::string("pintu_request_duration_seconds_sum ") + sum + "\n";
    out += "pintu_request_duration_seconds_count " + std::to_string(_count) + "\n";
    Family(out, "pintu_open_connections", "gauge", "Connections open now.");
    out += "pintu_open_connections " + std::to_string(g.openConnections) + "\n";
    Family(out, "pintu_store_errors_total", "counter", "Operations the store failed.");
    out += "pintu_store_errors_total " + std::to_string(_storeErrors) + "\n";
    Family(out, "pintu_connection_timeouts_total", "counter", "Connections closed by a time-out.");
    out += "pintu_connection_timeouts_total " + std::to_string(g.timeouts) + "\n";
    Family(out, "pintu_connections_refused_total", "counter", "Connections closed at once past the cap.");
    out += "pintu_connections_refused_total " + std::to_string(g.refusedConnections) + "\n";
    return out;
}

}  // namespace srv

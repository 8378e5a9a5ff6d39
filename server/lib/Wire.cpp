#include "lib/Wire.h"

#include "net/Request.h"

namespace srv {

std::string SuccessEnvelope(const std::string& msgJson) {
    return eng::ToJson(::Request::Response{"success", msgJson});
}

std::string ErrorEnvelope(const NetError& error) {
    return eng::ToJson(::Request::Response{"error", eng::ToJson(error)});
}

std::string Dump(const ojson& j) {
    // The texts come from files and flags; one byte that is not UTF-8 must not throw.
    return j.dump(-1, ' ', false, ojson::error_handler_t::replace);
}

}  // namespace srv

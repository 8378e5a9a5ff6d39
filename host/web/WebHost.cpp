#include "host/web/WebHost.h"

#include <emscripten.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/Crypto.h"
#include "engine/Display.h"
#include "engine/Log.h"
#include "engine/Settings.h"

// clang-format off
// The page's answer as JSON: {"value": …} or {"error": "…"} when the object has no such method or
// it threw. In memory the caller frees.
EM_JS(char*, pintu_host_call, (const char* method, const char* args), {
    let out;
    try {
        const host = globalThis.pintu && globalThis.pintu.host;
        const name = UTF8ToString(method);
        const f = host && host[name];
        if (typeof f !== "function") {
            out = { error: "the page's host has no method " + name };
        } else {
            const value = f.apply(host, JSON.parse(UTF8ToString(args)));
            out = { value: value === undefined ? null : value };
        }
    } catch (e) {
        out = { error: String(e && e.message || e) };
    }
    let text;
    try { text = JSON.stringify(out); } catch (e) { text = JSON.stringify({ error: "unreadable answer" }); }
    const n = lengthBytesUTF8(text) + 1;
    const p = _malloc(n);
    stringToUTF8(text, p, n);
    return p;
});
// clang-format on

namespace {

constexpr const char* kDefaultPayloadKey = "d5c39fa26e7b4c18";

// The value the page answered, or nullopt (and a logged error) when it answered nothing usable.
std::optional<nlohmann::json> Ask(const std::string& method, const HostArgs& args) {
    nlohmann::json list = nlohmann::json::array();
    for (const HostArg& a : args) {
        if (std::holds_alternative<int>(a))
            list.push_back(std::get<int>(a));
        else
            list.push_back(std::get<std::string>(a));
    }
    std::string argText = list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    char* raw = pintu_host_call(method.c_str(), argText.c_str());
    nlohmann::json answer = nlohmann::json::parse(raw ? raw : "", nullptr, false);
    std::free(raw);
    if (!answer.is_object()) {
        eng::Log::Error("web host: " + method + " gave no readable answer");
        return std::nullopt;
    }
    if (answer.contains("error")) {
        eng::Log::Error("web host: " + method + ": " + answer["error"].dump());
        return std::nullopt;
    }
    return answer.value("value", nlohmann::json());
}

}  // namespace

WebHost::WebHost() {
    // Escape on a desktop browser is the back key, as in the desktop window.
    eng::Display::SetBackKeyHandler([this] { SendToBridge("GameQuit", ""); });
}

WebHost::~WebHost() {
    eng::Display::SetBackKeyHandler(nullptr);
}

void WebHost::Call(const std::string& method, const HostArgs& args) {
    Ask(method, args);
}

int WebHost::CallInt(const std::string& method, const HostArgs& args) {
    auto v = Ask(method, args);
    if (v && v->is_number_integer()) return v->get<int>();
    if (v) eng::Log::Error("web host: " + method + " answered " + v->dump() + ", not a whole number");
    return 0;
}

bool WebHost::CallBool(const std::string& method, const HostArgs& args) {
    auto v = Ask(method, args);
    if (v && v->is_boolean()) return v->get<bool>();
    if (v) eng::Log::Error("web host: " + method + " answered " + v->dump() + ", not true or false");
    return false;
}

std::string WebHost::CallString(const std::string& method, const HostArgs& args) {
    auto v = Ask(method, args);
    if (v && v->is_string()) return v->get<std::string>();
    if (v) eng::Log::Error("web host: " + method + " answered " + v->dump() + ", not a string");
    return "";
}

// The page's calls into the game.
extern "C" {

// A host's asynchronous answer (PlayVideoCallBack, WLoginCallBack, …) to the bridge.
EMSCRIPTEN_KEEPALIVE int pintu_host_answer(const char* method, const char* arg) {
    HostActivity* host = HostActivity::Current();
    return host && method && host->SendToBridge(method, arg ? arg : "") ? 1 : 0;
}

// What a real host answers to getAs: the text sealed with the payload key and in Base64. The page's
// stand-in host has no key of its own; an SDK that seals its own answers does not call this.
EMSCRIPTEN_KEEPALIVE const char* pintu_seal(const char* text) {
    static std::string out;
    std::string error;
    auto sealed =
        eng::AesEcbEncrypt(eng::Settings::GetString("KEY", kDefaultPayloadKey), text ? text : "", &error);
    if (!sealed) {
        eng::Log::Error("web host: cannot seal the answer (" + error + ")");
        out.clear();
    } else {
        out = eng::Base64Encode(*sealed);
    }
    return out.c_str();
}
}

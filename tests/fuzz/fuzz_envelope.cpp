// The game's reading of a server answer: the body decrypted with the session key (or, for a
// refusal, the built-in key), the envelope unwrapped, and a success's msg read as the connect
// answer. The first byte picks whether the rest is the body as it came (mostly refused by the
// ciphers) or the plain envelope, encrypted here under either key so that the reader sees it. A
// success under the refusal key alone must never come out as a success.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Json.h"
#include "engine/Log.h"
#include "net/ConnectResp.h"
#include "net/Cryption.h"
#include "net/ServerAnswer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::Log::SetQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static Cryption session("0123456789abcdef");
    static Cryption builtIn("d5c39fa26e7b4c18");
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    int mode = data[0] % 3;
    std::string body = mode == 1   ? session.ConductEncryption(rest)
                       : mode == 2 ? builtIn.ConductEncryption(rest)
                                   : rest;
    ServerAnswer answer = ServerAnswer::Read(session, &builtIn, body);
    if (mode == 2 && answer.kind == ServerAnswer::Kind::Success) {
        // Unless the same bytes also open under the session key (they do not, for a real key).
        std::string plain;
        try {
            plain = session.ConductDecrypt(body);
        } catch (...) {
            __builtin_trap();
        }
    }
    if (answer.kind == ServerAnswer::Kind::Success) {
        ConnectResp resp;
        eng::FromJson(answer.msg, resp);
    }
    return 0;
}

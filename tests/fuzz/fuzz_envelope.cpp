// The game's reading of a server answer: the body decrypted with the payload key, the envelope
// unwrapped, and a success's msg read as the connect answer. The first byte picks whether the rest
// is the body as it came (mostly refused by the cipher) or the plain envelope, encrypted here so
// that the envelope reader sees it.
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
    static Cryption cipher("d5c39fa26e7b4c18");
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string body = data[0] & 1 ? cipher.ConductEncryption(rest) : rest;
    ServerAnswer answer = ServerAnswer::Read(cipher, body);
    if (answer.kind == ServerAnswer::Kind::Success) {
        ConnectResp resp;
        eng::FromJson(answer.msg, resp);
    }
    return 0;
}

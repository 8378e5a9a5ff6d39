#include "net/ServerAnswer.h"

#include "net/CryptionError.h"
#include "net/Request.h"

ServerAnswer ServerAnswer::Read(ICryption& cryption, const std::string& body) {
    ServerAnswer a;
    std::string plain;
    try {
        plain = cryption.ConductDecrypt(body);
    } catch (const CryptionError& e) {
        a.why = std::string("answer does not decrypt: ") + e.what();
        return a;
    }
    Request::Response envelope;
    std::string error;
    if (!eng::FromJson(plain, envelope, &error)) {
        a.why = "answer is not an envelope: " + error;
        return a;
    }
    if (envelope.status == "success") {
        a.kind = Kind::Success;
        a.msg = std::move(envelope.msg);
        return a;
    }
    if (!eng::FromJson(envelope.msg, a.error, &error)) {
        a.why = "failure answer is not an error record: " + error;
        return a;
    }
    a.kind = Kind::Failure;
    return a;
}

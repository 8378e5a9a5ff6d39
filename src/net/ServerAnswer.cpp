/*
 * Turns the encrypted body of a server answer into a success, a failure or an unreadable result.
 * Read tries the request's own cipher first and the refusal cipher only if that fails. The result
 * starts as Unreadable, so each early return reports that unless a kind was set.
 */
#include "net/ServerAnswer.h"

#include "net/CryptionError.h"
#include "net/Request.h"

namespace {

// Decrypts and reads an answer envelope; false with the reason when either step fails.
bool open(ICryption& cryption, const std::string& body, Request::Response& envelope, std::string& why) {
    std::string plain;
    try {
        plain = cryption.ConductDecrypt(body);
    } catch (const CryptionError& e) {
        why = std::string("answer does not decrypt: ") + e.what();
        return false;
    }
    std::string error;
    if (!eng::FromJson(plain, envelope, &error)) {
        why = "answer is not an envelope: " + error;
        return false;
    }
    return true;
}

}  // namespace

ServerAnswer ServerAnswer::Read(ICryption& cryption, ICryption* refusal, const std::string& body) {
    ServerAnswer a;
    Request::Response envelope;
    // The first failure's reason goes straight into why and is kept if the refusal cipher fails
    // too, since that second reason is ignored.
    if (!open(cryption, body, envelope, a.why)) {
        Request::Response refused;
        std::string ignored;
        if (!refusal || !open(*refusal, body, refused, ignored) || refused.status == "success") return a;
        envelope = std::move(refused);
    }
    if (envelope.status == "success") {
        a.kind = Kind::Success;
        a.msg = std::move(envelope.msg);
        return a;
    }
    std::string error;
    // A readable envelope whose msg is not an error record stays Unreadable.
    if (!eng::FromJson(envelope.msg, a.error, &error)) {
        a.why = "failure answer is not an error record: " + error;
        return a;
    }
    a.kind = Kind::Failure;
    return a;
}

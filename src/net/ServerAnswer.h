#pragma once
// How the game reads one answer of its server: decrypted with the cipher the request was made
// under, then unwrapped from the status/msg envelope. Knows nothing of transfers or handlers.
#include <string>

#include "net/ICryption.h"
#include "net/NetError.h"

struct ServerAnswer {
    enum class Kind {
        Success,     // msg holds the answer's JSON text
        Failure,     // the server's own error record is in error
        Unreadable,  // not something our server sends; why says what is wrong with it
    };
    Kind kind = Kind::Unreadable;
    std::string msg;
    NetError error;
    std::string why;

    // refusal (optional) is the cipher a server that no longer knows the session refuses under: an
    // answer that opens only under it counts only as a refusal, never as a success.
    static ServerAnswer Read(ICryption& cryption, ICryption* refusal, const std::string& body);
};

#pragma once
// The native host the game runs beside, as the game sees it: instance methods called by name with
// int or string arguments, some answering an int, a bool or a string at once. The host answers
// asynchronous requests the other way, by calling a method of the bridge object by name with one
// string (SendToBridge); it may do that from any thread.
//
// On the desktop the host is DesktopHost; an Android build implements this class over JNI.
#include <functional>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

using HostArg = std::variant<int, std::string>;
using HostArgs = std::vector<HostArg>;

class HostActivity {
  public:
    // Receives the host's calls into the game: (bridge method name, its one string argument).
    using BridgeReceiver = std::function<void(const std::string& method, const std::string& arg)>;

    virtual ~HostActivity();

    virtual void Call(const std::string& method, const HostArgs& args) = 0;
    virtual int CallInt(const std::string& method, const HostArgs& args) = 0;
    virtual bool CallBool(const std::string& method, const HostArgs& args) = 0;
    virtual std::string CallString(const std::string& method, const HostArgs& args) = 0;

    // The bridge installs its receiver when it takes hold of the activity. Thread-safe.
    void SetBridgeReceiver(BridgeReceiver receiver);
    // Calls the bridge's method by name. Thread-safe; false (and a logged error) when no bridge
    // is listening, as a real host's message to a missing object is lost.
    bool SendToBridge(const std::string& method, const std::string& arg = "") const;

    // The activity the platform exposes for this run (what the bridge takes when it is created).
    static HostActivity* Current();
    static void SetCurrent(HostActivity* activity);

  private:
    mutable std::mutex _receiverMutex;
    BridgeReceiver _receiver;
};

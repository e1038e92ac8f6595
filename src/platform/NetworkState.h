#pragma once

namespace kes {

// "Is the machine online": the system's reachability report, where an unknown
// state counts as online. Tests can force either answer.
class NetworkState {
public:
    enum class Forced {
        No,
        Online,
        Offline
    };
    static bool isOnline();
    static void force(Forced forced);
};

} // namespace kes

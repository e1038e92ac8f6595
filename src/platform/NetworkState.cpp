/*
 * Answers whether the machine is online, from a process-wide forced answer or else from Qt's
 * network information backend.
 */
#include "platform/NetworkState.h"

#include <QNetworkInformation>

#include <atomic>

namespace kes {

namespace {
std::atomic<NetworkState::Forced> forcedState{NetworkState::Forced::No};
}

bool NetworkState::isOnline()
{
    switch (forcedState.load()) {
    case Forced::Online: return true;
    case Forced::Offline: return false;
    case Forced::No: break;
    }
    // The default backend is loaded on first use. When none is available, or it yields no
    // instance, the answer is online; an unknown reachability also counts as online.
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend())
        return true;
    const auto *info = QNetworkInformation::instance();
    if (!info)
        return true;
    return info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

void NetworkState::force(Forced forced)
{
    forcedState.store(forced);
}

} // namespace kes

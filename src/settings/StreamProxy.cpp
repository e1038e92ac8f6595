/*
 * Turns the proxy switch and the proxy address into the engine's proxy choice: with the switch on
 * there is no proxy, otherwise the trimmed address is used.
 */
#include "settings/StreamProxy.h"

#include "settings/Settings.h"

namespace kes {

std::optional<QString> StreamProxy::forStreams(bool switchOn, const QString &address)
{
    if (switchOn)
        return std::nullopt;
    return address.trimmed();
}

std::optional<QString> StreamProxy::forStreams(const Settings &settings)
{
    return forStreams(settings.boolValue(SettingKey::ProxyEnabled), settings.stringValue(SettingKey::ProxyAddress));
}

} // namespace kes

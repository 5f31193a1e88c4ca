#pragma once

#include "shell/DatabaseLocationDialog.h"

namespace horvik {

// Finds database servers announced on the local network by DNS-SD as "_postgresql._tcp" services,
// through the Avahi daemon where it runs. No daemon, no network or no answer gives an empty list.
class AvahiServerFinder final : public ServerFinder {
public:
    static constexpr const char* kServiceType = "_postgresql._tcp";

    [[nodiscard]] std::vector<FoundServer> FindServers(int waitMs) override;
};

}  // namespace horvik

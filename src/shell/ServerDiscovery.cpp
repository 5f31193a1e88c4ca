/*
 * Browses the local network for database servers for a limited time and returns those that
 * resolved. FindServers drives Avahi's simple poll on the calling thread, and the callbacks run
 * inside it: Browsed starts a resolver for each new service, and Resolved turns its answer into an
 * entry of the shared Browse record. With one thread at work the list needs no lock.
 */
#include "shell/ServerDiscovery.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/address.h>
#include <avahi-common/simple-watch.h>

#include <QElapsedTimer>

namespace horvik {

namespace {

// Handed to the callbacks as their data pointer. It lives on the stack of FindServers, so the
// client must be freed before that returns.
struct Browse {
    AvahiClient* client = nullptr;
    std::vector<FoundServer> found;
};

void Resolved(AvahiServiceResolver* resolver, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event, const char* name,
              const char*, const char*, const char* hostName, const AvahiAddress* address, uint16_t port,
              AvahiStringList*, AvahiLookupResultFlags, void* data) {
    auto* browse = static_cast<Browse*>(data);
    if (event == AVAHI_RESOLVER_FOUND && address != nullptr) {
        char text[AVAHI_ADDRESS_STR_MAX];
        avahi_address_snprint(text, sizeof text, address);
        QString host = QString::fromLatin1(text);
        // Brackets keep the colons of an IPv6 address apart from the one before the port.
        if (address->proto == AVAHI_PROTO_INET6) host = QLatin1Char('[') + host + QLatin1Char(']');
        QString entry = QString::fromUtf8(name) + QLatin1Char('@') + host;
        // 5432 is PostgreSQL's default port and is left off; 5433 would add ":5433".
        if (port != 5432) entry += QLatin1Char(':') + QString::number(port);
        bool known = false;
        // A server may be announced on several interfaces, so the same text is listed once.
        // Another address of the same server makes an entry of its own.
        for (const FoundServer& s : browse->found) known = known || s.name == entry;
        if (!known) browse->found.push_back({entry, QString::fromUtf8(hostName)});
    }
    // Freed after the first event, found or failed, as Avahi would otherwise keep the resolver
    // going.
    avahi_service_resolver_free(resolver);
}

void Browsed(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol, AvahiBrowserEvent event,
             const char* name, const char* type, const char* domain, AvahiLookupResultFlags, void* data) {
    auto* browse = static_cast<Browse*>(data);
    // Removals are ignored too: a server that goes away during the wait stays listed.
    if (event != AVAHI_BROWSER_NEW) return;
    // A resolver that cannot be made is one server fewer in the list, not an error.
    (void)avahi_service_resolver_new(browse->client, interface, protocol, name, type, domain, AVAHI_PROTO_UNSPEC,
                                     static_cast<AvahiLookupFlags>(0), Resolved, browse);
}

void ClientState(AvahiClient*, AvahiClientState, void*) {}

}  // namespace

std::vector<FoundServer> AvahiServerFinder::FindServers(int waitMs) {
    Browse browse;
    AvahiSimplePoll* poll = avahi_simple_poll_new();
    if (poll == nullptr) return {};
    int error = 0;
    browse.client = avahi_client_new(avahi_simple_poll_get(poll), static_cast<AvahiClientFlags>(0), ClientState,
                                     nullptr, &error);
    if (browse.client == nullptr) {
        avahi_simple_poll_free(poll);
        return {};
    }
    AvahiServiceBrowser* browser =
        avahi_service_browser_new(browse.client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, kServiceType, nullptr,
                                  static_cast<AvahiLookupFlags>(0), Browsed, &browse);
    if (browser != nullptr) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < waitMs) {
            // The time may run out between the two readings: with a wait of 500, 499 and then 501
            // leave -2. A negative timeout would block the poll without limit, hence the 0 below.
            const int left = static_cast<int>(waitMs - timer.elapsed());
            if (avahi_simple_poll_iterate(poll, left > 0 ? left : 0) != 0) break;
        }
        avahi_service_browser_free(browser);
    }
    // Also frees resolvers still waiting for an answer. It goes before the poll, which the client
    // uses.
    avahi_client_free(browse.client);
    avahi_simple_poll_free(poll);
    return browse.found;
}

}  // namespace horvik

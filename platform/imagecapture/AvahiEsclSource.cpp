/*
 * Turns Avahi's browse and resolve callbacks into scanner devices. The browser starts a resolver
 * for each new service, the resolver builds an Announcement, and post() queues it to the service
 * thread, where announced() and withdrawn() keep the maps and the device list. The maps need no
 * lock because only those two methods touch them, while the counters browsedAll and
 * pendingResolves belong to the callbacks. Enumeration ends once browsing has finished and no
 * resolver is open.
 */
#include "platform/imagecapture/AvahiEsclSource.h"

#include "platform/imagecapture/EsclScanner.h"
#include "platform/imagecapture/Scanner.h"

#include <QMetaObject>
#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/address.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/strlst.h>
#include <avahi-common/thread-watch.h>
#include <net/if.h>

namespace imagecapture {

namespace {

// Gives an empty string for a missing key and for a key without "=", where Avahi leaves the value
// null. The key and value are allocated by Avahi and must go back through avahi_free.
QString txtValue(AvahiStringList *txt, const char *key)
{
    AvahiStringList *entry = avahi_string_list_find(txt, key);
    if (!entry)
        return {};
    char *k = nullptr;
    char *v = nullptr;
    if (avahi_string_list_get_pair(entry, &k, &v, nullptr) != 0)
        return {};
    const QString value = v ? QString::fromUtf8(v) : QString();
    avahi_free(k);
    avahi_free(v);
    return value;
}

// Used for both new and removed services, so that withdrawn() finds what announced() stored.
// Interface 2 over IPv4 (protocol 0) gives "2/0/name/domain".
QString announcementKey(AvahiIfIndex interface, AvahiProtocol protocol, const char *name,
                        const char *domain)
{
    // Name and domain go into one arg() call, so a "%4" within a service name is not taken for a
    // placeholder.
    return QString("%1/%2/%3/%4")
        .arg(interface)
        .arg(protocol)
        .arg(QString::fromUtf8(name), QString::fromUtf8(domain));
}

// Returns at once. The function runs later on the thread the context lives in, and is dropped if
// the context is destroyed first.
void post(AvahiEsclSource *source, std::function<void()> fn)
{
    QMetaObject::invokeMethod(source->context(), std::move(fn), Qt::QueuedConnection);
}

void checkAllForNow(AvahiEsclSource *source)
{
    // Both conditions are needed: if browsing ends while two resolvers are open, the report waits
    // for the second to finish. It may be posted again after later resolves, which
    // enumerationDone() ignores. Announcements posted earlier are ahead in the queue, so their
    // devices are added before the report.
    if (source->browsedAll && source->pendingResolves == 0)
        post(source, [source] { source->allForNow(); });
}

void resolved(AvahiServiceResolver *resolver, AvahiIfIndex interface, AvahiProtocol protocol,
              AvahiResolverEvent event, const char *name, const char *, const char *domain,
              const char *, const AvahiAddress *address, uint16_t port, AvahiStringList *txt,
              AvahiLookupResultFlags, void *userdata)
{
    auto *source = static_cast<AvahiEsclSource *>(userdata);
    if (event == AVAHI_RESOLVER_FOUND && address) {
        char text[AVAHI_ADDRESS_STR_MAX] = {};
        avahi_address_snprint(text, sizeof text, address);
        QString host = QString::fromLatin1(text);
        char ifname[IF_NAMESIZE] = {};
        // The interface name is looked up only if the address itself is not loopback; the call
        // also fills ifname, which the link-local case below needs.
        const bool loopback =
            host == "127.0.0.1" || host == "::1" ||
            (if_indextoname(unsigned(interface), ifname) && QString::fromLatin1(ifname) == "lo");
        // A link-local IPv6 address is valid only together with its interface: "fe80::1" on eth0
        // becomes "fe80::1%eth0".
        if (address->proto == AVAHI_PROTO_INET6 && host.startsWith("fe80", Qt::CaseInsensitive) &&
            ifname[0])
            host += "%" + QString::fromLatin1(ifname);
        AvahiEsclSource::Announcement a;
        a.key = announcementKey(interface, protocol, name, domain);
        a.name = txtValue(txt, "ty");
        if (a.name.isEmpty())
            a.name = QString::fromUtf8(name);
        a.uuid = txtValue(txt, "UUID");
        // The service name stands in for a missing UUID, because withdrawn() takes an empty one to
        // mean an unknown key.
        if (a.uuid.isEmpty())
            a.uuid = QString::fromUtf8(name);
        // The resource root may come with or without leading slashes: "/eSCL" and "eSCL" both give
        // the path "/eSCL/", and an empty root gives "/".
        QString root = txtValue(txt, "rs");
        while (root.startsWith('/'))
            root.remove(0, 1);
        QUrl base;
        base.setScheme("http");
        base.setHost(host);
        base.setPort(port);
        base.setPath("/" + (root.isEmpty() ? QString() : root + "/"));
        a.base = base;
        // IPP over USB is announced on this machine's loopback interface.
        a.transport = loopback ? TransportType::usb : TransportType::tcpip;
        // Captured by value, since Avahi's strings and TXT list last only for this callback.
        post(source, [source, a] { source->announced(a); });
    }
    // Reached on success and failure alike, so each resolver gives one answer and is counted down
    // once.
    avahi_service_resolver_free(resolver);
    --source->pendingResolves;
    checkAllForNow(source);
}

void browsed(AvahiServiceBrowser *browser, AvahiIfIndex interface, AvahiProtocol protocol,
             AvahiBrowserEvent event, const char *name, const char *type, const char *domain,
             AvahiLookupResultFlags, void *userdata)
{
    auto *source = static_cast<AvahiEsclSource *>(userdata);
    switch (event) {
    case AVAHI_BROWSER_NEW:
        // Counted only if the resolver was created; without one no callback would come to lower
        // the count, and enumeration would never end.
        if (avahi_service_resolver_new(avahi_service_browser_get_client(browser), interface,
                                       protocol, name, type, domain, AVAHI_PROTO_UNSPEC,
                                       AvahiLookupFlags(0), resolved, source))
            ++source->pendingResolves;
        break;
    case AVAHI_BROWSER_REMOVE: {
        const QString key = announcementKey(interface, protocol, name, domain);
        post(source, [source, key] { source->withdrawn(key); });
        break;
    }
    case AVAHI_BROWSER_ALL_FOR_NOW:
    // A failed browser counts as finished too, so that nobody waits for an end that will not come.
    case AVAHI_BROWSER_FAILURE:
        source->browsedAll = true;
        checkAllForNow(source);
        break;
    case AVAHI_BROWSER_CACHE_EXHAUSTED:
        break;
    }
}

// Losing the daemon also ends the browsing phase; the other client states need no action.
void clientState(AvahiClient *, AvahiClientState state, void *userdata)
{
    auto *source = static_cast<AvahiEsclSource *>(userdata);
    if (state == AVAHI_CLIENT_FAILURE) {
        source->browsedAll = true;
        checkAllForNow(source);
    }
}

} // namespace

AvahiEsclSource::AvahiEsclSource(QObject *serviceContext, const EsclTiming &timing)
    : m_timing(timing), m_context(std::make_unique<QObject>())
{
    // The context has no parent, which moveToThread requires. It is what makes posted functions
    // run on the service thread.
    m_context->moveToThread(serviceContext->thread());
}

AvahiEsclSource::~AvahiEsclSource()
{
    // The order matters: stopping the poll thread first means no callback can run while the client
    // is freed, and the client must go before the poll object it is attached to.
    if (m_pollRunning)
        avahi_threaded_poll_stop(m_poll);
    if (m_client)
        avahi_client_free(m_client); // frees the browser and resolvers too
    if (m_poll)
        avahi_threaded_poll_free(m_poll);
    forgetDevices();
}

void AvahiEsclSource::begin()
{
    m_poll = avahi_threaded_poll_new();
    int error = 0;
    if (m_poll)
        m_client = avahi_client_new(avahi_threaded_poll_get(m_poll), AvahiClientFlags(0),
                                    clientState, this, &error);
    if (m_client)
        m_browser =
            avahi_service_browser_new(m_client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, "_uscan._tcp",
                                      nullptr, AvahiLookupFlags(0), browsed, this);
    // The thread starts last, so the client and browser are set up without taking Avahi's lock.
    m_pollRunning = m_client && m_browser && avahi_threaded_poll_start(m_poll) >= 0;
    if (!m_pollRunning) {
        // No daemon (or no bus): nothing to find.
        if (m_client) {
            // Clearing the pointers makes daemonReachable() false and keeps the destructor from
            // freeing the client twice. The poll object stays until then.
            avahi_client_free(m_client);
            m_client = nullptr;
            m_browser = nullptr;
        }
        enumerationDone();
    }
}

void AvahiEsclSource::announced(const Announcement &a)
{
    if (m_uuidOfKey.contains(a.key))
        return;
    m_uuidOfKey.insert(a.key, a.uuid);
    // A scanner seen over IPv4 and IPv6 has two keys under one UUID but becomes one device, with
    // the address and transport of whichever announcement came first.
    auto &keys = m_keysOfUuid[a.uuid];
    keys.insert(a.key);
    if (keys.size() > 1)
        return; // the same scanner on another interface or protocol
    addDevice(std::make_shared<EsclScanner>(a.name, a.uuid, a.transport, a.base, m_timing));
}

void AvahiEsclSource::withdrawn(const QString &key)
{
    const QString uuid = m_uuidOfKey.take(key);
    if (uuid.isEmpty())
        return;
    auto &keys = m_keysOfUuid[uuid];
    keys.remove(key);
    // The device stays as long as another interface or protocol still announces it.
    if (!keys.isEmpty())
        return;
    m_keysOfUuid.remove(uuid);
    for (const auto &d : devices()) {
        // The device is found by its UUID, so uuidString() must return the one it was announced
        // with.
        if (d->uuidString() == uuid) {
            removeDevice(d);
            break;
        }
    }
}

void AvahiEsclSource::allForNow()
{
    enumerationDone();
}

} // namespace imagecapture

#pragma once
// Addresses of the room's computers, as the database keeps them: a dotted IPv4 address or a host
// name.

#include <QHostAddress>
#include <QString>

namespace Platform {

// The IPv4 address of an address text (blanks around it ignored): a dotted address at once, a
// host name looked up (its first IPv4 address) while the thread's event loop goes on with
// everything but user input. A null address when there is none, and for 0.0.0.0.
QHostAddress ResolveIPv4(const QString &address);

} // namespace Platform

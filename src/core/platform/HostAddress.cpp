/*
 * Turns an address text into one IPv4 address, resolving host names through a nested event loop on
 * the calling thread.
 */
#include "core/platform/HostAddress.h"

#include <QEventLoop>
#include <QHostInfo>

namespace Platform {

QHostAddress ResolveIPv4(const QString &address)
{
    const QString host = address.trimmed();
    QHostAddress ip;
    if (!ip.setAddress(host)) {
        QHostInfo answer;
        QEventLoop wait;
        QHostInfo::lookupHost(host, &wait, [&](const QHostInfo &info) {
            answer = info;
            wait.quit();
        });
        // Keys and clicks wait until the answer is in; timers go on.
        wait.exec(QEventLoop::ExcludeUserInputEvents);
        for (const QHostAddress &a : answer.addresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                ip = a;
                break;
            }
    }
    // A failed lookup leaves ip null, and a null address is not IPv4, so such a lookup also ends
    // here with the null address.
    if (ip.protocol() != QAbstractSocket::IPv4Protocol || ip == QHostAddress(QHostAddress::AnyIPv4))
        return {};
    return ip;
}

} // namespace Platform

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "page/PageHosts.h"

#include <QNetworkInterface>

#include <algorithm>
#include <utility>
#include <vector>

namespace reelwise {
namespace {

// The ranks of PageHosts' order, best first.
enum Rank { HomeLan, PrivateTen, PrivateSixteen, OtherIPv4, IPv6, LinkLocal, Unusable };

// The tests run from the most to the least exclusive and the first match wins, so each later test
// may rely on what the earlier ones have ruled out.
Rank RankOf(const QHostAddress& address)
{
    if (address.isNull() || address.isLoopback() || address.isMulticast() || address.isBroadcast() ||
        address == QHostAddress(QHostAddress::AnyIPv4) || address == QHostAddress(QHostAddress::AnyIPv6))
        return Unusable;
    if (address.isLinkLocal())
        return LinkLocal;
    if (address.protocol() != QAbstractSocket::IPv4Protocol)
        return address.protocol() == QAbstractSocket::IPv6Protocol ? IPv6 : Unusable;
    if (address.isInSubnet(QHostAddress(QStringLiteral("192.168.0.0")), 16))
        return HomeLan;
    if (address.isInSubnet(QHostAddress(QStringLiteral("10.0.0.0")), 8))
        return PrivateTen;
    if (address.isInSubnet(QHostAddress(QStringLiteral("172.16.0.0")), 12))
        return PrivateSixteen;
    return OtherIPv4;
}

}  // namespace

// Loopback and link-local addresses stay in the list; PageHosts sorts them out.
QList<QHostAddress> InterfaceAddresses()
{
    QList<QHostAddress> addresses;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning))
            continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries())
            addresses.append(entry.ip());
    }
    return addresses;
}

QStringList PageHosts(const QList<QHostAddress>& addresses)
{
    std::vector<std::pair<Rank, QString>> ranked;
    // A copy, because the zone is cleared on it below.
    for (QHostAddress address : addresses) {
        const Rank rank = RankOf(address);
        if (rank == Unusable)
            continue;
        // A link-local IPv6's zone ("%eth0") names this computer's
        // interface: no use in a phone's address bar.
        address.setScopeId({});
        const QString text = address.toString();
        // Compared after the zone is gone, so fe80::1%eth0 and fe80::1%eth1 give a single entry,
        // at the place of the first.
        if (std::none_of(ranked.begin(), ranked.end(), [&text](const auto& kept) { return kept.second == text; }))
            ranked.emplace_back(rank, text);
    }
    // The system's order within a rank.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // After the sort the front holds the best rank, and LinkLocal is the last one kept: any other
    // rank there means a better address exists. An empty list gives an empty result.
    const bool reachable = !ranked.empty() && ranked.front().first != LinkLocal;
    QStringList hosts;
    for (const auto& [rank, text] : ranked) {
        if (rank != LinkLocal || !reachable)
            hosts.append(text);
    }
    return hosts;
}

}  // namespace reelwise

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <QHostAddress>
#include <QList>
#include <QStringList>

#include <functional>

namespace reelwise {

// Where the page's address leads a phone: one of this computer's
// addresses, which the user chooses among (window/PageWindow).

// The addresses of this computer's interfaces that are up and running, as
// the system has them.
QList<QHostAddress> InterfaceAddresses();
using AddressSource = std::function<QList<QHostAddress>()>;

// The addresses a phone on the network may open the page at, best first,
// as texts ("192.168.1.20", "fd00::20"), each once:
//   1. a private LAN's IPv4: 192.168.0.0/16, then 10.0.0.0/8, then
//      172.16.0.0/12 (a home router gives the first; a VPN or a container
//      bridge often the others: 10.8.0.1, 172.17.0.1);
//   2. any other IPv4;
//   3. IPv6, without a link-local one's zone;
// never a loopback, multicast or unspecified one; link-local ones
// (169.254.0.0/16, fe80::/10) only where nothing else is, as a phone can
// seldom reach those. The first is the default choice.
//   PageHosts({127.0.0.1, 172.17.0.1, 10.8.0.6, 192.168.1.20, fe80::1%eth0})
//     -> {"192.168.1.20", "10.8.0.6", "172.17.0.1"}
QStringList PageHosts(const QList<QHostAddress>& addresses);

}  // namespace reelwise

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include "page/PageHosts.h"
#include "settings/Settings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace reelwise {

class PhonePage;

// The Phone page window, a tool window of the main one: the page served
// or not, its port, whether other computers and phones on the network may
// open it, which of this computer's addresses its link gives them, the
// link with the token, and that link as a QR code for a phone's camera. A
// port that cannot be had is said in the window, and the page stays off.
//
// The addresses come from `addresses` (this computer's interfaces, or a
// test's list), read anew as the window is shown and as the network
// switch turns on. A chosen address is kept as chosen while it is gone
// (a VPN down): the link uses the default meanwhile, and the window says
// so.
class PageWindow : public QWidget {
    Q_OBJECT

public:
    explicit PageWindow(PhonePage& page, QWidget* parent = nullptr, AddressSource addresses = InterfaceAddresses);
    Q_DISABLE_COPY_MOVE(PageWindow)

    QCheckBox* serve;
    QSpinBox* port;
    QCheckBox* network;
    QComboBox* host;     // this computer's addresses, the default first; on with the network switch
    QLabel* hostNote;    // a chosen address that is gone, or none at all; hidden where all is well
    QLineEdit* address;  // read-only, to copy
    QLabel* code;        // the address as a QR code
    QLabel* status;      // listening, the listeners, or why the page is off

    // The choices as the settings file keeps them: the port, the network
    // switch, the address chosen, and the page served where it was at the
    // last close.
    void Restore(const PageChoice& choice);
    PageChoice Choice() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Apply();
    void ListHosts();
    void ShowState();

    PhonePage& page_;
    AddressSource addresses_;
    QString chosen_;  // the address the user chose, present or not; empty: none
    QString failure_;
};

// The text as a QR code, each module `scale` pixels square, with the
// quiet zone of 4 modules that a reader needs around it; a null image
// where the text does not fit one.
QImage QrImage(const QString& text, int scale);

}  // namespace reelwise

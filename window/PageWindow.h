// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include "settings/Settings.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace reelwise {

class PhonePage;

// The Phone page window, a tool window of the main one: the page served
// or not, its port, whether other computers and phones on the network may
// open it, its address with the token, and that address as a QR code for
// a phone's camera. A port that cannot be had is said in the window, and
// the page stays off.
class PageWindow : public QWidget {
    Q_OBJECT

public:
    PageWindow(PhonePage& page, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(PageWindow)

    QCheckBox* serve;
    QSpinBox* port;
    QCheckBox* network;
    QLineEdit* address;  // read-only, to copy
    QLabel* code;        // the address as a QR code
    QLabel* status;      // listening, the listeners, or why the page is off

    // The choices as the settings file keeps them: the port and the
    // network switch, and the page served where it was at the last close.
    void Restore(const PageChoice& choice);
    PageChoice Choice() const;

private:
    void Apply();
    void ShowState();

    PhonePage& page_;
    QString failure_;
};

// The text as a QR code, each module `scale` pixels square, with the
// quiet zone of 4 modules that a reader needs around it; a null image
// where the text does not fit one.
QImage QrImage(const QString& text, int scale);

}  // namespace reelwise

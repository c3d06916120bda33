// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "window/PageWindow.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSpinBox>
#include <QVBoxLayout>

#include <qrencode.h>

#include <memory>

#include "page/PageServer.h"
#include "window/PhonePage.h"

namespace reelwise {
namespace {

constexpr int QuietModules = 4;   // the blank border a QR reader needs
constexpr int ModulePixels = 4;   // a phone reads it from a screen's distance

}  // namespace

QImage QrImage(const QString& text, int scale)
{
    const QByteArray bytes = text.toUtf8();
    // Version 0: the smallest that holds it; M: 15 % of it may be lost
    // to a screen's glare and still read.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> qr(
        QRcode_encodeString(bytes.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!qr || scale < 1 || qr->width < 1)
        return {};
    const int modules = qr->width + 2 * QuietModules;
    QImage image(modules * scale, modules * scale, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    for (int y = 0; y < qr->width; ++y) {
        for (int x = 0; x < qr->width; ++x) {
            // Bit 0 of each byte is the module: 1 dark.
            if ((qr->data[static_cast<size_t>(y) * static_cast<size_t>(qr->width) + static_cast<size_t>(x)] & 1) == 0)
                continue;
            for (int dy = 0; dy < scale; ++dy) {
                uchar* line = image.scanLine((y + QuietModules) * scale + dy);
                for (int dx = 0; dx < scale; ++dx)
                    line[(x + QuietModules) * scale + dx] = 0;
            }
        }
    }
    return image;
}

PageWindow::PageWindow(PhonePage& page, QWidget* parent) : QWidget(parent, Qt::Tool), page_(page)
{
    setObjectName(QStringLiteral("PhonePage"));
    setWindowTitle(QStringLiteral("Phone page"));
    serve = new QCheckBox(QStringLiteral("Serve the counter as a web page"), this);
    port = new QSpinBox(this);
    port->setRange(FirstPagePort, LastPagePort);
    port->setValue(DefaultPagePort);
    port->setToolTip(QStringLiteral("The port the page is served on"));
    network = new QCheckBox(QStringLiteral("Access from the network"), this);
    network->setToolTip(QStringLiteral("Off: only this computer opens the page. On: any computer or phone that "
                                       "reaches this one and knows the address with its token"));
    address = new QLineEdit(this);
    address->setReadOnly(true);
    address->setAccessibleName(QStringLiteral("Address"));
    code = new QLabel(this);
    code->setAlignment(Qt::AlignCenter);
    code->setAccessibleName(QStringLiteral("QR code of the address"));
    status = new QLabel(this);
    status->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(serve);
    form->addRow(QStringLiteral("Port:"), port);
    form->addRow(network);
    form->addRow(QStringLiteral("Address:"), address);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(code);
    layout->addWidget(status);

    connect(serve, &QCheckBox::toggled, this, &PageWindow::Apply);
    connect(network, &QCheckBox::toggled, this, &PageWindow::Apply);
    connect(port, &QSpinBox::editingFinished, this, [this] {
        if (!page_.Server().Listening() || page_.Server().Port() != port->value())
            Apply();
    });
    connect(&page_.Server(), &PageServer::ClientsChanged, this, &PageWindow::ShowState);
    ShowState();
}

void PageWindow::Restore(const PageChoice& choice)
{
    {
        const QSignalBlocker blockPort(port);
        const QSignalBlocker blockNetwork(network);
        port->setValue(choice.port);
        network->setChecked(choice.network);
    }
    serve->setChecked(choice.serve);  // serves, or says why it cannot
    ShowState();
}

PageChoice PageWindow::Choice() const
{
    return {port->value(), network->isChecked(), serve->isChecked()};
}

// The server as the controls say: off, or (re)started on the port with the
// network switch; a port it cannot have turns the page off and says why.
void PageWindow::Apply()
{
    failure_.clear();
    if (!serve->isChecked()) {
        page_.Stop();
    } else if (!page_.Start(static_cast<uint16_t>(port->value()), network->isChecked())) {
        failure_ = page_.Server().Error();
        const QSignalBlocker block(serve);
        serve->setChecked(false);
    }
    ShowState();
}

void PageWindow::ShowState()
{
    const PageServer& server = page_.Server();
    if (!server.Listening()) {
        address->clear();
        code->clear();
        code->hide();
        status->setText(failure_.isEmpty() ? QStringLiteral("The page is off.") : failure_);
        return;
    }
    const QString text = server.Address();
    if (address->text() != text) {
        address->setText(text);
        code->setPixmap(QPixmap::fromImage(QrImage(text, ModulePixels)));
    }
    code->show();
    const int clients = server.Clients();
    status->setText(QStringLiteral("Serving on port %1 %2; %3 %4 open.")
                        .arg(server.Port())
                        .arg(server.Network() ? QStringLiteral("to the network") : QStringLiteral("to this computer only"))
                        .arg(clients)
                        .arg(clients == 1 ? QStringLiteral("page") : QStringLiteral("pages")));
}

}  // namespace reelwise

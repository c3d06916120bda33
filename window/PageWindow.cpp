// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "window/PageWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSpinBox>
#include <QVBoxLayout>

#include <qrencode.h>

#include <memory>
#include <utility>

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

PageWindow::PageWindow(PhonePage& page, QWidget* parent, AddressSource addresses)
    : QWidget(parent, Qt::Tool), page_(page), addresses_(std::move(addresses))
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
    host = new QComboBox(this);
    host->setAccessibleName(QStringLiteral("This computer's address"));
    host->setToolTip(QStringLiteral("The address of this computer that the link and the QR code give: "
                                    "one that the phone's network reaches"));
    hostNote = new QLabel(this);
    hostNote->setWordWrap(true);
    hostNote->hide();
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
    form->addRow(QStringLiteral("This computer:"), host);
    form->addRow(hostNote);
    form->addRow(QStringLiteral("Address:"), address);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(code);
    layout->addWidget(status);

    connect(serve, &QCheckBox::toggled, this, &PageWindow::Apply);
    connect(network, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            ListHosts();  // the networks may have changed since the window was shown
        Apply();
    });
    // A user's choice only: the list's own refills do not choose.
    connect(host, &QComboBox::activated, this, [this](int index) {
        chosen_ = host->itemText(index);
        hostNote->clear();
        ShowState();
    });
    connect(port, &QSpinBox::editingFinished, this, [this] {
        if (!page_.Server().Listening() || page_.Server().Port() != port->value())
            Apply();
    });
    connect(&page_.Server(), &PageServer::ClientsChanged, this, &PageWindow::ShowState);
    ListHosts();
    ShowState();
}

void PageWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ListHosts();
    ShowState();
}

// The combo anew from this computer's addresses: the chosen one where it
// is among them, else the default (the first), the chosen one's absence
// said; with none at all, the link stays on 127.0.0.1 and says why.
void PageWindow::ListHosts()
{
    const QStringList hosts = PageHosts(addresses_ ? addresses_() : QList<QHostAddress>{});
    {
        const QSignalBlocker block(host);
        host->clear();
        host->addItems(hosts);
        const qsizetype at = chosen_.isEmpty() ? -1 : hosts.indexOf(chosen_);
        host->setCurrentIndex(at >= 0 ? static_cast<int>(at) : (hosts.isEmpty() ? -1 : 0));
    }
    QString note;
    if (hosts.isEmpty())
        note = QStringLiteral("This computer has no network address now: the link gives 127.0.0.1, "
                              "which only this computer opens.");
    else if (!chosen_.isEmpty() && !hosts.contains(chosen_))
        note = QStringLiteral("%1, the address chosen, is not this computer's now: the link gives %2 instead.")
                   .arg(chosen_, hosts.front());
    hostNote->setText(note);
}

void PageWindow::Restore(const PageChoice& choice)
{
    {
        const QSignalBlocker blockPort(port);
        const QSignalBlocker blockNetwork(network);
        port->setValue(choice.port);
        network->setChecked(choice.network);
    }
    chosen_ = QString::fromStdString(choice.address);
    ListHosts();
    serve->setChecked(choice.serve);  // serves, or says why it cannot
    ShowState();
}

PageChoice PageWindow::Choice() const
{
    return {port->value(), network->isChecked(), serve->isChecked(), chosen_.toStdString()};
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
    // The address matters only to the network.
    host->setEnabled(network->isChecked() && host->count() > 0);
    hostNote->setVisible(network->isChecked() && !hostNote->text().isEmpty());
    const PageServer& server = page_.Server();
    if (!server.Listening()) {
        address->clear();
        code->clear();
        code->hide();
        status->setText(failure_.isEmpty() ? QStringLiteral("The page is off.") : failure_);
        return;
    }
    const QString text = server.Address(host->currentText());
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

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QHttpServer;
class QTcpServer;
class QWebSocket;
class QWebSocketServer;

namespace reelwise {

// The phone page's server: one port, on 127.0.0.1 or, with the network
// switch on, on every address of this computer. It answers
//   GET /?token=T                      the page (compiled in, self-contained)
//   GET /socket?token=T, upgraded      a WebSocket: the state pushed as JSON
//                                      messages, orders ("stop", ...) taken
// and nothing else: a missing or wrong token gets 403 before anything is
// looked at, any other path with the token 404. The token is 128 random
// bits from the system's generator, in URL-safe base64, made anew for each
// server (each start of the program).
//
// Every request passes a door of our own first: Qt's HTTP server would
// upgrade any socket request without asking, so the door reads the
// request's head, answers 403 or 404 itself, and gives a socket request
// with the token to the WebSocket server and any other to the HTTP server,
// which checks the token again on each request of a kept-alive connection.
class PageServer : public QObject {
    Q_OBJECT

public:
    // More listeners than a deck has phones are refused: each costs memory.
    static constexpr int MaxClients = 16;

    explicit PageServer(QObject* parent = nullptr);
    ~PageServer() override;
    Q_DISABLE_COPY_MOVE(PageServer)

    // Listens on the port (0: any free one, for tests), from this computer
    // alone or from the network. False where it cannot, with the reason in
    // Error() ("port 8765 is taken by another program"); a server that
    // listened before stops first either way.
    bool Start(uint16_t port, bool network);
    // Every connection closed, the port let go.
    void Stop();
    bool Listening() const;
    uint16_t Port() const;
    bool Network() const { return network_; }
    QString Error() const { return error_; }
    QString Token() const { return token_; }
    // The page's address with its token: at 127.0.0.1 while it listens to
    // this computer alone (or no host is given), else at `host`, one of
    // this computer's addresses (page/PageHosts.h), an IPv6 one in brackets:
    //   Address("192.168.1.20") -> "http://192.168.1.20:8765/?token=Vq3..."
    //   Address("fd00::20")     -> "http://[fd00::20]:8765/?token=Vq3..."
    QString Address(const QString& host = {}) const;

    // The state to every listener now, and to each new one as it comes.
    void Publish(const std::string& message);
    int Clients() const { return static_cast<int>(clients_.size()); }

signals:
    // A text message from a page: an order to parse (page/PageCommand).
    void Ordered(const std::string& text);
    void ClientsChanged();

private:
    void Admit();
    void Drop(QWebSocket* client);

    QString token_;
    QString error_;
    bool network_ = false;
    std::string last_;        // the state as last published
    std::unique_ptr<QHttpServer> http_;
    QTcpServer* door_ = nullptr;   // owned by http_ once bound
    QWebSocketServer* sockets_;
    std::vector<QWebSocket*> clients_;
};

}  // namespace reelwise

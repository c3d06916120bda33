// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "page/PageServer.h"

#include <QFile>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

namespace reelwise {
namespace {

// 128 bits: guessing it over a LAN takes longer than any tape lasts.
constexpr int TokenWords = 4;
// A request's head larger than this is no browser's request for the page.
constexpr qsizetype MaxHeadBytes = 8192;
// A connection that sends no whole head within this is dropped: a slow
// sender does not hold the door's sockets open.
constexpr int HeadDeadlineMilliseconds = 10000;
// An order is a few bytes (page/PageCommand.h takes at most 64).
constexpr qint64 MaxOrderBytes = 1024;
constexpr char PagePath[] = "/";
constexpr char SocketPath[] = "/socket";

QString NewToken()
{
    std::array<quint32, TokenWords> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()), static_cast<qsizetype>(sizeof words));
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The same time whatever the first byte that differs: the answer tells
// nothing of how near a guess came.
bool SameToken(const QString& given, const QString& token)
{
    if (given.size() != token.size())
        return false;
    char16_t difference = 0;
    for (qsizetype i = 0; i < token.size(); ++i)
        difference = static_cast<char16_t>(difference | (given[i].unicode() ^ token[i].unicode()));
    return difference == 0;
}

QString QueryToken(const QByteArray& query)
{
    return QUrlQuery(QString::fromLatin1(query)).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
}

void Answer(QTcpSocket* socket, int status, const char* reason)
{
    const QByteArray body = QByteArray::number(status) + ' ' + reason + '\n';
    socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                  "\r\nContent-Type: text/plain; charset=utf-8\r\nCache-Control: no-store\r\nConnection: close"
                  "\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
    socket->disconnectFromHost();  // after what is written is sent
}

// The door before both servers (see PageServer.h): it reads each
// connection's head without taking it from the socket, so that the server
// it hands the socket to reads the request whole.
class PageDoor : public QTcpServer {
public:
    using Handoff = std::function<void(QTcpSocket*)>;

    PageDoor(QString token, Handoff toSockets) : token_(std::move(token)), toSockets_(std::move(toSockets)) {}

protected:
    void incomingConnection(qintptr handle) override
    {
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(handle)) {
            delete socket;
            return;
        }
        auto* deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, this, [socket] { socket->abort(); });
        deadline->start(HeadDeadlineMilliseconds);
        connect(socket, &QTcpSocket::disconnected, this, [socket] { socket->deleteLater(); });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, deadline] {
            const Verdict verdict = Inspect(socket);
            if (verdict.status == 0)
                return;  // more to come
            // The door reads no more of it: a server it is handed to
            // announces what is there again, and must not reach the door.
            disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
            if (verdict.status != Handed) {
                Answer(socket, verdict.status, verdict.reason);
                return;
            }
            delete deadline;
            socket->disconnect(this);
            verdict.handoff(socket);
        });
    }

private:
    static constexpr int Handed = 1;
    // What the door does with a connection: nothing yet (0, its head not
    // whole), an answer of its own (an HTTP status), or Handed on.
    struct Verdict {
        int status = 0;
        const char* reason = "";
        std::function<void(QTcpSocket*)> handoff = {};
    };

    Verdict Inspect(QTcpSocket* socket)
    {
        const QByteArray seen = socket->peek(MaxHeadBytes);
        const qsizetype end = seen.indexOf("\r\n\r\n");
        if (end < 0) {
            if (seen.size() < MaxHeadBytes)
                return {};
            return {431, "Request Header Fields Too Large"};
        }
        const QList<QByteArray> lines = seen.left(end).split('\n');
        const QList<QByteArray> request = lines.first().trimmed().split(' ');
        if (request.size() != 3 || !request[1].startsWith('/') || !request[2].startsWith("HTTP/"))
            return {400, "Bad Request"};
        const QByteArray& target = request[1];
        const qsizetype question = target.indexOf('?');
        const QByteArray path = question < 0 ? target : target.left(question);
        const QByteArray query = question < 0 ? QByteArray() : target.mid(question + 1);
        // The token before anything else: without it, nothing is told,
        // not even which paths exist.
        if (!SameToken(QueryToken(query), token_))
            return {403, "Forbidden"};
        bool upgrade = false;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == "upgrade")
                upgrade = line.mid(colon + 1).trimmed().toLower() == "websocket";
        }
        if (path == SocketPath && upgrade)
            return {Handed, "", toSockets_};
        if (path != PagePath || upgrade)
            return {404, "Not Found"};
        if (request[0] != "GET" && request[0] != "HEAD")
            return {405, "Method Not Allowed"};
        return {Handed, "", [this](QTcpSocket* taken) {
                    // Qt's HTTP server connects to the socket as it takes
                    // it; the head it has not read yet is announced again.
                    addPendingConnection(taken);
                    emit newConnection();
                    QMetaObject::invokeMethod(taken, &QTcpSocket::readyRead, Qt::QueuedConnection);
                }};
    }

    const QString token_;
    const Handoff toSockets_;
};

QByteArray PageBytes()
{
    QFile file(QStringLiteral(":/page/PhonePage.html"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

PageServer::PageServer(QObject* parent)
    : QObject(parent),
      token_(NewToken()),
      sockets_(new QWebSocketServer(QStringLiteral("Reelwise"), QWebSocketServer::NonSecureMode, this))
{
    connect(sockets_, &QWebSocketServer::newConnection, this, &PageServer::Admit);
}

PageServer::~PageServer()
{
    Stop();
}

bool PageServer::Start(uint16_t port, bool network)
{
    Stop();
    error_.clear();
    auto http = std::make_unique<QHttpServer>();
    // A kept-alive connection's next request reaches the HTTP server past
    // the door: the token is checked here again.
    http->route(QString::fromLatin1(PagePath), [this](const QHttpServerRequest& request) {
        if (!SameToken(request.query().queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded), token_))
            return QHttpServerResponse(QHttpServerResponse::StatusCode::Forbidden);
        static const QByteArray page = PageBytes();
        QHttpServerResponse response(QByteArrayLiteral("text/html; charset=utf-8"), page);
        // The page's address holds the token: no other site learns it, no
        // cache keeps it, and the page reaches nothing but its own socket.
        response.addHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store"));
        response.addHeader(QByteArrayLiteral("Referrer-Policy"), QByteArrayLiteral("no-referrer"));
        response.addHeader(QByteArrayLiteral("Content-Security-Policy"),
                           QByteArrayLiteral("default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'; "
                                             "connect-src 'self'; base-uri 'none'; form-action 'none'"));
        return response;
    });
    auto* door = new PageDoor(token_, [this](QTcpSocket* socket) {
        // The socket server answers the handshake and makes the QWebSocket
        // that Admit takes.
        socket->setParent(sockets_);
        sockets_->handleConnection(socket);
    });
    const QHostAddress address = network ? QHostAddress(QHostAddress::Any) : QHostAddress(QHostAddress::LocalHost);
    if (!door->listen(address, port)) {
        error_ = door->serverError() == QAbstractSocket::AddressInUseError
                     ? QStringLiteral("Port %1 is taken by another program: choose another port.").arg(port)
                     : QStringLiteral("The page cannot listen on port %1: %2").arg(port).arg(door->errorString());
        delete door;
        return false;
    }
    http->bind(door);  // the HTTP server owns it now
    door_ = door;
    http_ = std::move(http);
    network_ = network;
    return true;
}

void PageServer::Stop()
{
    const bool had = !clients_.empty();
    for (QWebSocket* client : clients_) {
        client->disconnect(this);
        client->abort();
        client->deleteLater();
    }
    clients_.clear();
    http_.reset();
    door_ = nullptr;
    if (had)
        emit ClientsChanged();
}

bool PageServer::Listening() const
{
    return door_ != nullptr && door_->isListening();
}

uint16_t PageServer::Port() const
{
    return Listening() ? door_->serverPort() : 0;
}

QString PageServer::Address(const QString& host) const
{
    QString shown = QStringLiteral("127.0.0.1");
    if (network_ && !host.isEmpty())
        shown = host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(host) : host;
    return QStringLiteral("http://%1:%2/?token=%3").arg(shown).arg(Port()).arg(token_);
}

void PageServer::Publish(const std::string& message)
{
    last_ = message;
    const QString text = QString::fromStdString(message);
    for (QWebSocket* client : clients_)
        client->sendTextMessage(text);
}

void PageServer::Admit()
{
    while (sockets_->hasPendingConnections()) {
        QWebSocket* client = sockets_->nextPendingConnection();
        client->setParent(this);
        if (Clients() >= MaxClients) {
            client->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("too many pages open"));
            client->deleteLater();
            continue;
        }
        client->setMaxAllowedIncomingMessageSize(MaxOrderBytes);
        client->setMaxAllowedIncomingFrameSize(MaxOrderBytes);
        connect(client, &QWebSocket::textMessageReceived, this,
                [this](const QString& text) { emit Ordered(text.toStdString()); });
        connect(client, &QWebSocket::disconnected, this, [this, client] { Drop(client); });
        clients_.push_back(client);
        if (!last_.empty())
            client->sendTextMessage(QString::fromStdString(last_));
        emit ClientsChanged();
    }
}

void PageServer::Drop(QWebSocket* client)
{
    const auto found = std::find(clients_.begin(), clients_.end(), client);
    if (found == clients_.end())
        return;
    clients_.erase(found);
    client->disconnect(this);
    client->deleteLater();
    emit ClientsChanged();
}

}  // namespace reelwise

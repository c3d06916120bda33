// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHostAddress>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "counter/CounterConstants.h"
#include "counter/CounterText.h"
#include "deck/TapeDeck.h"
#include "page/PageHosts.h"
#include "page/PageServer.h"
#include "testsupport/Form1Fixture.h"
#include "window/DeckDriving.h"
#include "window/PageWindow.h"
#include "window/PhonePage.h"

namespace reelwise {
namespace {

constexpr int Deadline = 20000;  // ms: generous, for a busy machine

// One HTTP request on a raw socket and the whole answer, as a browser
// would get it: status line, headers and body, until the server closes
// or the body's length is in.
QByteArray Fetch(uint16_t port, const QByteArray& request)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(Deadline))
        return {};
    socket.write(request);
    QByteArray answer;
    const bool whole = QTest::qWaitFor(
        [&] {
            answer += socket.readAll();
            const qsizetype end = answer.indexOf("\r\n\r\n");
            if (end >= 0) {
                const qsizetype at = answer.toLower().indexOf("content-length:");
                if (at >= 0 && at < end) {
                    const qsizetype lineEnd = answer.indexOf("\r\n", at);
                    const qsizetype length = answer.mid(at + 15, lineEnd - at - 15).trimmed().toLongLong();
                    if (answer.size() >= end + 4 + length)
                        return true;
                }
            }
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        Deadline);
    return whole ? answer : QByteArray("no whole answer: ") + answer;
}

QByteArray Get(uint16_t port, const QByteArray& target)
{
    return Fetch(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
}

QByteArray Status(const QByteArray& answer)
{
    return answer.left(answer.indexOf("\r\n"));
}

QByteArray Body(const QByteArray& answer)
{
    return answer.mid(answer.indexOf("\r\n\r\n") + 4);
}

class PageServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Start(0, false)) << server.Error().toStdString();
        port = server.Port();
        token = server.Token().toLatin1();
    }

    QUrl Socket(const QByteArray& withToken) const
    {
        return QUrl(QStringLiteral("ws://127.0.0.1:%1/socket?token=%2").arg(port).arg(QString::fromLatin1(withToken)));
    }

    PageServer server;
    uint16_t port = 0;
    QByteArray token;
};

// 128 random bits, URL-safe: 22 characters of base64url, new each server.
TEST_F(PageServerTest, TokenIsLongRandomAndUrlSafe)
{
    EXPECT_EQ(token.size(), 22);
    for (const char c : token)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') << c;
    PageServer other;
    EXPECT_NE(other.Token(), server.Token());
    EXPECT_EQ(server.Address(), QStringLiteral("http://127.0.0.1:%1/?token=%2").arg(port).arg(server.Token()));
}

struct RequestCase {
    const char* name;
    QByteArray target;     // "{t}" stands for the token
    QByteArray status;
};

// The page with its token; without it or with a wrong one 403 and nothing
// else, whatever the path; any other path, with the token, 404.
TEST_F(PageServerTest, AnswersOnlyThePageWithItsToken)
{
    const QByteArray wrong = QByteArray(token).replace(0, 1, token[0] == 'A' ? "B" : "A");
    const RequestCase cases[] = {
        {"the page", "/?token={t}", "HTTP/1.1 200 OK"},
        {"no token", "/", "HTTP/1.1 403 Forbidden"},
        {"an empty token", "/?token=", "HTTP/1.1 403 Forbidden"},
        {"a wrong token", "/?token=" + wrong, "HTTP/1.1 403 Forbidden"},
        {"the token cut short", "/?token=" + token.left(21), "HTTP/1.1 403 Forbidden"},
        {"the token and more", "/?token={t}x", "HTTP/1.1 403 Forbidden"},
        {"another path, no token", "/etc/passwd", "HTTP/1.1 403 Forbidden"},
        {"another path", "/index.html?token={t}", "HTTP/1.1 404 Not Found"},
        {"a climb up", "/../../etc/passwd?token={t}", "HTTP/1.1 404 Not Found"},
        {"the resource's name", "/PhonePage.html?token={t}", "HTTP/1.1 404 Not Found"},
        {"the socket, not upgraded", "/socket?token={t}", "HTTP/1.1 404 Not Found"},
    };
    for (const RequestCase& c : cases) {
        const QByteArray answer = Get(port, QByteArray(c.target).replace("{t}", token));
        EXPECT_EQ(Status(answer), c.status) << c.name;
        if (c.status.contains("200")) {
            EXPECT_TRUE(answer.contains("Content-Type: text/html")) << c.name;
            EXPECT_TRUE(Body(answer).contains("id=\"display\"")) << c.name;
            // Self-contained: nothing fetched from elsewhere.
            for (const char* fetch : {"http://", "https://", "src=", "href=", "@import", "url("})
                EXPECT_FALSE(Body(answer).contains(fetch)) << c.name << ": " << fetch;
        } else {
            EXPECT_EQ(Body(answer), c.status.mid(9) + "\n") << c.name;
        }
    }
}

// Only a page is read: other methods are refused, and a head that never
// ends or is no request is answered without reaching any handler.
TEST_F(PageServerTest, RefusesOtherMethodsAndBadHeads)
{
    EXPECT_EQ(Status(Fetch(port, "POST /?token=" + token + " HTTP/1.1\r\nContent-Length: 0\r\n\r\n")),
              "HTTP/1.1 405 Method Not Allowed");
    EXPECT_EQ(Status(Fetch(port, "POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\n")), "HTTP/1.1 403 Forbidden");
    EXPECT_EQ(Status(Fetch(port, "GARBAGE\r\n\r\n")), "HTTP/1.1 400 Bad Request");
    EXPECT_EQ(Status(Fetch(port, "GET /?token=" + token + " HTTP/1.1\r\nX: " + QByteArray(9000, 'x'))),
              "HTTP/1.1 431 Request Header Fields Too Large");
    // And the server still serves.
    EXPECT_EQ(Status(Get(port, "/?token=" + token)), "HTTP/1.1 200 OK");
}

// A second request on a kept-alive connection passes the door: the HTTP
// server checks the token itself.
TEST_F(PageServerTest, KeptAliveConnectionNeedsTheTokenToo)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    ASSERT_TRUE(socket.waitForConnected(Deadline));
    socket.write("GET /?token=" + token + " HTTP/1.1\r\nHost: x\r\n\r\n");
    QByteArray answer;
    ASSERT_TRUE(QTest::qWaitFor([&] { answer += socket.readAll(); return answer.contains("</html>"); }, Deadline));
    answer.clear();
    socket.write("GET / HTTP/1.1\r\nHost: x\r\n\r\nGET /other?token=" + token + " HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            answer += socket.readAll();
            return answer.count("HTTP/1.1") >= 2 || socket.state() == QAbstractSocket::UnconnectedState;
        },
        Deadline));
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 403")) << answer.toStdString();
    EXPECT_FALSE(answer.contains("id=\"display\""));
    if (answer.count("HTTP/1.1") >= 2) {
        EXPECT_TRUE(answer.contains("HTTP/1.1 404")) << answer.toStdString();
    }
}

// A socket with the token gets the state at once and each one published;
// with a wrong one it never opens.
TEST_F(PageServerTest, SocketNeedsTheTokenAndGetsUpdates)
{
    server.Publish(R"({"type":"state","display":"first"})");
    QWebSocket refused;
    bool refusedOpened = false;
    QObject::connect(&refused, &QWebSocket::connected, [&] { refusedOpened = true; });
    refused.open(Socket("wrong"));
    QWebSocket client;
    std::vector<QString> messages;
    QObject::connect(&client, &QWebSocket::textMessageReceived, [&](const QString& text) { messages.push_back(text); });
    client.open(Socket(token));
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.size() == 1; }, Deadline));
    EXPECT_EQ(messages[0], QStringLiteral(R"({"type":"state","display":"first"})"));
    EXPECT_EQ(server.Clients(), 1);
    server.Publish(R"({"type":"state","display":"second"})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.size() == 2; }, Deadline));
    EXPECT_EQ(messages[1], QStringLiteral(R"({"type":"state","display":"second"})"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return refused.state() == QAbstractSocket::UnconnectedState; }, Deadline));
    EXPECT_FALSE(refusedOpened);
    EXPECT_EQ(server.Clients(), 1);
}

// Orders come through as the page sent them.
TEST_F(PageServerTest, PassesOrdersOn)
{
    std::vector<std::string> orders;
    QObject::connect(&server, &PageServer::Ordered, [&](const std::string& text) { orders.push_back(text); });
    QWebSocket client;
    client.open(Socket(token));
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.state() == QAbstractSocket::ConnectedState; }, Deadline));
    client.sendTextMessage(QStringLiteral("goto 3"));
    client.sendTextMessage(QStringLiteral("stop"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return orders.size() == 2; }, Deadline));
    EXPECT_EQ(orders, (std::vector<std::string>{"goto 3", "stop"}));
}

// A thousand pages opened and closed leave no listener behind.
TEST_F(PageServerTest, ThousandOpenedAndClosedLeaveNoClient)
{
    constexpr int Cycles = 1000;
    constexpr int AtOnce = 10;  // a few at a time, as phones come and go
    for (int round = 0; round < Cycles / AtOnce; ++round) {
        std::vector<std::unique_ptr<QWebSocket>> clients;
        for (int i = 0; i < AtOnce; ++i) {
            clients.push_back(std::make_unique<QWebSocket>());
            clients.back()->open(Socket(token));
        }
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return std::all_of(clients.begin(), clients.end(),
                                   [](const auto& c) { return c->state() == QAbstractSocket::ConnectedState; });
            },
            Deadline))
            << "round " << round;
        // Half closed politely, half dropped as a phone that walks away.
        for (int i = 0; i < AtOnce; ++i) {
            if (i % 2 == 0)
                clients[static_cast<size_t>(i)]->close();
            else
                clients[static_cast<size_t>(i)]->abort();
        }
        clients.clear();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.Clients() == 0; }, Deadline)) << server.Clients();
    // Nor a socket object: each is freed as its page goes, not when the
    // server does.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return server.findChildren<QWebSocket*>().isEmpty() && server.findChildren<QTcpSocket*>().isEmpty(); },
        Deadline))
        << server.findChildren<QWebSocket*>().size() << " web sockets, " << server.findChildren<QTcpSocket*>().size()
        << " sockets left";
}

// More pages than a deck has phones: the one too many is closed.
TEST_F(PageServerTest, RefusesOneListenerTooMany)
{
    std::vector<std::unique_ptr<QWebSocket>> clients;
    for (int i = 0; i <= PageServer::MaxClients; ++i) {
        clients.push_back(std::make_unique<QWebSocket>());
        clients.back()->open(Socket(token));
        ASSERT_TRUE(QTest::qWaitFor([&] { return clients.back()->state() == QAbstractSocket::ConnectedState ||
                                                  clients.back()->state() == QAbstractSocket::UnconnectedState; },
                                    Deadline));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return clients.back()->state() == QAbstractSocket::UnconnectedState; }, Deadline));
    EXPECT_EQ(server.Clients(), PageServer::MaxClients);
}

// A port another program holds is refused, with the port in the reason.
TEST(PageServerPort, TakenPortIsRefused)
{
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
    PageServer server;
    EXPECT_FALSE(server.Start(other.serverPort(), false));
    EXPECT_FALSE(server.Listening());
    EXPECT_EQ(server.Error(), QStringLiteral("Port %1 is taken by another program: choose another port.")
                                  .arg(other.serverPort()));
    const uint16_t taken = other.serverPort();
    other.close();
    EXPECT_TRUE(server.Start(taken, false)) << server.Error().toStdString();
    EXPECT_TRUE(server.Error().isEmpty());
}

// The deck served: counts, the page's orders, one message a frame.
class PhonePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(page.Start(0, false)) << page.Server().Error().toStdString();
        QObject::connect(&client, &QWebSocket::textMessageReceived,
                         [this](const QString& text) { messages.push_back(text.toStdString()); });
        client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/socket?token=%2").arg(page.Server().Port()).arg(page.Server().Token())));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.empty(); }, Deadline));
    }

    bool LastHas(const std::string& part) const
    {
        return !messages.empty() && messages.back().find(part) != std::string::npos;
    }

    TapeDeck deck;
    DeckDriving driving{deck};
    PhonePage page{deck, driving, [] { return int{cmSigned6}; }};
    QWebSocket client;
    std::vector<std::string> messages;
};

// 1,300 counts a second for 2 s (a fast wind): no more messages than
// frames, and the last one shows the last count.
TEST_F(PhonePageTest, CoalescesAFastWindIntoFrames)
{
    constexpr int CountsPerSecond = 1300;
    constexpr int TickMilliseconds = 10;
    constexpr int CountsPerTick = CountsPerSecond * TickMilliseconds / 1000;
    constexpr int Counts = 2 * CountsPerSecond;
    const size_t before = messages.size();
    const int64_t framesBefore = page.Frames();
    deck.TakeSensorCount({0, true}, cmSigned6);
    int64_t count = 0;
    QTimer feeder;
    QObject::connect(&feeder, &QTimer::timeout, [&] {
        for (int i = 0; i < CountsPerTick && count < Counts; ++i) {
            ++count;
            deck.TakeSensorCount({count, false, std::nullopt, std::chrono::steady_clock::now()}, cmSigned6);
        }
        if (count >= Counts)
            feeder.stop();
    });
    feeder.start(TickMilliseconds);
    const std::string last = "\"display\":\"" + CounterText(cmSigned6, deck.ReadingAt(Counts, cmSigned6).value()) + "\"";
    ASSERT_TRUE(QTest::qWaitFor([&] { return count >= Counts && LastHas(last); }, 4 * Deadline)) << messages.back();
    const int64_t frames = page.Frames() - framesBefore;
    const auto sent = static_cast<int64_t>(messages.size() - before);
    EXPECT_LE(sent, frames + 1);
    // A wind of 2 s is some 60 frames: far fewer messages than counts.
    EXPECT_LT(sent, Counts / 10);
    EXPECT_GT(sent, 1);
}

// Nothing new, nothing sent: the ticker's frames stay quiet while the
// deck stands and nothing changes.
TEST_F(PhonePageTest, SendsNothingWhenNothingChanged)
{
    const int64_t frames = page.Frames();
    const size_t before = messages.size();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.Frames() >= frames + 3; }, Deadline));
    EXPECT_EQ(messages.size(), before);
}

// The page's orders reach the same intents as the Tape window's buttons;
// with no board each is refused with the same line, which the page shows.
TEST_F(PhonePageTest, OrdersReachTheDeckDriving)
{
    std::vector<std::string> refused;
    QObject::connect(&page, &PhonePage::Refused, [&](const std::string& why) { refused.push_back(why); });
    // Stop and the drives refuse with lines of their own; a stop between
    // two drives makes each drive's line new on the page.
    const std::pair<const char*, std::string> orders[] = {
        {"stop", "No board to stop the deck with"},
        {"zero", "No board to drive the deck"},
        {"stop", "No board to stop the deck with"},
        {"goto 0", "No board to drive the deck"},
    };
    for (const auto& entry : orders) {
        // Named, not bound: clang 14 captures no structured binding.
        const char* order = entry.first;
        const std::string& line = entry.second;
        client.sendTextMessage(QString::fromLatin1(order));
        EXPECT_TRUE(QTest::qWaitFor([&] { return LastHas(R"("message":")" + line); }, Deadline))
            << order << ": " << messages.back();
    }
    EXPECT_TRUE(refused.empty());
    client.sendTextMessage(QStringLiteral("format c:"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !refused.empty(); }, Deadline));
    EXPECT_NE(refused[0].find("unknown order"), std::string::npos);
}

// The address as a QR code: the smallest version that holds it, at
// level M (a 51-byte address needs version 4, 33 modules), with a quiet
// zone of 4 white modules, and a finder's dark corner inside it.
TEST(PageWindowCode, DrawsTheAddressAsQrCode)
{
    const QString address = QStringLiteral("http://127.0.0.1:8765/?token=AAAAAAAAAAAAAAAAAAAAAA");
    ASSERT_EQ(address.size(), 51);
    constexpr int Scale = 3;
    const QImage image = QrImage(address, Scale);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), (33 + 8) * Scale);
    EXPECT_EQ(image.height(), image.width());
    EXPECT_EQ(qGray(image.pixel(0, 0)), 255);
    EXPECT_EQ(qGray(image.pixel(4 * Scale - 1, 4 * Scale - 1)), 255);
    EXPECT_EQ(qGray(image.pixel(4 * Scale, 4 * Scale)), 0);
    EXPECT_EQ(qGray(image.pixel(image.width() - 4 * Scale - 1, 4 * Scale)), 0);  // the top right finder
    EXPECT_EQ(qGray(image.pixel(image.width() - 1, image.height() - 1)), 255);
}

// The window: on, the address with its token and its code; a taken port
// said in the window, the page left off.
TEST(PageWindowControls, ServesAndSaysATakenPort)
{
    TapeDeck deck;
    DeckDriving driving(deck);
    PhonePage page(deck, driving, [] { return int{cmSigned6}; });
    PageWindow window(page);
    window.show();
    EXPECT_EQ(window.status->text(), QStringLiteral("The page is off."));
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
    const uint16_t taken = other.serverPort();
    window.port->setValue(taken);
    window.serve->click();
    EXPECT_FALSE(window.serve->isChecked());
    EXPECT_EQ(window.status->text(), QStringLiteral("Port %1 is taken by another program: choose another port.")
                                         .arg(other.serverPort()));
    EXPECT_TRUE(window.address->text().isEmpty());
    other.close();
    window.serve->click();
    ASSERT_TRUE(page.Server().Listening());
    EXPECT_EQ(window.address->text(), page.Server().Address());
    EXPECT_TRUE(window.address->text().contains(page.Server().Token()));
    EXPECT_FALSE(window.code->pixmap().isNull());
    EXPECT_TRUE(window.status->text().startsWith(QStringLiteral("Serving on port %1 to this computer only").arg(taken)))
        << window.status->text().toStdString();
    window.serve->click();
    EXPECT_FALSE(page.Server().Listening());
}

// This computer's addresses as the page's link may give them: private
// LANs first (192.168, then 10, then 172.16-31), other IPv4, then IPv6;
// never loopback, multicast or unspecified; link-local only where nothing
// else is, without its zone; each once, the system's order kept within a
// rank.
QStringList Texts(const std::vector<const char*>& texts)
{
    QStringList list;
    for (const char* text : texts)
        list.append(QString::fromLatin1(text));
    return list;
}

TEST(PageHostsOrder, PrefersAHomeLanAndLeavesOutWhatAPhoneCannotReach)
{
    const struct {
        std::vector<const char*> addresses;
        std::vector<const char*> hosts;
    } cases[] = {
        {{"127.0.0.1", "172.17.0.1", "10.8.0.6", "192.168.1.20", "fe80::1%eth0"},
         {"192.168.1.20", "10.8.0.6", "172.17.0.1"}},
        {{"2001:db8::5", "203.0.113.7", "172.31.255.1", "172.32.0.1", "10.0.0.2"},
         {"10.0.0.2", "172.31.255.1", "203.0.113.7", "172.32.0.1", "2001:db8::5"}},
        {{"::1", "0.0.0.0", "::", "224.0.0.1", "ff02::1", "fd00::20", "fd00::20", "192.168.0.9", "192.168.200.1"},
         {"192.168.0.9", "192.168.200.1", "fd00::20"}},
        {{"127.0.0.1", "169.254.7.7", "fe80::1%eth0"}, {"169.254.7.7", "fe80::1"}},
        {{"127.0.0.1", "::1"}, {}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        QList<QHostAddress> addresses;
        for (const char* text : c.addresses)
            addresses.append(QHostAddress(QString::fromLatin1(text)));
        SCOPED_TRACE(Texts(c.addresses).join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(PageHosts(addresses), Texts(c.hosts));
    }
}

// A window on a page with a test's list of this computer's addresses,
// served to the network on a port free a moment ago.
class PageWindowHosts : public ::testing::Test {
protected:
    void SetUp() override
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        free = probe.serverPort();
        probe.close();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // The link as a phone is given it, for `host` written as a URL has it.
    QString Link(const QString& urlHost) const
    {
        return QStringLiteral("http://%1:%2/?token=%3").arg(urlHost).arg(free).arg(page.Server().Token());
    }

    QStringList Listed() const
    {
        QStringList items;
        for (int i = 0; i < window.host->count(); ++i)
            items.append(window.host->itemText(i));
        return items;
    }

    // The window shown anew, as a user opens it again: it reads the
    // addresses again.
    void Reopen()
    {
        window.hide();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // The link and its QR code, the one drawn from the other.
    void ExpectLink(const QString& link)
    {
        EXPECT_EQ(window.address->text(), link);
        EXPECT_EQ(window.code->pixmap().toImage().convertToFormat(QImage::Format_Grayscale8),
                  QrImage(link, 4).convertToFormat(QImage::Format_Grayscale8));
    }

    QList<QHostAddress> present = {QHostAddress(QStringLiteral("127.0.0.1")), QHostAddress(QStringLiteral("172.17.0.1")),
                                   QHostAddress(QStringLiteral("10.8.0.6")), QHostAddress(QStringLiteral("192.168.1.20")),
                                   QHostAddress(QStringLiteral("fd00::20"))};
    uint16_t free = 0;
    TapeDeck deck;
    DeckDriving driving{deck};
    PhonePage page{deck, driving, [] { return int{cmSigned6}; }};
    PageWindow window{page, nullptr, [this] { return present; }};
};

// The list is this computer's, the default first; the link and its code
// follow the choice, which is kept; off the network the link is this
// computer's own and the choice waits.
TEST_F(PageWindowHosts, ListsTheAddressesAndTheLinkFollowsTheChoice)
{
    window.Restore({free, true, true, ""});
    ASSERT_TRUE(page.Server().Listening()) << page.Server().Error().toStdString();
    EXPECT_EQ(Listed(), Texts({"192.168.1.20", "10.8.0.6", "172.17.0.1", "fd00::20"}));
    EXPECT_TRUE(window.host->isEnabled());
    ExpectLink(Link(QStringLiteral("192.168.1.20")));
    EXPECT_TRUE(window.hostNote->isHidden());
    EXPECT_EQ(window.Choice().address, "");

    window.host->setFocus();
    QTest::keyClick(window.host, Qt::Key_End);  // the last: IPv6
    EXPECT_EQ(window.host->currentText(), QStringLiteral("fd00::20"));
    ExpectLink(Link(QStringLiteral("[fd00::20]")));
    EXPECT_EQ(window.Choice(), (PageChoice{free, true, true, "fd00::20"}));
    QTest::keyClick(window.host, Qt::Key_Up);
    ExpectLink(Link(QStringLiteral("172.17.0.1")));
    EXPECT_EQ(window.Choice().address, "172.17.0.1");

    window.network->click();
    ASSERT_TRUE(page.Server().Listening());
    EXPECT_FALSE(window.host->isEnabled());
    ExpectLink(Link(QStringLiteral("127.0.0.1")));
    EXPECT_EQ(window.Choice().address, "172.17.0.1");
    window.network->click();
    ExpectLink(Link(QStringLiteral("172.17.0.1")));

    // Restored, the choice is taken again.
    PageWindow again(page, nullptr, [this] { return present; });
    again.Restore(window.Choice());
    EXPECT_EQ(again.host->currentText(), QStringLiteral("172.17.0.1"));
    EXPECT_EQ(again.address->text(), Link(QStringLiteral("172.17.0.1")));
}

// A chosen address that is gone (a VPN down) gives way to the default, and
// the window says so; it stays chosen, and is taken again when it is back.
// No address at all leaves the link on this computer's own, said too.
TEST_F(PageWindowHosts, AVanishedAddressFallsBackToTheDefaultAndIsSaid)
{
    window.Restore({free, true, true, "10.8.0.6"});
    ASSERT_TRUE(page.Server().Listening()) << page.Server().Error().toStdString();
    EXPECT_EQ(window.host->currentText(), QStringLiteral("10.8.0.6"));
    ExpectLink(Link(QStringLiteral("10.8.0.6")));
    EXPECT_TRUE(window.hostNote->isHidden());

    present.removeAll(QHostAddress(QStringLiteral("10.8.0.6")));
    Reopen();
    EXPECT_EQ(Listed(), Texts({"192.168.1.20", "172.17.0.1", "fd00::20"}));
    EXPECT_EQ(window.host->currentText(), QStringLiteral("192.168.1.20"));
    ExpectLink(Link(QStringLiteral("192.168.1.20")));
    EXPECT_TRUE(window.hostNote->isVisible());
    EXPECT_EQ(window.hostNote->text(), QStringLiteral("10.8.0.6, the address chosen, is not this computer's now: "
                                                      "the link gives 192.168.1.20 instead."));
    EXPECT_EQ(window.Choice().address, "10.8.0.6");

    present.append(QHostAddress(QStringLiteral("10.8.0.6")));
    Reopen();
    EXPECT_EQ(window.host->currentText(), QStringLiteral("10.8.0.6"));
    ExpectLink(Link(QStringLiteral("10.8.0.6")));
    EXPECT_TRUE(window.hostNote->isHidden());

    present = {QHostAddress(QStringLiteral("127.0.0.1"))};
    Reopen();
    EXPECT_EQ(window.host->count(), 0);
    EXPECT_FALSE(window.host->isEnabled());
    ExpectLink(Link(QStringLiteral("127.0.0.1")));
    EXPECT_TRUE(window.hostNote->isVisible());
    EXPECT_TRUE(window.hostNote->text().startsWith(QStringLiteral("This computer has no network address now")))
        << window.hostNote->text().toStdString();
}

// The main window serves the page again at its start where it was served
// at the last close, and keeps the user's choices in its settings file.
class PageForm1Test : public Form1Fixture {};

TEST_F(PageForm1Test, ServesAgainAtStartAndKeepsTheChoices)
{
    QTcpServer probe;  // a port free a moment ago
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const uint16_t free = probe.serverPort();
    probe.close();
    Open("Mode=0\r\n\r\n[Page]\r\nPort=" + std::to_string(free) + "\r\nNetwork=0\r\nServe=1\r\n");
    ASSERT_NE(form->Phone(), nullptr);
    EXPECT_TRUE(form->Phone()->Server().Listening()) << form->Phone()->Server().Error().toStdString();
    EXPECT_EQ(form->Phone()->Server().Port(), free);
    EXPECT_FALSE(form->PagePanel()->isVisible());
    form->ShowPageWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->PagePanel()));
    EXPECT_TRUE(form->PagePanel()->serve->isChecked());
    form->PagePanel()->serve->click();
    EXPECT_FALSE(form->Phone()->Server().Listening());
    EXPECT_TRUE(form->close());
    const std::string file = folder.Read("reelwise.ini");
    EXPECT_NE(file.find("[Page]\r\nPort=" + std::to_string(free) + "\r\nNetwork=0\r\nServe=0\r\n"), std::string::npos)
        << file;
}

// The address chosen stays in the settings file across a run, also while
// this computer does not have it (an address of the documentation's
// range, which no machine has).
TEST_F(PageForm1Test, KeepsTheChosenAddress)
{
    Open("Mode=0\r\n\r\n[Page]\r\nPort=8765\r\nNetwork=0\r\nServe=0\r\nAddress=198.51.100.7\r\n");
    form->ShowPageWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->PagePanel()));
    EXPECT_EQ(form->PagePanel()->Choice().address, "198.51.100.7");
    EXPECT_TRUE(form->close());
    const std::string file = folder.Read("reelwise.ini");
    EXPECT_NE(file.find("[Page]\r\nPort=8765\r\nNetwork=0\r\nServe=0\r\nAddress=198.51.100.7\r\n"), std::string::npos)
        << file;
}

// A user who never opened the page's window has no [Page] in the file.
TEST_F(PageForm1Test, NoSectionUntilTheWindowIsMade)
{
    Open();
    EXPECT_EQ(form->Phone(), nullptr);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(folder.Read("reelwise.ini").find("[Page]"), std::string::npos);
}

}  // namespace
}  // namespace reelwise

#include "tdslistener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int boundSocket(quint16 &port)
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(s, reinterpret_cast<sockaddr *>(&address), size);
    getsockname(s, reinterpret_cast<sockaddr *>(&address), &size);
    port = ntohs(address.sin_port);
    return s;
}

bool readFully(int s, char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = recv(s, data, size, 0);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// One packet: type and payload.
bool readPacket(int s, int &type, QByteArray &payload)
{
    char header[8];
    if (!readFully(s, header, sizeof header))
        return false;
    type = quint8(header[0]);
    const int length = (quint8(header[2]) << 8) | quint8(header[3]);
    payload.resize(qMax(length - 8, 0));
    return readFully(s, payload.data(), size_t(payload.size()));
}

// A pre-login answer: server version 15.0, no encryption.
void answerPrelogin(int s)
{
    const char body[] = {0x00, 0x00,       0x0b, 0x00, 0x06, 0x01,       0x00, 0x11, 0x00,
                         0x01, char(0xff), 0x0f, 0x00, 0x07, char(0xd0), 0x00, 0x00, 0x02};
    QByteArray packet("\x04\x01\x00\x00\x00\x00\x01\x00", 8);
    packet += QByteArray(body, sizeof body);
    packet[3] = char(packet.size());
    send(s, packet.constData(), size_t(packet.size()), 0);
}

QString field(const QByteArray &login, int index, bool password = false)
{
    const int at = 36 + 4 * index;
    if (login.size() < at + 4)
        return {};
    const int offset = quint8(login[at]) | (quint8(login[at + 1]) << 8);
    const int chars = quint8(login[at + 2]) | (quint8(login[at + 3]) << 8);
    QByteArray bytes = login.mid(offset, 2 * chars);
    if (password) {
        for (char &c : bytes) {
            const quint8 b = quint8(c) ^ 0xA5;
            c = char(((b << 4) & 0xF0) | (b >> 4));
        }
    }
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()),
                              bytes.size() / 2);
}

} // namespace

TdsListener::TdsListener(bool answer)
{
    m_socket = boundSocket(m_port);
    listen(m_socket, 1);
    if (answer)
        m_thread = std::thread([this] { serve(); });
}

TdsListener::~TdsListener()
{
    shutdown(m_socket, SHUT_RDWR);
    if (m_thread.joinable())
        m_thread.join();
    close(m_socket);
}

void TdsListener::serve()
{
    const int client = accept(m_socket, nullptr, nullptr);
    if (client < 0)
        return;
    int type = 0;
    QByteArray payload;
    while (readPacket(client, type, payload)) {
        if (type == 0x12) {
            answerPrelogin(client);
            continue;
        }
        if (type == 0x10) {
            m_login.user = field(payload, 1);
            m_login.password = field(payload, 2, true);
            m_login.server = field(payload, 4);
            m_login.database = field(payload, 8);
            m_login.received = true;
        }
        break;
    }
    close(client);
}

const TdsListener::Login &TdsListener::login()
{
    if (m_thread.joinable())
        m_thread.join();
    return m_login;
}

bool TdsListener::untouched() const
{
    pollfd p{m_socket, POLLIN, 0};
    return poll(&p, 1, 0) == 0;
}

quint16 closedPort()
{
    quint16 port = 0;
    close(boundSocket(port));
    return port;
}

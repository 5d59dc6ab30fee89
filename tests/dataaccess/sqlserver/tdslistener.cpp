/*
 * Plays the server side of a TDS connection on a loopback port, in a thread that the constructor
 * starts. serve() takes one client and answers its packets by type: pre-login, login, cancel and
 * statement batch. The small helpers build replies as token streams, which sendReply() wraps in a
 * single packet. Batch texts are shared with the test under a mutex, whereas the login record has
 * no lock: login() joins the thread before handing it out.
 */
#include "tests/dataaccess/sqlserver/tdslistener.h"

#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int boundSocket(quint16 &port)
{
    // The port in the address stays 0, so the system picks a free one; getsockname() then reads
    // back which. The socket is bound but does not listen yet.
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
        // A stream socket may deliver fewer bytes than asked for, hence the loop. Zero means the
        // peer closed; that and an error both give false.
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
    // The length is sent high byte first and includes the 8 header bytes: 0x00 0x2F is 47, leaving
    // 39 bytes of payload. A length below 8 is treated as an empty payload.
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
    // One length byte is enough here: 8 header bytes and 18 of body make 26.
    packet[3] = char(packet.size());
    send(s, packet.constData(), size_t(packet.size()), 0);
}

QByteArray utf16(const QString &text)
{
    // Copies the code units in the machine's own byte order, as put() does with numbers; this
    // matches the protocol on a little-endian machine.
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

template <typename T>
void put(QByteArray &out, T value) // little-endian, as the protocol's numbers are
{
    out.append(reinterpret_cast<const char *>(&value), sizeof value);
}

void putName(QByteArray &out, const QString &name) // one length byte in characters
{
    out += char(name.size());
    out += utf16(name);
}

void sendReply(int s, const QByteArray &tokens)
{
    QByteArray packet("\x04\x01\x00\x00\x00\x00\x01\x00", 8);
    packet += tokens;
    // Unlike the numbers inside the tokens, the packet length goes high byte first: 300 bytes are
    // sent as 0x01 0x2C.
    packet[2] = char(packet.size() >> 8);
    packet[3] = char(packet.size() & 0xFF);
    send(s, packet.constData(), size_t(packet.size()), 0);
}

QByteArray done(quint16 status, quint64 rows)
{
    // Closes each reply. Callers pass 0x10 with a row count, 0x02 after an error and 0x20 for a
    // cancel.
    QByteArray t(1, char(0xFD));
    put<quint16>(t, status);
    put<quint16>(t, 0xC1);
    put<quint64>(t, rows);
    return t;
}

// Login accepted: the protocol version the client asked for, the product version 15.0.2000.
QByteArray loginAck(const QByteArray &login)
{
    QByteArray body(1, 1);
    // The client's four version bytes are echoed in reverse order, so the login record must hold
    // at least 8 bytes.
    for (int i = 7; i >= 4; --i)
        body += login.at(i);
    putName(body, QStringLiteral("Microsoft SQL Server"));
    body += QByteArray("\x0f\x00\x07\xd0", 4);
    QByteArray t(1, char(0xAD));
    put<quint16>(t, quint16(body.size()));
    return t + body + done(0, 0);
}

void putNVarCharColumn(QByteArray &out, const QString &name)
{
    put<quint32>(out, 0);
    put<quint16>(out, 1); // nullable
    out += char(0xE7);
    // The column's limit in bytes, so values may have up to 300 characters.
    put<quint16>(out, 600);
    out += QByteArray("\x09\x04\xd0\x00\x34", 5); // Latin1_General_CI_AS
    putName(out, name);
}

void putNVarChar(QByteArray &out, const QString *value)
{
    // A null is the length 0xFFFF with no bytes after it, which keeps it apart from an empty
    // string of length 0.
    if (!value) {
        put<quint16>(out, 0xFFFF);
        return;
    }
    put<quint16>(out, quint16(value->size() * 2));
    out += utf16(*value);
}

QByteArray versionResult()
{
    const QString report = QStringLiteral(
        "Microsoft SQL Server 2019 (RTM) - 15.0.2000.5 (X64) \n\tSep 24 2019 13:48:23 \n"
        "\tCopyright (C) 2019 Microsoft Corporation");
    QByteArray t("\x81\x01\x00", 3);
    putNVarCharColumn(t, QString());
    t += char(0xD1);
    putNVarChar(t, &report);
    return t + done(0x10, 1);
}

// ID int, NAME nvarchar: (1, 'one'), (2, NULL).
QByteArray tableResult()
{
    QByteArray t("\x81\x02\x00", 3);
    put<quint32>(t, 0);
    put<quint16>(t, 1);
    t += QByteArray("\x26\x04", 2);
    putName(t, QStringLiteral("ID"));
    putNVarCharColumn(t, QStringLiteral("NAME"));
    const QString one = QStringLiteral("one");
    for (qint32 id : {1, 2}) {
        t += QByteArray("\xd1\x04", 2);
        put<qint32>(t, id);
        putNVarChar(t, id == 1 ? &one : nullptr);
    }
    return t + done(0x10, 2);
}

QByteArray errorResult(const QString &message)
{
    QByteArray body;
    put<qint32>(body, 208);
    body += QByteArray("\x01\x10", 2);
    put<quint16>(body, quint16(message.size()));
    body += utf16(message);
    putName(body, QStringLiteral("SRV01"));
    putName(body, QString());
    put<qint32>(body, 1);
    QByteArray t(1, char(0xAA));
    // The length counts only the body, so the body is finished before the token's head is written.
    put<quint16>(t, quint16(body.size()));
    return t + body + done(0x02, 0);
}

QString field(const QByteArray &login, int index, bool password = false)
{
    // Each field has a 4-byte entry from offset 36 on: 16-bit position and 16-bit length in
    // characters. Index 1, the user, is at 40 and index 8, the database, at 68.
    const int at = 36 + 4 * index;
    if (login.size() < at + 4)
        return {};
    const int offset = quint8(login[at]) | (quint8(login[at + 1]) << 8);
    const int chars = quint8(login[at + 2]) | (quint8(login[at + 3]) << 8);
    QByteArray bytes = login.mid(offset, 2 * chars);
    if (password) {
        for (char &c : bytes) {
            // Undoes the client's scrambling: 's' is 0x73 and arrives as 0x92; XOR with 0xA5 gives
            // 0x37, and swapping the halves gives 0x73 again.
            const quint8 b = quint8(c) ^ 0xA5;
            c = char(((b << 4) & 0xF0) | (b >> 4));
        }
    }
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()),
                              bytes.size() / 2);
}

} // namespace

TdsListener::TdsListener(Mode mode)
{
    // Port and listening socket are ready before the thread starts, so a client can connect as
    // soon as the constructor returns.
    m_socket = boundSocket(m_port);
    listen(m_socket, 1);
    if (mode == HangUp)
        m_thread = std::thread([this] { hangUp(); });
    else
        m_thread = std::thread([this, mode] { serve(mode == Serve); });
}

TdsListener::~TdsListener()
{
    // Shutting the socket down wakes a thread blocked in accept(). The descriptor is closed only
    // after the join, while no thread uses it. A client still connected in serve() keeps the join
    // waiting until it leaves.
    shutdown(m_socket, SHUT_RDWR);
    if (m_thread.joinable())
        m_thread.join();
    close(m_socket);
}

void TdsListener::serve(bool answer)
{
    const int client = accept(m_socket, nullptr, nullptr);
    if (client < 0)
        return;
    int type = 0;
    QByteArray payload;
    while (readPacket(client, type, payload)) {
        if (type == 0x12) {
            answerPrelogin(client);
        } else if (type == 0x10) {
            m_login.user = field(payload, 1);
            m_login.password = field(payload, 2, true);
            m_login.server = field(payload, 4);
            m_login.database = field(payload, 8);
            m_login.received = true;
            // ReadLogin stops here: the record is stored, and closing the connection makes the
            // logon fail.
            if (!answer)
                break;
            sendReply(client, loginAck(payload));
        } else if (type == 0x06) {
            sendReply(client, done(0x20, 0)); // a cancel, acknowledged
        } else if (type != 0x01 || !answerBatch(client, payload)) {
            break;
        }
    }
    close(client);
}

// Until the listening socket is shut down. The mark is set before the client learns of the
// hang-up, so it stands by the time the client's logon has failed.
void TdsListener::hangUp()
{
    for (int client; (client = accept(m_socket, nullptr, nullptr)) >= 0;) {
        m_touched = true;
        close(client);
    }
}

// A batch: the headers' length, the headers, then the statement text.
bool TdsListener::answerBatch(int client, const QByteArray &payload)
{
    if (payload.size() < 4)
        return false;
    quint32 headers = 0;
    std::memcpy(&headers, payload.constData(), sizeof headers);
    // The header length counts its own four bytes, so the text starts at exactly that offset.
    const QByteArray text = payload.mid(headers);
    const QString sql
        = QString::fromUtf16(reinterpret_cast<const char16_t *>(text.constData()), text.size() / 2);
    {
        std::lock_guard lock(m_mutex);
        // Recorded before the reply goes out, so a client that has its answer finds the text in
        // batches().
        m_batches << sql;
    }
    // The order matters: a version query or one on the missing table can start with SELECT too, so
    // the narrower tests come first.
    if (sql.contains(QLatin1String("@@VERSION"), Qt::CaseInsensitive))
        sendReply(client, versionResult());
    else if (sql.contains(QLatin1String("missing")))
        sendReply(client, errorResult(QStringLiteral("Invalid object name 'missing'.")));
    else if (sql.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
        sendReply(client, tableResult());
    else
        sendReply(client, done(0x10, 1));
    return true;
}

QStringList TdsListener::batches() const
{
    std::lock_guard lock(m_mutex);
    return m_batches;
}

const TdsListener::Login &TdsListener::login()
{
    // Returns only once the thread has ended: in Serve mode the client must have disconnected
    // first, and in HangUp mode the thread runs until the destructor.
    if (m_thread.joinable())
        m_thread.join();
    return m_login;
}

quint16 closedPort()
{
    quint16 port = 0;
    close(boundSocket(port));
    return port;
}

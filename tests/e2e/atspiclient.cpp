/*
 * Talks to the accessibility bus over D-Bus and turns the replies into plain Qt values. The
 * functions that ask about a node go through call(), which blocks on the one connection that bus()
 * sets up at first use. A tree search starts from a node such as desktop() and walks down through
 * children(), which puts fresh questions to the application at each step, so results show the
 * state at that moment.
 */
#include "tests/e2e/atspiclient.h"

#include <QDBusArgument>
#include <QDBusReply>
#include <QDBusVariant>
#include <QtDebug>

namespace AtSpi {

namespace {

const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");

// The accessibility bus has its own address, which a service on the session bus hands out. On
// failure this warns and returns an empty address.
QString busAddress()
{
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusReply<QString> address = QDBusConnection::sessionBus().call(ask);
    if (!address.isValid())
        qWarning() << "no accessibility bus:" << address.error().message();
    return address.value();
}

} // namespace

QDBusConnection bus()
{
    // Connected once, on the first call, and kept even if that failed; callers can tell by
    // isConnected().
    static const QDBusConnection connection
        = QDBusConnection::connectToBus(busAddress(), QStringLiteral("tarnix-atspi-client"));
    return connection;
}

Node desktop()
{
    return {QStringLiteral("org.a11y.atspi.Registry"),
            QStringLiteral("/org/a11y/atspi/accessible/root")};
}

QDBusMessage call(const Node &node, const QString &interface, const QString &method,
                  const QVariantList &arguments, int timeoutMs)
{
    QDBusMessage message
        = QDBusMessage::createMethodCall(node.service, node.path, interface, method);
    message.setArguments(arguments);
    return bus().call(message, QDBus::Block, timeoutMs);
}

// Get wraps the value in a D-Bus variant, which is unwrapped here. An error reply gives an invalid
// QVariant, which reads as an empty string or 0.
QVariant property(const Node &node, const QString &interface, const QString &name)
{
    const QDBusMessage reply = call(node, QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("Get"), {interface, name});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

QList<Node> children(const Node &node)
{
    const QDBusMessage reply = call(node, accessibleInterface, QStringLiteral("GetChildren"));
    QList<Node> nodes;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return nodes;
    // The reply is an array of (service, path) structures. They must be read in exactly this
    // order, with each begin matched by its end.
    const QDBusArgument array = reply.arguments().constFirst().value<QDBusArgument>();
    array.beginArray();
    while (!array.atEnd()) {
        Node child;
        QDBusObjectPath path;
        array.beginStructure();
        array >> child.service >> path;
        array.endStructure();
        child.path = path.path();
        nodes.append(child);
    }
    array.endArray();
    return nodes;
}

QString roleName(const Node &node)
{
    const QDBusMessage reply = call(node, accessibleInterface, QStringLiteral("GetRoleName"));
    return reply.arguments().isEmpty() ? QString() : reply.arguments().constFirst().toString();
}

QString name(const Node &node)
{
    return property(node, accessibleInterface, QStringLiteral("Name")).toString();
}

QString description(const Node &node)
{
    return property(node, accessibleInterface, QStringLiteral("Description")).toString();
}

bool hasState(const Node &node, int state)
{
    const QDBusMessage reply = call(node, accessibleInterface, QStringLiteral("GetState"));
    if (reply.arguments().isEmpty())
        return false;
    // The states arrive as a bit set in 32-bit words, lowest states first. State 25 is bit 25 of
    // word 0; state 40 would be bit 8 of word 1. A state beyond the words sent counts as not set.
    const QList<uint> words
        = qdbus_cast<QList<uint>>(reply.arguments().constFirst().value<QDBusArgument>());
    const int word = state / 32;
    return word < words.size() && (words.at(word) & (1u << (state % 32))) != 0;
}

QRect extents(const Node &node)
{
    // The argument 0 asks for screen coordinates and must be unsigned to match the method's
    // signature.
    const QDBusMessage reply = call(node, QStringLiteral("org.a11y.atspi.Component"),
                                    QStringLiteral("GetExtents"), {0u});
    if (reply.arguments().isEmpty())
        return {};
    const QDBusArgument box = reply.arguments().constFirst().value<QDBusArgument>();
    int x = 0, y = 0, width = 0, height = 0;
    box.beginStructure();
    box >> x >> y >> width >> height;
    box.endStructure();
    return {x, y, width, height};
}

// Goes depth first, a parent before its children, and stops at the first match. With no match the
// result is a null Node. match runs for each node visited, so the D-Bus calls in it add up on a
// large tree.
Node find(const Node &root, const std::function<bool(const Node &)> &match)
{
    if (match(root))
        return root;
    for (const Node &child : children(root)) {
        const Node found = find(child, match);
        if (!found.isNull())
            return found;
    }
    return {};
}

void listenTo(const QString &event)
{
    call({QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry")},
         QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"), {event});
}

} // namespace AtSpi

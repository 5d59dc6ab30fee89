#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QRect>
#include <QString>
#include <QVariantList>

#include <functional>

// A small client of the accessibility bus, asking what a screen reader asks: the objects
// of the applications, their roles, names and states, their text, and their actions.
namespace AtSpi {

struct Node
{
    QString service;
    QString path;
    bool isNull() const { return service.isEmpty(); }
};

// The private accessibility bus of the session; asks the session bus to start it.
QDBusConnection bus();

// The registry's root, whose children are the applications.
Node desktop();

QDBusMessage call(const Node &node, const QString &interface, const QString &method,
                  const QVariantList &arguments = {}, int timeoutMs = 10000);
QVariant property(const Node &node, const QString &interface, const QString &name);

QList<Node> children(const Node &node);
QString roleName(const Node &node);
QString name(const Node &node);
QString description(const Node &node);
bool hasState(const Node &node, int state);
QRect extents(const Node &node); // on the screen

// The first node in the tree below root, root included, for which match holds.
Node find(const Node &root, const std::function<bool(const Node &)> &match);

// Asks the registry to pass events of this kind (for example "object:text-caret-moved") to
// the applications' listeners; Qt sends them only while someone listens.
void listenTo(const QString &event);

// AT-SPI state numbers that the tests look at.
constexpr int StateEnabled = 8;
constexpr int StateMultiLine = 17;
constexpr int StateShowing = 25;

} // namespace AtSpi

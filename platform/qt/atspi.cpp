#include "platform/qt/atspi.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace platform::qt {

namespace {

// Qt's bridge talks to the accessibility bus through a connection of this name, and names its
// objects by these paths; a signal must come from the same connection and path to be theirs.
constexpr char kBridgeConnection[] = "a11y";
constexpr char kObjectPathPrefix[] = "/org/a11y/atspi/accessible/";
constexpr char kRootPath[] = "/org/a11y/atspi/accessible/root";

}  // namespace

bool sendDescriptionChanged(QObject* object, const QString& description) {
    QDBusConnection bus(QString::fromLatin1(kBridgeConnection));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    if (!bus.isConnected() || !accessible) return false;
    const QString path =
        QString::fromLatin1(kObjectPathPrefix) + QString::number(QAccessible::uniqueId(accessible));
    QDBusMessage signal = QDBusMessage::createSignal(
        path, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("PropertyChange"));
    // type, detail1, detail2, the new value, and the application that sends it.
    QDBusArgument application;
    application.beginStructure();
    application << bus.baseService() << QDBusObjectPath(QString::fromLatin1(kRootPath));
    application.endStructure();
    signal << QStringLiteral("accessible-description") << 0 << 0
           << QVariant::fromValue(QDBusVariant(description)) << QVariant::fromValue(application);
    return bus.send(signal);
}

}  // namespace platform::qt

#pragma once

// What the clock tells the Linux accessibility bus (AT-SPI) itself, where Qt's own bridge
// tells it in a form screen readers cannot use.

#include <QObject>
#include <QString>

namespace platform::qt {

// Tells screen readers that an object's description is now this text. Qt 6.4 sends the
// change with the object where AT-SPI has the new value, and Orca, which speaks the value,
// fails on it. False when there is no accessibility bus to tell, and nothing was sent.
bool sendDescriptionChanged(QObject* object, const QString& description);

}  // namespace platform::qt

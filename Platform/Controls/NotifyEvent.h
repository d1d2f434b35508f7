// Stands in for the class library's event slot: a handler bound to its object, called with the
// sending component; an empty slot is skipped.
#pragma once

#include <functional>

class QObject;

using TNotifyEvent = std::function<void(QObject* Sender)>;

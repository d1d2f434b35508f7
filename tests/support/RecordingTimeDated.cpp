/*
 * Serves SetTime on the private bus through the test's own connection, recording each call before
 * answering it. A call is answered at once or kept in held_ until Release(), and both ways build
 * the reply in Answer().
 */
#include "RecordingTimeDated.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace {
const QString Service = QStringLiteral("org.freedesktop.timedate1");
const QString Path = QStringLiteral("/org/freedesktop/timedate1");
}  // namespace

RecordingTimeDated::RecordingTimeDated(PrivateSystemBus& bus) : bus_(bus)
{
    QDBusConnection connection = bus.Connection();
    // The object comes before the name, so whoever sees the name owned also finds the object
    // there.
    if (!connection.registerObject(Path, this, QDBusConnection::ExportAllSlots))
        problem_ = QStringLiteral("cannot register the object");
    else if (!connection.registerService(Service))
        problem_ = QStringLiteral("cannot own ") + Service + QStringLiteral(": ") + connection.lastError().message();
}

RecordingTimeDated::~RecordingTimeDated()
{
    QDBusConnection connection = bus_.Connection();
    connection.unregisterService(Service);
    connection.unregisterObject(Path);
}

void RecordingTimeDated::SetTime(qlonglong usecUtc, bool relative, bool interactive)
{
    calls_.append({usecUtc, relative, interactive, message().isInteractiveAuthorizationAllowed()});
    // Stops Qt from sending its own reply when the slot returns; otherwise a held call would be
    // answered immediately.
    setDelayedReply(true);
    if (holding_)
        held_.append(message());
    else
        connection().send(Answer(message()));
}

void RecordingTimeDated::Release()
{
    // errorName_ is read now, so an error set while calls were held applies to them too.
    holding_ = false;
    for (const QDBusMessage& call : std::as_const(held_))
        bus_.Connection().send(Answer(call));
    held_.clear();
}

QDBusMessage RecordingTimeDated::Answer(const QDBusMessage& call) const
{
    return errorName_.isEmpty() ? call.createReply() : call.createErrorReply(errorName_, QStringLiteral("refused by the test"));
}

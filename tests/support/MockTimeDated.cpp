/*
 * Drives the mock through D-Bus calls on the private bus: the constructor starts it, AddMethod
 * swaps the body of SetTime, and GetMethodCalls reads back what was called. Start-up and AddMethod
 * failures end in problem_, which Ready tests, so it is worth checking again after SetTime has
 * been replaced.
 */
#include "MockTimeDated.h"

#include <QDBusArgument>
#include <QDBusMessage>

namespace {

const QString Service = QStringLiteral("org.freedesktop.timedate1");
const QString Path = QStringLiteral("/org/freedesktop/timedate1");
const QString MockInterface = QStringLiteral("org.freedesktop.DBus.Mock");

}  // namespace

MockTimeDated::MockTimeDated(PrivateSystemBus& bus) : bus_(bus)
{
    // Debian's own interpreter: another python3 may come first on PATH, without dbusmock.
    problem_ = bus.StartService(QStringLiteral("/usr/bin/python3"),
                                {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                                 QStringLiteral("--template"), QStringLiteral("timedated")},
                                Service);
}

void MockTimeDated::ReplaceSetTime(const QString& pythonCode)
{
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, MockInterface, QStringLiteral("AddMethod"));
    // The input signature xbb is one 64-bit integer and two booleans, so the Python code finds
    // three values in args.
    call << Service << QStringLiteral("SetTime") << QStringLiteral("xbb") << QString() << pythonCode;
    const QDBusMessage reply = bus_.Connection().call(call);
    if (reply.type() == QDBusMessage::ErrorMessage)
        problem_ = QStringLiteral("AddMethod: ") + reply.errorMessage();
}

void MockTimeDated::FailSetTimeWith(const QString& errorName)
{
    // The name lands between single quotes in Python source, so it must hold no quote or
    // backslash.
    ReplaceSetTime(QStringLiteral("raise dbus.exceptions.DBusException('refused by the test', name='%1')").arg(errorName));
}

QList<QVariantList> MockTimeDated::SetTimeCalls() const
{
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, MockInterface, QStringLiteral("GetMethodCalls"));
    call << QStringLiteral("SetTime");
    const QDBusMessage reply = bus_.Connection().call(call);
    QList<QVariantList> calls;
    // A failed query gives the same empty list as no calls at all.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return calls;
    // a(tav): the time of each call and its arguments.
    const QDBusArgument list = reply.arguments().at(0).value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        quint64 when = 0;
        QVariantList arguments;
        list.beginStructure();
        // The time is unused but must be read, as the arguments come after it in the structure.
        list >> when;
        list.beginArray();
        while (!list.atEnd()) {
            QDBusVariant argument;
            list >> argument;
            arguments << argument.variant();
        }
        list.endArray();
        list.endStructure();
        calls << arguments;
    }
    list.endArray();
    return calls;
}

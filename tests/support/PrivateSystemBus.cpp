/*
 * Runs a dbus-daemon on a unix socket in a temporary directory and points DBUS_SYSTEM_BUS_ADDRESS
 * at it. The constructor writes the configuration, starts the daemon and polls until a named
 * client connection succeeds; a failure leaves ready_ false and the reason in problem_, which
 * StartService then returns without starting anything. Services are kept in services_, so that the
 * destructor can stop them ahead of the bus.
 */
#include "PrivateSystemBus.h"

#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <sys/prctl.h>

#include <csignal>

namespace {

// Qt keeps connections by name for the whole process, so two of these buses alive at once would
// share the first one's connection.
const QString ConnectionName = QStringLiteral("test-private-system-bus");

// A bus that lets everyone own any name and call anything, as a test needs.
constexpr const char* Config = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
)";

// Has to be called before start(), because the modifier runs in the child between fork and exec.
// The kernel sends the signal when the thread that started the child ends, not only when the whole
// process does.
void DieWithParent(QProcess& process)
{
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });  // gone with a crashed test
}

// Takes about six seconds at worst: five for a polite end, then one for the killed process to be
// reaped.
void Stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(1000);
}

}  // namespace

PrivateSystemBus::PrivateSystemBus()
{
    const QString socket = directory_.filePath(QStringLiteral("system_bus_socket"));
    address_ = QStringLiteral("unix:path=") + socket;
    const QString config = directory_.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        problem_ = "cannot write " + config + ": " + file.errorString();
        return;
    }
    file.write(QString::fromLatin1(Config).arg(address_).toUtf8());
    // Closing flushes the buffered text, so the daemon started below reads a complete
    // configuration.
    file.close();

    // As root in the namespace it tries to raise its descriptor limit and says so; nothing to see.
    daemon_.setStandardErrorFile(QProcess::nullDevice());
    DieWithParent(daemon_);
    // With --nofork the daemon stays this QProcess's own child, so state() and terminate() act on
    // the bus itself.
    daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--nofork"), QStringLiteral("--config-file=") + config});
    if (!daemon_.waitForStarted(5000)) {
        problem_ = QStringLiteral("dbus-daemon did not start (the README's test command installs it): ") + daemon_.errorString();
        return;
    }
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10'000 && daemon_.state() == QProcess::Running) {
        if (QFile::exists(socket)) {
            const QDBusConnection connection = QDBusConnection::connectToBus(address_, ConnectionName);
            if (connection.isConnected()) {
                // The variable is switched only after a working connection, so a failed
                // constructor leaves the environment as it was; ready_ tells the destructor
                // whether there is anything to restore.
                savedAddress_ = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
                qputenv("DBUS_SYSTEM_BUS_ADDRESS", address_.toUtf8());
                ready_ = true;
                return;
            }
            // A failed attempt stays registered under its name, and the next connectToBus would
            // hand it back instead of trying again.
            QDBusConnection::disconnectFromBus(ConnectionName);
        }
        QThread::msleep(20);
    }
    problem_ = QStringLiteral("the private bus did not come up");
}

PrivateSystemBus::~PrivateSystemBus()
{
    for (auto& service : services_)
        Stop(*service);
    QDBusConnection::disconnectFromBus(ConnectionName);
    Stop(daemon_);
    if (ready_)
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", savedAddress_);
}

QDBusConnection PrivateSystemBus::Connection() const
{
    return QDBusConnection(ConnectionName);
}

QString PrivateSystemBus::StartService(const QString& program, const QStringList& arguments, const QString& busName,
                                       const QProcessEnvironment& environment)
{
    if (!ready_)
        return problem_;
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment serviceEnvironment = QProcessEnvironment::systemEnvironment();
    serviceEnvironment.insert(environment);
    // Inserted last, so it wins over an address in the test's or the caller's environment.
    serviceEnvironment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address_);
    process->setProcessEnvironment(serviceEnvironment);
    // Errors show in the test's output; the mock's log of every call would only bury them.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    DieWithParent(*process);
    process->start(program, arguments);
    if (!process->waitForStarted(5000))
        return program + QStringLiteral(" did not start: ") + process->errorString();
    // The reference outlives the move below: only the pointer changes hands, and the QProcess
    // stays where it is on the heap.
    QProcess& started = *process;
    // Stored before the wait, so a service that never takes its name is still stopped by the
    // destructor.
    services_.push_back(std::move(process));

    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 15'000 && started.state() == QProcess::Running) {
        if (Connection().interface()->isServiceRegistered(busName))
            return {};
        QThread::msleep(20);
    }
    return program + QStringLiteral(" did not take ") + busName + QStringLiteral(" on the bus");
}

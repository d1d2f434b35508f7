// A dbus-daemon of the test's own, standing in for the system bus inside the test's namespace:
// while it lives, DBUS_SYSTEM_BUS_ADDRESS names it, so that the program's way to the time service
// reaches this bus and nothing else.
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class PrivateSystemBus {
public:
    PrivateSystemBus();
    ~PrivateSystemBus();
    PrivateSystemBus(const PrivateSystemBus&) = delete;
    PrivateSystemBus& operator=(const PrivateSystemBus&) = delete;

    // True once the bus accepts connections; otherwise Problem() says why.
    bool Ready() const { return ready_; }
    QString Problem() const { return problem_; }
    QString Address() const { return address_; }

    // The test's own connection to the bus.
    QDBusConnection Connection() const;

    // Starts a program with the bus as its system bus and `environment` on top of the test's own,
    // kept until the bus goes; waits until it owns `busName` on the bus. Empty on success, else
    // what went wrong.
    QString StartService(const QString& program, const QStringList& arguments, const QString& busName,
                         const QProcessEnvironment& environment = {});

private:
    QTemporaryDir directory_;
    QProcess daemon_;
    std::vector<std::unique_ptr<QProcess>> services_;
    QString address_;
    QByteArray savedAddress_;
    bool ready_ = false;
    QString problem_;
};

// A "system bus" that takes connections and never says a word: a Unix socket of the test's own,
// listening, from which nothing is ever read or written. While it lives, DBUS_SYSTEM_BUS_ADDRESS
// names it. With Backlog::Full its listen queue is full besides (listen(fd, 0) and one connection
// of its own waiting in it), so that a further connect is refused at once with EAGAIN.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class SilentSystemBus {
public:
    enum class Backlog { Room, Full };

    explicit SilentSystemBus(Backlog backlog = Backlog::Room);
    ~SilentSystemBus();
    SilentSystemBus(const SilentSystemBus&) = delete;
    SilentSystemBus& operator=(const SilentSystemBus&) = delete;

    bool Ready() const { return problem_.isEmpty(); }
    QString Problem() const { return problem_; }
    // Somebody's connection waits in the queue (besides the filler of a full one).
    bool HasCaller() const;

private:
    QTemporaryDir directory_;
    int listener_ = -1;
    int filler_ = -1;
    QByteArray savedAddress_;
    bool hadAddress_ = false;
    QString problem_;
};

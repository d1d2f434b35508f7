// A time service of the test's own on the private bus (org.freedesktop.timedate1, its SetTime
// only), served by the test's own connection: unlike the mock, it sees each call's message, so a
// test can read the allow-interactive-authorization flag beside the arguments. It answers as the
// test says, at once or when the test releases the held call. Calls are served on the test's
// thread, so the test lets its event loop run while a call is under way.
#pragma once

#include "PrivateSystemBus.h"

#include <QDBusContext>
#include <QDBusMessage>
#include <QList>
#include <QObject>

struct RecordedSetTime {
    qlonglong Microseconds = 0;
    bool Relative = false;
    bool Interactive = false;             // the call's own argument
    bool InteractiveAuthorization = false;  // the message's header flag
};

class RecordingTimeDated : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.timedate1")

public:
    explicit RecordingTimeDated(PrivateSystemBus& bus);
    ~RecordingTimeDated() override;

    bool Ready() const { return problem_.isEmpty(); }
    QString Problem() const { return problem_; }

    // From now on calls fail with this D-Bus error; empty: they succeed.
    void AnswerWithError(const QString& errorName) { errorName_ = errorName; }
    // From now on calls are held until Release().
    void HoldCalls() { holding_ = true; }
    void Release();

    const QList<RecordedSetTime>& Calls() const { return calls_; }
    int HeldCount() const { return static_cast<int>(held_.size()); }

public slots:
    void SetTime(qlonglong usecUtc, bool relative, bool interactive);

private:
    QDBusMessage Answer(const QDBusMessage& call) const;

    PrivateSystemBus& bus_;
    QString problem_;
    QString errorName_;
    bool holding_ = false;
    QList<QDBusMessage> held_;
    QList<RecordedSetTime> calls_;
};

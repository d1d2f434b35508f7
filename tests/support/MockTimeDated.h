// Debian's python3-dbusmock with its timedated template, as the system's time service on a private
// bus. Its SetTime can be replaced, so that it raises one of the service's error names or never
// answers; every call is recorded.
#pragma once

#include "PrivateSystemBus.h"

#include <QList>
#include <QVariant>

class MockTimeDated {
public:
    explicit MockTimeDated(PrivateSystemBus& bus);

    bool Ready() const { return problem_.isEmpty(); }
    QString Problem() const { return problem_; }

    // SetTime from now on runs this Python code (args holds the call's arguments).
    void ReplaceSetTime(const QString& pythonCode);
    // SetTime from now on raises this D-Bus error.
    void FailSetTimeWith(const QString& errorName);

    // The arguments of every SetTime call so far.
    QList<QVariantList> SetTimeCalls() const;

private:
    PrivateSystemBus& bus_;
    QString problem_;
};

/*
 * Runs the Python server as a child process, with the behaviour's word and the authority's key and
 * chain as arguments. The constructor blocks until the script prints "ready", and is done at once
 * if the authority failed. All standard output gathers in output_, where StreamsBegun() later
 * counts the "sending" marks.
 */
#include "ScriptedKeyExchange.h"

#include <QElapsedTimer>

namespace {

const char* Name(ScriptedKeyExchange::Behaviour behaviour)
{
    using B = ScriptedKeyExchange::Behaviour;
    switch (behaviour) {
    case B::Tls12Only: return "tls12";
    case B::NoAlpn: return "no-alpn";
    case B::OtherAlpn: return "other-alpn";
    case B::NoEnd: return "no-end";
    case B::ErrorRecord: return "error";
    case B::UnknownCritical: return "unknown-critical";
    case B::NoCookie: return "no-cookie";
    case B::Endless: return "endless";
    case B::ServerElsewhere: return "server-elsewhere";
    case B::ServerByName: return "server-by-name";
    }
    return "?";
}

}  // namespace

ScriptedKeyExchange::ScriptedKeyExchange(Behaviour behaviour)
{
    if (!authority_.Ready())
        return;
    // Debian's own interpreter, whose ssl module is the one installed: another python3 may come
    // first on PATH.
    process_.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(HOSTILE_NTS_KE_SCRIPT), Name(behaviour), authority_.KeyPath(), authority_.ChainPath()});
    QElapsedTimer waited;
    waited.start();
    while (!output_.contains("ready") && waited.elapsed() < 10'000) {
        // Each wait gets only what is left of the ten seconds: after 4,000 ms, at most 6,000.
        // Output is appended because "ready" may arrive split over two reads.
        if (!process_.waitForReadyRead(10'000 - static_cast<int>(waited.elapsed())))
            break;
        output_ += process_.readAllStandardOutput();
    }
    ready_ = output_.contains("ready");
    if (!ready_)
        problem_ = QStringLiteral("hostile-nts-ke.py did not start: ") + process_.errorString() + ' '
            + QString::fromUtf8(process_.readAllStandardError());
}

ScriptedKeyExchange::~ScriptedKeyExchange()
{
    process_.kill();
    process_.waitForFinished();
}

int ScriptedKeyExchange::StreamsBegun()
{
    // Takes in what the pipe already holds without blocking or needing an event loop; the count is
    // a running total since the start.
    process_.waitForReadyRead(0);
    output_ += process_.readAllStandardOutput();
    return static_cast<int>(output_.count("sending"));
}

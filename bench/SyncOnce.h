// One synchronisation on a worker, from its start to its report, as the benchmarks of whole
// synchronisations time it.
#pragma once

#include "Sync/SyncWorker.h"

#include <QEventLoop>

#include <chrono>
#include <cstdio>

struct TTimedSync {
    TSyncReport Report;
    double Microseconds = 0;  // from Start to Finished
};

inline TTimedSync SyncOnce(TSyncWorker& worker, const QString& host)
{
    TSyncRequest request;
    request.Exchange.Server = host;
    QEventLoop loop;
    TTimedSync result;
    const QMetaObject::Connection ended = QObject::connect(&worker, &TSyncWorker::Finished, &loop, [&](const TSyncReport& report) {
        result.Report = report;
        if (!report.Synchronised())
            std::fprintf(stderr, "%s: %s %s\n", qPrintable(host), SyncCauseName(report.Cause), qPrintable(report.Detail));
        loop.quit();
    });
    const auto start = std::chrono::steady_clock::now();
    worker.Start(request);
    loop.exec();
    result.Microseconds = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    QObject::disconnect(ended);
    return result;
}

// Runs synchronisations on a thread of their own, so that no wait of one (the name lookup, the
// reply, the time service and any password it asks for) holds the window: the window keeps
// painting and answering the window manager throughout. The exchange and the change of the clock
// use objects of the worker's own, not the window's; the report comes back to the window's thread
// as Finished. Destroying the worker abandons the synchronisation in flight: its waits end at once
// and its report is dropped, so that a window closed meanwhile is never written to.
#pragma once

#include "IdSNTP/IdSNTP.h"
#include "Sync/RunSync.h"
#include "Sync/SyncReport.h"
#include "Platform/System/AbortSignal.h"

#include <QObject>
#include <QString>

#include <memory>

class QThread;

class TSyncWorker : public QObject {
    Q_OBJECT

public:
    explicit TSyncWorker(QObject* parent = nullptr);
    ~TSyncWorker() override;
    TSyncWorker(const TSyncWorker&) = delete;
    TSyncWorker& operator=(const TSyncWorker&) = delete;

    // Starts one synchronisation. One runs at a time, by construction: a second Start waits in the
    // worker's queue and runs once the first has reported, since no wait on the worker runs an
    // event loop (each polls its own sockets and the abort signal).
    void Start(const TSyncRequest& request);

signals:
    // On the worker's owner's thread, once for each Start.
    void Finished(const TSyncReport& report);

private:
    class TRunner;

    TAbortSignal abort_;
    // Both made by the first synchronisation rather than with the window, which then opens sooner.
    std::unique_ptr<QThread> thread_;
    TRunner* runner_ = nullptr;  // lives on thread_, deleted once the thread has ended
};

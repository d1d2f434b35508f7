#include "Sync/SyncWorker.h"

#include "Sync/RunSync.h"

// The worker thread's side: the SNTP client of its own, kept from one synchronisation to the next
// so that its socket keeps its local port.
class TSyncWorker::TRunner : public QObject {
public:
    explicit TRunner(const TAbortSignal& abort) : abort_(abort), sntp_(new TIdSNTP(this))
    {
        sntp_->SetAbortSignal(&abort_);
    }

    TSyncReport Run(const TSyncRequest& request)
    {
        sntp_->SetHost(request.Host);
        sntp_->SetPort(request.Port);
        sntp_->SetReceiveTimeout(request.ReceiveTimeout);
        return RunSync(*sntp_, {.MayAsk = request.MayAsk, .Abort = &abort_}, request.Bound);
    }

private:
    const TAbortSignal& abort_;
    TIdSNTP* sntp_;
};

TSyncWorker::TSyncWorker(QObject* parent) : QObject(parent), runner_(new TRunner(abort_))
{
    thread_.setObjectName(QStringLiteral("synchronisation"));
    runner_->moveToThread(&thread_);
}

TSyncWorker::~TSyncWorker()
{
    // Every wait of a synchronisation watches the abort signal; the thread's loops end on quit.
    abort_.Raise();
    thread_.quit();
    thread_.wait();
    delete runner_;
}

void TSyncWorker::Start(const TSyncRequest& request)
{
    // Started by the first synchronisation rather than with the window, which then opens as fast
    // as before; the request waits in the thread's queue until its loop runs.
    if (!thread_.isRunning())
        thread_.start();
    QMetaObject::invokeMethod(runner_, [this, request] {
        const TSyncReport report = runner_->Run(request);
        if (abort_.Raised())
            return;  // abandoned: the window may be gone
        QMetaObject::invokeMethod(this, [this, report] { emit Finished(report); }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

#include "MainWindow/SyncWorker.h"

#include "MainWindow/Synchronization.h"
#include "Platform/System/ClockChange.h"

// The worker thread's side: the SNTP client of its own, kept from one synchronisation to the next
// so that its socket keeps its local port.
class TSyncWorker::TExchange : public QObject {
public:
    explicit TExchange(TAbortSignal& abort) : abort_(abort), sntp_(new TIdSNTP(this)) {}

    TSyncReport Run(const TSyncRequest& request)
    {
        SetThreadAbortSignal(&abort_);
        SetClockChangeMayAsk(request.MayAsk);
        sntp_->SetHost(request.Host);
        sntp_->SetPort(request.Port);
        sntp_->SetReceiveTimeout(request.ReceiveTimeout);
        return Synchronize(*sntp_);
    }

private:
    TAbortSignal& abort_;
    TIdSNTP* sntp_;
};

TSyncWorker::TSyncWorker(QObject* parent) : QObject(parent), exchange_(new TExchange(abort_))
{
    thread_.setObjectName(QStringLiteral("synchronisation"));
    exchange_->moveToThread(&thread_);
}

TSyncWorker::~TSyncWorker()
{
    // Every wait of a synchronisation watches the abort signal; the thread's loops end on quit.
    abort_.Raise();
    thread_.quit();
    thread_.wait();
    delete exchange_;
}

void TSyncWorker::Start(const TSyncRequest& request)
{
    // Started by the first synchronisation rather than with the window, which then opens as fast
    // as before; the request waits in the thread's queue until its loop runs.
    if (!thread_.isRunning())
        thread_.start();
    QMetaObject::invokeMethod(exchange_, [this, request] {
        const TSyncReport report = exchange_->Run(request);
        if (abort_.Raised())
            return;  // abandoned: the window may be gone
        QMetaObject::invokeMethod(this, [this, report] { emit Finished(report); }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

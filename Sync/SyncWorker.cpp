#include "Sync/SyncWorker.h"

#include "Sync/ReleaseDate.h"
#include "Sync/RunSync.h"
#include "IdSNTP/IdSNTP.h"
#include "Nts/NtsClient.h"
#include "Nts/NtsPanel.h"
#include "Nts/ServerEntry.h"

#include <QThread>

// The worker thread's side: the SNTP and NTS clients of its own, kept from one synchronisation to
// the next so that their sockets keep their local ports, and the NTS sessions, one store for a
// single server and for several asked together.
class TSyncWorker::TRunner : public QObject {
public:
    explicit TRunner(const TAbortSignal& abort)
        : abort_(abort), sessions_(std::make_shared<TNtsSessionStore>()), sntp_(new TIdSNTP(this)),
          nts_(new TNtsClient(this, sessions_)), panel_(sessions_, &abort_, ReleaseUnixSeconds())
    {
        sntp_->SetAbortSignal(&abort_);
        nts_->SetAbortSignal(&abort_);
        nts_->SetReleaseUnixSeconds(ReleaseUnixSeconds());
    }

    // The entry's kind picks the way: named nts://, NTS or nothing, never plain SNTP behind the
    // user's back; several nts:// servers, their agreement.
    TSyncReport Run(const TSyncRequest& request)
    {
        const TServerEntry entry = ReadServerEntry(request.Exchange.Server);
        switch (entry.Kind) {
        case TEntryKind::Single:
            break;
        case TEntryKind::Agreement:
            return RunAgreedSync(panel_, entry, request, &abort_);
        case TEntryKind::Refused:
            return RefusedEntry(entry, request);
        }
        TTimeSource& source = IsNtsServer(request.Exchange.Server) ? static_cast<TTimeSource&>(*nts_) : *sntp_;
        return RunSync(source, request, &abort_);
    }

private:
    const TAbortSignal& abort_;
    std::shared_ptr<TNtsSessionStore> sessions_;
    TIdSNTP* sntp_;
    TNtsClient* nts_;
    TNtsPanel panel_;
};

TSyncWorker::TSyncWorker(QObject* parent) : QObject(parent) {}

TSyncWorker::~TSyncWorker()
{
    if (thread_ == nullptr)
        return;
    // Every wait of a synchronisation watches the abort signal; the thread's loops end on quit.
    abort_.Raise();
    thread_->quit();
    thread_->wait();
    delete runner_;
}

void TSyncWorker::Start(const TSyncRequest& request)
{
    // The request waits in the thread's queue until its loop runs.
    if (thread_ == nullptr) {
        thread_ = std::make_unique<QThread>();
        thread_->setObjectName(QStringLiteral("synchronisation"));
        runner_ = new TRunner(abort_);
        runner_->moveToThread(thread_.get());
        thread_->start();
    }
    QMetaObject::invokeMethod(runner_, [this, request] {
        const TSyncReport report = runner_->Run(request);
        if (abort_.Raised())
            return;  // abandoned: the window may be gone
        QMetaObject::invokeMethod(this, [this, report] { emit Finished(report); }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

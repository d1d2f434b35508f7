#include "MainWindow/Form1.h"

#include "Platform/System/TickCount.h"
#include "UAbout/AboutBox.h"

#include <cmath>

TForm1::TForm1(QWidget* parent) : TForm(parent)
{
    setupUi(this);

    Timer1 = new TTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->SetInterval(1000);
    Timer1->SetOnTimer([this](QObject* sender) { Timer1Timer(sender); });

    IdSNTP = new TIdSNTP(this);
    IdSNTP->setObjectName(QStringLiteral("IdSNTP"));
    IdSNTP->SetPort(TIdSNTP::NtpPort);
}

void TForm1::SynchronizeClock()
{
    IdSNTP->SetHost(cbServer->currentText());
    const TSyncReport report = Synchronize(*IdSNTP);
    if (report.SyncedAt != 0)
        LastSyncTime = report.SyncedAt;
    if (report.Cause == TSyncCause::Synchronised) {
        failuresInARow_ = 0;
    } else {
        ++failuresInARow_;
        retryAt_ = GetTickCount64() + RetryWaitMs(failuresInARow_);
    }
    Show(report);
}

void TForm1::Show(const TSyncReport& report)
{
    sb->SetSimpleText(report.StatusText);
    sb->setToolTip(SyncReportText(report));
    // Once per change of cause: a server that stays silent is not logged at every retry.
    if (report.Cause != lastReport_.Cause) {
        if (report.Cause == TSyncCause::Synchronised)
            qCInfo(lcSync).noquote() << SyncCauseName(report.Cause) << SyncReportText(report);
        else
            qCWarning(lcSync).noquote() << SyncCauseName(report.Cause) << SyncReportText(report);
    }
    lastReport_ = report;
}

void TForm1::Timer1Timer(QObject*)
{
    // While a retry waits, a tick costs nothing; the monotonic count is not moved by a clock step.
    if (failuresInARow_ > 0 && GetTickCount64() < retryAt_)
        return;
    if (std::fabs(Now() - LastSyncTime) >= SyncPeriodDays)
        SynchronizeClock();
}

void TForm1::Button1Click(QObject*)
{
    SynchronizeClock();
}

void TForm1::CheckBox1Click(QObject*)
{
    Timer1->SetEnabled(CheckBox1->isChecked());
}

void TForm1::Button2Click(QObject*)
{
    auto* dialog = new TAboutBox(this);
    AboutBox = dialog;
    dialog->ShowModal();
    // The dialog this handler made, whatever the global holds by now; freed once the handler has
    // returned and the messages already queued are handled.
    dialog->deleteLater();
}

#include "MainWindow/Form1.h"

#include "MainWindow/SyncReportText.h"
#include "Sync/SyncWorker.h"
#include "Platform/System/ClockSeam.h"
#include "UAbout/AboutBox.h"

#include <QLineEdit>

TForm1::TForm1(QWidget* parent) : TForm(parent)
{
    setupUi(this);
    // The label names the box through its buddy relation; the line inside the box is named too.
    cbServer->lineEdit()->setAccessibleName(Label1->text());

    Timer1 = new TTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->SetInterval(1000);
    Timer1->SetOnTimer([this](QObject* sender) { Timer1Timer(sender); });

    IdSNTP = new TIdSNTP(this);
    IdSNTP->setObjectName(QStringLiteral("IdSNTP"));
    IdSNTP->SetPort(TIdSNTP::NtpPort);

    Worker = new TSyncWorker(this);
    connect(Worker, &TSyncWorker::Finished, this, &TForm1::SynchronizeClockEnded);
}

void TForm1::SynchronizeClock(TSyncStart start)
{
    if (start == TSyncStart::None)
        return;
    const QString entry = cbServer->currentText();
    IdSNTP->SetHost(entry);
    Worker->Start({.Exchange = {.Server = entry, .Port = IdSNTP->Port(), .ReplyTimeoutMs = ReplyWaitMs(*IdSNTP)},
                   .MayAsk = start == TSyncStart::Click,
                   .Bound = Schedule.StepBound(start),
                   .ClockSetUnauthenticated = Schedule.ClockSetUnauthenticated()});
}

void TForm1::SynchronizeClockEnded(const TSyncReport& report)
{
    const TSyncStart next = Schedule.Finished(report, GetTickCount64());
    ShowSyncReport(report);
    // The click that came while this one ran.
    SynchronizeClock(next);
}

void TForm1::ShowSyncReport(const TSyncReport& report)
{
    const TFormatSettings settings = UserFormatSettings();
    const QString text = SyncReportText(report, settings);
    sb->SetSimpleText(SyncStatusText(report, settings));
    sb->setToolTip(text);
    // Once per change of cause: a server that stays silent is not logged at every retry.
    if (report.Cause != lastReport_.Cause) {
        if (report.Cause == TSyncCause::Synchronised)
            qCInfo(lcSync).noquote() << SyncCauseName(report.Cause) << text;
        else
            qCWarning(lcSync).noquote() << SyncCauseName(report.Cause) << text;
    }
    lastReport_ = report;
}

void TForm1::Timer1Timer(QObject*)
{
    // While one runs, a tick costs nothing; the monotonic count is not moved by a clock step.
    if (Schedule.InFlight())
        return;
    SynchronizeClock(Schedule.Tick(Now(), GetTickCount64(), cbServer->currentText()));
}

void TForm1::Button1Click(QObject*)
{
    SynchronizeClock(Schedule.Click());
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

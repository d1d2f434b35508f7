#include "MainWindow/Form1.h"

#include "Platform/System/FormatDateTime.h"
#include "Platform/System/LocalTime.h"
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
    try {
        const TDateTime serverTime = IdSNTP->ServerTime();
        if (serverTime == 0) {
            sb->SetSimpleText(SyncFailedText);
            return;
        }
        const SYSTEMTIME newTime = DateTimeToSystemTime(serverTime);
        if (SetLocalTime(&newTime) == 0) {
            sb->SetSimpleText(SyncFailedText);
            return;
        }
        LastSyncTime = Now();
        sb->SetSimpleText(FormatDateTime(NextSyncPattern, Now() + SyncPeriodDays));
    } catch (...) {
        // Every cause ends in the same text; nothing reaches the event loop.
        sb->SetSimpleText(SyncFailedText);
    }
}

void TForm1::Timer1Timer(QObject*)
{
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
    AboutBox = new TAboutBox(this);
    AboutBox->ShowModal();
    // Freed once the handler has returned and the messages already queued are handled.
    AboutBox->deleteLater();
}

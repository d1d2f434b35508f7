// The main window and its synchronisation cycle.
#pragma once

#include "IdSNTP/IdSNTP.h"
#include "Sync/SyncSchedule.h"
#include "Platform/Controls/Form.h"
#include "Platform/Controls/Timer.h"
#include "Platform/System/DateTime.h"
#include "ui_Form1.h"

class TSyncWorker;

// The controls from the stored layout (Form1.ui) are public members, as the layout's components
// are; the timer and the SNTP client, which a layout of widgets cannot hold, are made here.
//
// A synchronisation runs on a worker (TSyncWorker) with a client of its own; IdSNTP holds the
// settings it starts from (Host, copied from the server box each time, Port and ReceiveTimeout).
// When one is due and what a tick or click during one does is the schedule's (TSyncSchedule).
class TForm1 : public TForm, public Ui::Form1 {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);

    TTimer* Timer1;
    TIdSNTP* IdSNTP;

    // When the clock was last set from the server; 0 until the first success.
    TDateTime lastSyncTime() const { return Schedule.LastSyncTime(); }

    // How the last synchronisation ended, as its tooltip tells it.
    const TSyncReport& lastReport() const { return lastReport_; }

    // The ticks, clicks and outcomes so far, as the schedule keeps them.
    const TSyncSchedule& schedule() const { return Schedule; }

public slots:
    void Timer1Timer(QObject* Sender = nullptr);
    void Button1Click(QObject* Sender = nullptr);
    void CheckBox1Click(QObject* Sender = nullptr);
    void Button2Click(QObject* Sender = nullptr);

private:
    void SynchronizeClock(TSyncStart start);
    void SynchronizeClockEnded(const TSyncReport& report);
    void ShowSyncReport(const TSyncReport& report);

    TSyncSchedule Schedule;
    TSyncWorker* Worker;
    TSyncReport lastReport_;
};

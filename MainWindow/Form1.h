// The main window and its synchronisation cycle.
#pragma once

#include "IdSNTP/IdSNTP.h"
#include "MainWindow/Synchronization.h"
#include "Platform/Controls/Form.h"
#include "Platform/Controls/Timer.h"
#include "Platform/System/DateTime.h"
#include "ui_Form1.h"

#include <cstdint>

// The controls from the stored layout (Form1.ui) are public members, as the layout's components
// are; the timer and the SNTP client, which a layout of widgets cannot hold, are made here.
class TForm1 : public TForm, public Ui::Form1 {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);

    TTimer* Timer1;
    TIdSNTP* IdSNTP;

    // When the clock was last set from the server; 0 until the first success.
    TDateTime lastSyncTime() const { return LastSyncTime; }

    // How the last synchronisation ended, as its tooltip tells it.
    const TSyncReport& lastReport() const { return lastReport_; }

    // Failed synchronisations since the last success, and the monotonic time (GetTickCount64)
    // before which the timer does not try again.
    int failuresInARow() const { return failuresInARow_; }
    std::uint64_t retryAt() const { return retryAt_; }

public slots:
    void Timer1Timer(QObject* Sender = nullptr);
    void Button1Click(QObject* Sender = nullptr);
    void CheckBox1Click(QObject* Sender = nullptr);
    void Button2Click(QObject* Sender = nullptr);

private:
    void SynchronizeClock();
    void Show(const TSyncReport& report);

    TDateTime LastSyncTime = 0;
    TSyncReport lastReport_;
    int failuresInARow_ = 0;
    std::uint64_t retryAt_ = 0;
};

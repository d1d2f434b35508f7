// The main window and its synchronisation cycle.
#pragma once

#include "IdSNTP/IdSNTP.h"
#include "Platform/System/DateTime.h"
#include "Platform/Controls/Form.h"
#include "Platform/Controls/Timer.h"
#include "ui_Form1.h"

#include <QString>

// The two status texts the cycle writes.
inline const QString NextSyncPattern = QStringLiteral("下次同步时间为：YYYY-MM-DD HH:NN:SS");
inline const QString SyncFailedText = QStringLiteral("时间同步失败，请检查Internet连接是否可用！");

// A synchronisation is due once the clock is this far from the last success, either way.
inline constexpr double SyncPeriodDays = 7.0;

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

public slots:
    void Timer1Timer(QObject* Sender = nullptr);
    void Button1Click(QObject* Sender = nullptr);
    void CheckBox1Click(QObject* Sender = nullptr);
    void Button2Click(QObject* Sender = nullptr);

private:
    void SynchronizeClock();

    TDateTime LastSyncTime = 0;
};

// The steps of one synchronisation, apart from the window that shows them: from the exchange's
// result to the set clock and the report, and the wait before the timer's next attempt.
#pragma once

#include "IdSNTP/IdSNTP.h"
#include "MainWindow/SyncReport.h"

#include <QString>

#include <cstdint>

// The two status texts.
inline const QString NextSyncPattern = QStringLiteral("下次同步时间为：YYYY-MM-DD HH:NN:SS");
inline const QString SyncFailedText = QStringLiteral("时间同步失败，请检查Internet连接是否可用！");

// A synchronisation is due once the clock is this far from the last success, either way.
inline constexpr double SyncPeriodDays = 7.0;

// One exchange with the client's server and, when it gives a time, the clock set to it. Never
// throws: every failure ends in a report with its cause and the failure text.
TSyncReport Synchronize(TIdSNTP& sntp);

// From the server's time to the set clock, the time of the success and the next due time. The
// part of Synchronize after the exchange.
TSyncReport SetClockFromServer(TDateTime serverTime);

// How long the timer waits before trying again after `failuresInARow` failures (1 or more): 16 s,
// doubling with each further failure, at most 1024 s (NTP's poll exponents 4 to 10), as public
// servers ask of their clients.
std::uint64_t RetryWaitMs(int failuresInARow);

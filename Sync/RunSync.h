// The steps of one synchronisation, apart from the window that shows them: from the exchange's
// result to the set clock and the report.
#pragma once

#include "IdSNTP/IdSNTP.h"
#include "Sync/SyncReport.h"
#include "Sync/SyncPeriods.h"

#include <QString>

// The two status texts.
inline const QString NextSyncPattern = QStringLiteral("下次同步时间为：YYYY-MM-DD HH:NN:SS");
inline const QString SyncFailedText = QStringLiteral("时间同步失败，请检查Internet连接是否可用！");

// One exchange with the client's server and, when it gives a time, the clock set to it. Never
// throws: every failure ends in a report with its cause and the failure text.
TSyncReport RunSync(TIdSNTP& sntp);

// From the server's time to the set clock, the time of the success and the next due time. The
// part of RunSync after the exchange.
TSyncReport SetClockFromServer(TDateTime serverTime);

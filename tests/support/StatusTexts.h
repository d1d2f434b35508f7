// The status line's two texts as the user must see them, written out once for every test, so that
// a slip in the program's own constants shows as a failure.
#pragma once

#include <QString>

inline const QString FailureText = QStringLiteral("时间同步失败，请检查Internet连接是否可用！");
inline const QString NextSyncPrefix = QStringLiteral("下次同步时间为：");

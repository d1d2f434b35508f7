// The status line's failure text as the user must see it, written out once for every test, so that
// a slip in the program's own constants shows as a failure.
#pragma once

#include <QString>

inline const QString FailureText = QStringLiteral("时间同步失败，请检查Internet连接是否可用！");

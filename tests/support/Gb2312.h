// Whether a text can be written in GB2312, the code page the program's texts were written for.
#pragma once

#include <QString>

bool EncodableInGb2312(const QString& text);

// The main window as the window tests use it: its timer stopped, so that only the test starts a
// synchronisation (by calling the handler or clicking), and the server box naming the test's peer
// on 127.0.0.1, whose answer is awaited for `receiveTimeoutMs` (0: the client's own default).
#pragma once

#include "MainWindow/Form1.h"

class TTestForm : public TForm1 {
public:
    explicit TTestForm(int receiveTimeoutMs = 0)
    {
        Timer1->SetEnabled(false);
        cbServer->setEditText(QStringLiteral("127.0.0.1"));
        if (receiveTimeoutMs > 0)
            IdSNTP->SetReceiveTimeout(receiveTimeoutMs);
    }
};

// What the NTS window tests share: the window asking nts://127.0.0.1 (skipped where the trust
// bundle that the test's authority is bound over is missing), a click that waits for the end, and
// the shape of a reply to a request, which a peer in between forges.
#pragma once

#include "FakeClock.h"
#include "NtsTestAuthority.h"
#include "SyncEnded.h"
#include "TestForm.h"

#include "IdSNTP/SntpPacket.h"
#include "Platform/Net/IdUDPBase.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>

class NtsWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(NtsTestAuthority::SystemBundle))
            GTEST_SKIP() << NtsTestAuthority::SystemBundle << " is missing: install ca-certificates";
        FakeClock::FollowRealTime();
        form.cbServer->setEditText(QStringLiteral("nts://127.0.0.1"));
    }

    void Click()
    {
        form.Button1Click();
        ASSERT_TRUE(SyncEnded(form, 15'000)) << "the synchronisation never ended";
    }

    const TSyncReport& Report() const { return form.lastReport(); }

    TTestForm form{300};
};

// A server's header for an NTS request, with `stratum` and (stratum 0) `kissCode`, followed by the
// request's Unique Identifier field and nothing else: what a forger can make without the keys.
inline TIdBytes NtsReplyShape(const TIdBytes& request, std::uint8_t stratum, const char* kissCode = nullptr)
{
    TIdBytes reply(request.begin(), request.begin() + 48 + 36);  // the header, then our identifier's field
    reply[0] = 0x24;                                              // version 4, server
    reply[SntpField::Stratum] = stratum;
    if (kissCode != nullptr)
        std::copy_n(kissCode, 4, reply.begin() + SntpField::ReferenceId);
    std::copy_n(request.begin() + SntpField::TransmitTimestamp, 8, reply.begin() + SntpField::OriginateTimestamp);
    return reply;
}

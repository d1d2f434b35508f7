// Several NTS servers asked together, for a synchronisation that sets the clock only from the time
// most of them agree on. Each server is asked on a thread of its own, with a client of its own that
// shares the session store, so that the key exchanges and then the time exchanges run side by side
// and the whole takes about as long as the slowest server alone. One abort signal ends every wait.
#pragma once

#include "Nts/NtsClient.h"
#include "Nts/NtsServerAddress.h"
#include "Nts/NtsSession.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class TAbortSignal;

// Where the synchronisation gets several servers' answers from (the tests give answers of their
// own).
class TNtsPanelSource {
public:
    virtual ~TNtsPanelSource() = default;
    // One answer for each server, in order; each server's exchange may end in any way, or throw
    // (TNtsAnswer::Error). Returns once every server's exchange has ended.
    virtual std::vector<TNtsAnswer> Ask(std::span<const TNtsServerAddress> servers, int replyTimeoutMs) = 0;
};

class TNtsPanel : public TNtsPanelSource {
public:
    TNtsPanel(std::shared_ptr<TNtsSessionStore> sessions, const TAbortSignal* abort, std::int64_t releaseSeconds);

    std::vector<TNtsAnswer> Ask(std::span<const TNtsServerAddress> servers, int replyTimeoutMs) override;

private:
    std::shared_ptr<TNtsSessionStore> sessions_;
    const TAbortSignal* abort_;
    std::int64_t releaseSeconds_;
};

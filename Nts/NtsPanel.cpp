/*
 * Gives each server's exchange a thread that writes only to its own slot in the result. Leaving
 * the inner block joins the threads, so the answers are complete, and in the servers' order, when
 * they are returned.
 */
#include "Nts/NtsPanel.h"

#include <thread>

TNtsPanel::TNtsPanel(std::shared_ptr<TNtsSessionStore> sessions, const TAbortSignal* abort, std::int64_t releaseSeconds)
    : sessions_(std::move(sessions)), abort_(abort), releaseSeconds_(releaseSeconds)
{
}

std::vector<TNtsAnswer> TNtsPanel::Ask(std::span<const TNtsServerAddress> servers, int replyTimeoutMs)
{
    // Sized before the first thread starts, because each lambda holds a reference into it.
    std::vector<TNtsAnswer> answers(servers.size());
    {
        std::vector<std::jthread> askers;
        for (std::size_t i = 0; i < servers.size(); ++i) {
            askers.emplace_back([this, &server = servers[i], &answer = answers[i], replyTimeoutMs] {
                try {
                    // Made on this thread: its socket and its waits are this thread's alone.
                    TNtsClient client(nullptr, sessions_);
                    client.SetAbortSignal(abort_);
                    client.SetReleaseUnixSeconds(releaseSeconds_);
                    answer = client.Ask(server, replyTimeoutMs);
                } catch (...) {
                    // An exception that left the thread's function would end the program.
                    answer.Error = std::current_exception();
                }
            });
        }
    }  // every asker joined
    return answers;
}

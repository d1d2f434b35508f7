/*
 * Lends each kept session to one caller at a time: Take moves it out of the map under the lock,
 * and Keep puts it in, replacing one already there for that host and port. Both drop sessions that
 * are too old or out of cookies.
 */
#include "Nts/NtsSession.h"

namespace {

bool Usable(const TNtsSession& session)
{
    return NtsSessionUsable(std::chrono::steady_clock::now() - session.Made, session.Cookies.size());
}

}  // namespace

bool NtsSessionUsable(std::chrono::steady_clock::duration age, std::size_t cookies)
{
    // At exactly 60 minutes a session is already too old.
    return age >= std::chrono::steady_clock::duration::zero() && age < NtsSessionLifetime && cookies > 0;
}

std::optional<TNtsSession> TNtsSessionStore::Take(const TNtsServerAddress& server)
{
    const std::lock_guard lock(mutex_);
    const auto found = sessions_.find({server.Host, server.Port});
    if (found == sessions_.end())
        return std::nullopt;
    std::optional<TNtsSession> session{std::move(found->second)};
    // Erased before the check, so an expired session goes as well.
    sessions_.erase(found);
    if (!Usable(*session))
        return std::nullopt;
    return session;
}

void TNtsSessionStore::Keep(const TNtsServerAddress& server, TNtsSession session)
{
    const std::lock_guard lock(mutex_);
    // Those past their hour go as soon as any session is kept, not only when their server is asked.
    std::erase_if(sessions_, [](const auto& entry) { return !Usable(entry.second); });
    if (Usable(session))
        sessions_.insert_or_assign({server.Host, server.Port}, std::move(session));
}

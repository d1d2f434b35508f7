// An entry of several NTS servers, from the servers' answers to the clock, on the stand-in clock:
// the agreed set decides, the dates judge the agreed time rather than this clock, and whoever
// disagreed or failed is named.
#include "FakeClock.h"
#include "Sync/RunSync.h"
#include "Platform/Net/IdException.h"
#include "Platform/System/ClockSeam.h"

#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <stdexcept>
#include <tuple>

namespace {

using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::seconds;

// 2024-01-01 12:00:00 UTC, the stand-in clock's start.
const TUtcTime ClockStart{seconds{1'704'110'400}};
constexpr std::int64_t Day = 86'400;
// A certificate path valid for a year around the clock's start.
const std::vector<TCertificateValidity> Current{{1'704'110'400 - 180 * Day, 1'704'110'400 + 180 * Day}};

TNtsAnswer Time(milliseconds offset, milliseconds bound = milliseconds{10}, std::vector<TCertificateValidity> periods = Current)
{
    TNtsAnswer answer;
    answer.Exchange.Outcome = TExchangeOutcome::Time;
    answer.Exchange.Times.Destination = ReadUtcClock();
    answer.Exchange.Offset = TClockOffset{.Offset = offset, .Delay = {}, .Bound = bound};
    answer.Periods = std::move(periods);
    return answer;
}

TNtsAnswer Ended(TExchangeOutcome outcome, std::string detail = {})
{
    TNtsAnswer answer;
    answer.Exchange.Outcome = outcome;
    answer.Exchange.Detail = std::move(detail);
    return answer;
}

// A panel that gives the answers it is told, however many servers it is asked.
class GivenAnswers : public TNtsPanelSource {
public:
    explicit GivenAnswers(std::vector<TNtsAnswer> answers) : answers_(std::move(answers)) {}
    std::vector<TNtsAnswer> Ask(std::span<const TNtsServerAddress> servers, int) override
    {
        EXPECT_EQ(servers.size(), answers_.size());
        return answers_;
    }

private:
    std::vector<TNtsAnswer> answers_;
};

const QString ThreeServers = QStringLiteral("nts://a.example nts://b.example nts://c.example");

TSyncReport Agree(std::vector<TNtsAnswer> answers, TSyncRequest request = {})
{
    if (request.Exchange.Server.isEmpty())
        request.Exchange.Server = ThreeServers;
    GivenAnswers panel(std::move(answers));
    return RunAgreedSync(panel, ReadServerEntry(request.Exchange.Server), request);
}

TEST(RunAgreedSyncTest, TheClockGoesToTheMidpointOfTheAgreedSetAndTheLiarIsNamed)
{
    const TSyncReport report = Agree({Time(milliseconds{100}), Time(-hours{1}), Time(milliseconds{110})});
    ASSERT_EQ(report.Cause, TSyncCause::Synchronised) << SyncCauseName(report.Cause);
    EXPECT_EQ(FakeClock::Utc(), ClockStart + milliseconds{105});
    EXPECT_DOUBLE_EQ(report.StepSeconds, 0.105);
    EXPECT_DOUBLE_EQ(report.BoundSeconds, 0.015);
    EXPECT_TRUE(report.Authenticated);
    EXPECT_EQ(report.Entry, ThreeServers);
    EXPECT_EQ((std::tuple(report.Asked, report.Answered, report.Agreed)), std::tuple(3, 3, 2));
    ASSERT_EQ(report.Voices.size(), 3u);
    EXPECT_TRUE(report.Voices[0].Agreed);
    EXPECT_FALSE(report.Voices[1].Agreed);
    EXPECT_EQ(report.Voices[1].Entry, "nts://b.example");
    EXPECT_EQ(report.Voices[1].Cause, TSyncCause::None) << "it gave a time, the others outvoted it";
    EXPECT_DOUBLE_EQ(report.Voices[1].OffsetSeconds, -3600);
    EXPECT_TRUE(report.Voices[2].Agreed);
}

TEST(RunAgreedSyncTest, WithoutAClearMajorityNothingIsSet)
{
    const QString fourServers = ThreeServers + QStringLiteral(" nts://d.example");
    const struct {
        const char* name;
        QString entry;
        std::vector<TNtsAnswer> answers;
        TSyncCause cause;
        int answered;
        int agreed;
    } cases[] = {
        {"two silent", ThreeServers,
         {Time(milliseconds{0}), Ended(TExchangeOutcome::NoReply, "2"), Ended(TExchangeOutcome::KeyExchangeFailed)},
         TSyncCause::NoAgreement, 1, 1},
        {"all disagree", ThreeServers, {Time(milliseconds{0}), Time(seconds{5}), Time(seconds{10})}, TSyncCause::NoAgreement, 3, 1},
        {"a chain", ThreeServers, {Time(milliseconds{0}), Time(milliseconds{15}), Time(milliseconds{30})},
         TSyncCause::AgreementTied, 3, 2},
        // Two liars that agree with each other are two of four, one honest server and one silent:
        // no majority either way.
        {"two liars, one honest, one silent", fourServers,
         {Time(milliseconds{0}), Time(-hours{1}), Time(-hours{1} + milliseconds{5}), Ended(TExchangeOutcome::NoReply, "2")},
         TSyncCause::NoAgreement, 3, 2},
        {"two of four", fourServers,
         {Time(milliseconds{0}), Time(milliseconds{1}), Ended(TExchangeOutcome::NoReply, "2"), Ended(TExchangeOutcome::NoReply, "2")},
         TSyncCause::NoAgreement, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock::Reset();
        const TSyncReport report = Agree(c.answers, {.Exchange = {.Server = c.entry}});
        EXPECT_EQ(report.Cause, c.cause) << SyncCauseName(report.Cause);
        EXPECT_EQ(report.Asked, static_cast<int>(c.answers.size()));
        EXPECT_EQ(report.Answered, c.answered);
        EXPECT_EQ(report.Agreed, c.agreed);
        EXPECT_FALSE(report.Authenticated);
        EXPECT_EQ(FakeClock::ChangeCount(), 0);
        EXPECT_TRUE(std::none_of(report.Voices.begin(), report.Voices.end(), [](const TServerVoice& v) { return v.Agreed; }));
    }
}

// What the agreement guards against has its limit: two of three that agree are the majority,
// whoever holds their keys.
TEST(RunAgreedSyncTest, TwoOfThreeThatAgreeAreTheMajority)
{
    const TSyncReport report = Agree({Time(milliseconds{0}), Time(-hours{1}), Time(-hours{1} + milliseconds{5})});
    ASSERT_EQ(report.Cause, TSyncCause::Synchronised);
    EXPECT_EQ(FakeClock::Utc(), ClockStart - hours{1} + milliseconds{2} + std::chrono::microseconds{500});
}

// Each server that gave no time is named with its own cause; one that threw, with the cause the
// exception means; a DENY counts as no answer.
TEST(RunAgreedSyncTest, EachServerThatGaveNoTimeIsNamedWithItsCause)
{
    TNtsAnswer thrown;
    thrown.Error = std::make_exception_ptr(EIdSocketError(Id_WSAHOST_NOT_FOUND, "no such host"));
    const TSyncReport report = Agree({Time(milliseconds{0}), Ended(TExchangeOutcome::KissOfDeath, "DENY"), thrown,
                                    Time(milliseconds{3})},
                                   {.Exchange = {.Server = ThreeServers + QStringLiteral(" nts://d.example")}});
    EXPECT_EQ(report.Cause, TSyncCause::NoAgreement) << "2 of 4";
    ASSERT_EQ(report.Voices.size(), 4u);
    EXPECT_EQ(report.Voices[1].Cause, TSyncCause::ServerSaysStop);
    EXPECT_EQ(report.Voices[1].Detail, "DENY");
    EXPECT_EQ(report.Voices[2].Cause, TSyncCause::HostNotFound);
    EXPECT_EQ(report.Voices[2].Entry, "nts://c.example");
}

// The dates judge the agreed time: a board whose clock starts years before every certificate is
// set, authenticated, by any amount and whatever this run set before; an agreed time outside one
// agreeing server's period is refused.
TEST(RunAgreedSyncTest, TheDatesJudgeTheAgreedTimeNotThisClock)
{
    const hours fiveYears{5 * 365 * 24};
    FakeClock::SetUtc(ClockStart - fiveYears);
    TSyncRequest request{.Exchange = {.Server = ThreeServers}, .MayAsk = false, .Bound = TStepBound::Unattended,
                         .ClockSetUnauthenticated = true};
    const TSyncReport board = Agree({Time(fiveYears), Time(fiveYears + milliseconds{4}), Time(fiveYears - milliseconds{3})}, request);
    ASSERT_EQ(board.Cause, TSyncCause::Synchronised) << SyncCauseName(board.Cause);
    EXPECT_TRUE(board.Authenticated);
    EXPECT_EQ(FakeClock::Utc(), ClockStart + milliseconds{0} + std::chrono::microseconds{500});

    FakeClock::Reset();
    const std::vector<TCertificateValidity> ended{{1'704'110'400 - 180 * Day, 1'704'110'400 - Day}};
    const TSyncReport outside = Agree({Time(milliseconds{0}), Time(milliseconds{1}, milliseconds{10}, ended), Time(seconds{9})});
    EXPECT_EQ(outside.Cause, TSyncCause::NtsOutsideCertificate);
    EXPECT_EQ(outside.Server, "nts://b.example");
    EXPECT_EQ(FakeClock::ChangeCount(), 0);

    FakeClock::Reset();
    FakeClock::SetUtc(TUtcTime{seconds{1'500'000'000}});
    const std::vector<TCertificateValidity> old{{1'400'000'000, 1'600'000'000}};
    const TSyncReport early = Agree({Time(milliseconds{0}, milliseconds{10}, old), Time(milliseconds{1}, milliseconds{10}, old),
                                   Time(milliseconds{2}, milliseconds{10}, old)});
    EXPECT_EQ(early.Cause, TSyncCause::TimeBeforeRelease);
    EXPECT_EQ(FakeClock::ChangeCount(), 0);
}

}  // namespace

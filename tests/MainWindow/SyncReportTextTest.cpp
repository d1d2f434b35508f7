// What the status bar and its tooltip say for each report, written out in full.
#include "MainWindow/SyncReportText.h"
#include "DateTimeText.h"
#include "StatusTexts.h"

#include <gtest/gtest.h>

namespace {

// One row is one report and the full tooltip sentence expected for it. A cause has several rows
// where Detail changes the wording: KissOfDeath with "ABCD" quotes the code, while with an empty
// Detail it says only that the stratum is 0.
struct TextCase {
    TSyncCause cause;
    // What it holds depends on the cause: seconds for NoReply ("2"), the stratum for
    // StratumTooHigh ("16"), a kiss code, a server address or the system's message.
    // BadServerAddress with an empty detail names the whole entry instead.
    const char* detail;
    // Signed seconds, server minus local clock, shown with a sign and three decimals: 0.012
    // becomes +0.012 and -1001.25 becomes -1001.250. Only the Synchronised, StepTooLarge and
    // AutomaticSyncOn sentences show it.
    double step;
    const char* text;
};

TEST(SyncReportTextTest, EachCauseHasItsOwnText)
{
    using C = TSyncCause;
    const TextCase cases[] = {
        {C::None, "", 0, ""},
        {C::Synchronised, "", 0.012, "已按服务器“pool.ntp.org”的时间设置时钟：2024-02-26 10:00:00.250，调整 +0.012 秒。"},
        {C::Synchronised, "", -3600, "已按服务器“pool.ntp.org”的时间设置时钟：2024-02-26 10:00:00.250，调整 -3600.000 秒。"},
        {C::HostNotFound, "Host not found.", 0, "找不到服务器“pool.ntp.org”。"},
        {C::LookupTimedOut, "Temporary failure in name resolution", 0, "查找服务器“pool.ntp.org”的地址超时。"},
        {C::NetworkError, "Network is unreachable", 0, "无法与服务器“pool.ntp.org”通信：Network is unreachable。"},
        {C::NoReply, "2", 0, "服务器“pool.ntp.org”在 2 秒内没有应答。"},
        {C::ReplyTooShort, "", 0, "服务器“pool.ntp.org”的应答太短，不是完整的 SNTP 报文。"},
        {C::ReplyTooLong, "", 0, "服务器“pool.ntp.org”的应答太长，不是 SNTP 报文。"},
        {C::LeapAlarm, "", 0, "服务器“pool.ntp.org”报告其时钟尚未同步（闰秒告警），未采用它的时间。"},
        {C::KissOfDeath, "ABCD", 0, "服务器“pool.ntp.org”拒绝提供时间（层数 0，代码 ABCD）。"},
        {C::KissOfDeath, "", 0, "服务器“pool.ntp.org”的应答层数为 0，未采用它的时间。"},
        {C::ServerSaysStop, "DENY", 0, "服务器“pool.ntp.org”拒绝提供时间（代码 DENY），不再自动向它请求。"},
        {C::ServerSaysStop, "RSTR", 0, "服务器“pool.ntp.org”拒绝提供时间（代码 RSTR），不再自动向它请求。"},
        {C::ServerSaysSlowDown, "RATE", 0, "服务器“pool.ntp.org”要求降低请求频率（代码 RATE），1024 秒后再自动向它请求。"},
        {C::StratumTooHigh, "16", 0, "服务器“pool.ntp.org”的层数为 16，超过 15，未采用它的时间。"},
        {C::NoTransmitTime, "", 0, "服务器“pool.ntp.org”的应答中没有时间。"},
        {C::ZoneUnreadable, "Input/output error", 0, "无法读取本机的时区：Input/output error。"},
        {C::ClockUnreadable, "The clock cannot be read: Value too large for defined data type", 0,
         "无法读取本机的时钟：The clock cannot be read: Value too large for defined data type。"},
        {C::TimeOutOfRange, "", 0, "服务器“pool.ntp.org”的时间 2024-02-26 10:00:00 早于 1970 年，本机时钟无法设置为该时间，未采用它的时间。"},
        {C::TimeBeforeRelease, "", 0, "服务器“pool.ntp.org”的时间 2024-02-26 10:00:00 早于本程序的发布日期，必定有误，未采用它的时间。"},
        {C::StepTooLarge, "", -1001.25,
         "服务器“pool.ntp.org”的时间与本机时钟相差 -1001.250 秒，超过 1000 秒，且未经认证，自动同步不做这么大的调整；"
         "点击“立即同步”即可按它设置时钟。"},
        {C::MixedEntry, "", 0, "服务器列表“pool.ntp.org”中既有普通服务器又有 NTS 服务器：多个服务器须全部写作 nts://主机名，普通服务器只能单独使用。"},
        {C::SeveralPlainServers, "", 0,
         "服务器列表“pool.ntp.org”含有多个普通服务器：普通服务器一次只能用一个；要向多个服务器核对时间，请全部写作 nts://主机名。"},
        {C::TooManyServers, "5", 0, "服务器列表“pool.ntp.org”含有 5 个服务器，最多只能有 4 个。"},
        {C::RepeatedServer, "nts://a.test", 0, "服务器列表“pool.ntp.org”中服务器“nts://a.test”出现了两次：每个服务器只能算一票。"},
        {C::BadServerAddress, "", 0,
         "服务器地址“pool.ntp.org”无效：NTS 服务器写作 nts://主机名 或 nts://主机名:端口（IPv6 地址放在方括号中）。"},
        {C::BadServerAddress, "nts://a.test:0", 0,
         "服务器地址“nts://a.test:0”无效：NTS 服务器写作 nts://主机名 或 nts://主机名:端口（IPv6 地址放在方括号中）。"},
        {C::NtsCertificateExpired, "", 0,
         "按本机时钟，服务器“pool.ntp.org”的证书已过期，未设置时钟。若本机时钟超前，请改用普通服务器同步或手动设置时间。"},
        {C::NtsOutsideCertificate, "", 0, "服务器“pool.ntp.org”经认证的时间 2024-02-26 10:00:00 不在其证书的有效期内，未采用它的时间。"},
        {C::ImpossibleTimes, "the server sent its reply before it received the request", 0,
         "服务器“pool.ntp.org”应答中的时间戳自相矛盾，未采用它的时间：the server sent its reply before it received the request。"},
        {C::AutomaticSyncOn, "", 1.5,
         "系统的自动时间同步已开启，时钟由它管理，本程序不能设置（服务器与本机时钟相差 +1.500 秒）。"
         "执行“timedatectl set-ntp false”可将时钟交给本程序。"},
        {C::NoRight, "", 0, "没有设置系统时间的权限：需要管理员授权（见 man internet-time-sync）。"},
        {C::NotAuthorised, "", 0, "管理员未授权设置时间（提示被取消、密码错误或没有授权代理）。"},
        {C::AuthorisationTimedOut, "", 0, "等待管理员授权超时，未设置时间：密码提示无人应答。"},
        {C::NoTimeService, "", 0, "系统总线上没有时间服务（org.freedesktop.timedate1），无法设置时钟。"},
        {C::TimeServiceTimedOut, "3", 0, "时间服务（org.freedesktop.timedate1）在 3 秒内没有应答，未设置时钟。"},
        {C::TimeServiceTimedOut, "90", 0, "时间服务（org.freedesktop.timedate1）在 90 秒内没有应答，未设置时钟。"},
        {C::TimeServiceError, "org.example.Failed: no", 0, "时间服务未能设置时钟：org.example.Failed: no。"},
        {C::ClockError, "Invalid argument", 0, "系统拒绝设置时钟：Invalid argument。"},
        {C::ClockError, "", 0, "系统拒绝设置时钟。"},
        {C::UnexpectedError, "Exception: broken", 0, "同步时出错：Exception: broken。"},
    };
    // The cause name in the trace does not tell apart two rows of one cause; the expected text
    // printed on a mismatch does.
    for (const TextCase& c : cases) {
        SCOPED_TRACE(SyncCauseName(c.cause));
        // A fresh report for each row, so that no field of the row before can slip into the
        // sentence.
        TSyncReport report;
        report.Cause = c.cause;
        report.Entry = QStringLiteral("pool.ntp.org");
        // The 250 ms tell two formats apart: the success sentence shows 10:00:00.250, while
        // sentences refusing the time, such as TimeBeforeRelease, show 10:00:00.
        report.ServerTime = MakeDateTime(2024, 2, 26, 10, 0, 0, 250);
        report.StepSeconds = c.step;
        report.Detail = QString::fromUtf8(c.detail);
        // Empty format settings give ':' between hours, minutes and seconds, so the expected texts
        // do not depend on the locale of the machine.
        EXPECT_EQ(SyncReportText(report, {}), QString::fromUtf8(c.text));
        // A success has a status line of its own, built from NextSyncAt, which is not set here;
        // ASuccessShowsTheNextDueTime covers it. The None report has an empty tooltip, yet its
        // status is still the failure text.
        if (c.cause != C::Synchronised) {
            EXPECT_EQ(SyncStatusText(report, {}), FailureText);
        }
    }
}

// Beside the time: whether NTS authenticated it, and its error bound, rounded up to the millisecond.
TEST(SyncReportTextTest, TheTimesMarksAndErrorBound)
{
    struct Case {
        TSyncCause cause;
        bool authenticated;
        // Seconds. Zero means that no bound is known, and the sentence then leaves the bound out
        // rather than claiming ±0.000.
        double bound;
        const char* text;
    };
    // Rounding up never understates the error: 0.0111 becomes 0.012 and 1.2001 becomes 1.201,
    // where rounding to nearest would give 0.011 and 1.200. A bound already on a whole
    // millisecond, 0.012, must stay there and not go up to 0.013.
    const Case cases[] = {
        {TSyncCause::Synchronised, true, 0.0111,
         "已按服务器“nts://a.test”的时间设置时钟：2024-02-26 10:00:00.250，调整 +0.500 秒（已通过 NTS 认证，误差不超过 ±0.012 秒）。"},
        {TSyncCause::Synchronised, false, 0.012,
         "已按服务器“nts://a.test”的时间设置时钟：2024-02-26 10:00:00.250，调整 +0.500 秒（误差不超过 ±0.012 秒）。"},
        {TSyncCause::Synchronised, true, 0,
         "已按服务器“nts://a.test”的时间设置时钟：2024-02-26 10:00:00.250，调整 +0.500 秒（已通过 NTS 认证）。"},
        {TSyncCause::ErrorBoundTooLarge, false, 1.2001,
         "服务器“nts://a.test”的时间误差可达 ±1.201 秒，超过 1 秒（网络延迟或服务器自身的误差太大），未采用它的时间。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TSyncReport report;
        report.Cause = c.cause;
        report.Entry = QStringLiteral("nts://a.test");
        report.ServerTime = MakeDateTime(2024, 2, 26, 10, 0, 0, 250);
        report.StepSeconds = 0.5;
        report.Authenticated = c.authenticated;
        report.BoundSeconds = c.bound;
        EXPECT_EQ(SyncReportText(report, {}), QString::fromUtf8(c.text));
    }
}

// An entry of several servers: how many agreed, and a sentence for each server that did not.
TEST(SyncReportTextTest, SeveralServersSayHowManyAgreedAndNameTheOthers)
{
    // Builds one server's part of the report. Its fixed bound of 0.0101 s is shown as ±0.011,
    // different from the report's own ±0.016 below, so a text that took the wrong one of the two
    // would fail.
    const auto voice = [](const char* entry, TSyncCause cause, const char* detail, double offset, bool agreed) {
        TServerVoice v;
        v.Entry = QString::fromUtf8(entry);
        v.Cause = cause;
        v.Detail = QString::fromUtf8(detail);
        v.OffsetSeconds = offset;
        v.BoundSeconds = 0.0101;
        v.Agreed = agreed;
        return v;
    };
    // One report serves the four checks below, and fields not assigned again keep their values.
    // Asked stays 3 throughout; the entry is a list separated by blanks, with one voice for each
    // name in it.
    TSyncReport report;
    report.Entry = QStringLiteral("nts://a.test nts://b.test nts://c.test");
    report.ServerTime = MakeDateTime(2024, 2, 26, 10, 0, 0, 250);
    report.Asked = 3;

    report.Cause = TSyncCause::Synchronised;
    report.Answered = 3;
    report.Agreed = 2;
    report.StepSeconds = 0.5;
    report.BoundSeconds = 0.0151;
    report.Authenticated = true;
    // The offsets 0.5 and 0.51 agree and get no sentence of their own. Only the server an hour
    // behind is named, with its offset from the local clock.
    report.Voices = {voice("nts://a.test", TSyncCause::None, "", 0.5, true), voice("nts://b.test", TSyncCause::None, "", -3600, false),
                     voice("nts://c.test", TSyncCause::None, "", 0.51, true)};
    EXPECT_EQ(SyncReportText(report, {}),
              QStringLiteral("已按 3 个 NTS 服务器中 2 个一致的时间设置时钟：2024-02-26 10:00:00.250，调整 +0.500 秒"
                             "（已通过 NTS 认证，误差不超过 ±0.016 秒）。"
                             "服务器“nts://b.test”的时间与多数服务器不一致（相差 -3600.000 秒），未采用。"));

    // One answer out of three cannot be a majority: at least 2 must agree, and they must be more
    // than half. Agreed is 1 because a single time agrees with itself.
    report.Cause = TSyncCause::NoAgreement;
    report.Answered = 1;
    report.Agreed = 1;
    report.Authenticated = false;
    // A voice with cause None did give a time, so its offset and bound are shown although it was
    // not adopted. The others are described by their cause; DENY ends here with "not counted this
    // time", unlike the sentence for a single server, which says it will no longer be asked
    // automatically.
    report.Voices = {voice("nts://a.test", TSyncCause::None, "", 0.5, false),
                     voice("nts://b.test", TSyncCause::ServerSaysStop, "DENY", 0, false),
                     voice("nts://c.test", TSyncCause::NoReply, "2", 0, false)};
    EXPECT_EQ(SyncReportText(report, {}),
              QStringLiteral("询问了 3 个 NTS 服务器，1 个给出了时间，其中最多 1 个一致，不足多数（至少 2 个且超过半数），未设置时钟。"
                             "服务器“nts://a.test”的时间与本机时钟相差 +0.500 秒（误差不超过 ±0.011 秒）。"
                             "服务器“nts://b.test”拒绝提供时间（代码 DENY），本次不计入。"
                             "服务器“nts://c.test”在 2 秒内没有应答。"));
    EXPECT_EQ(SyncStatusText(report, {}), FailureText);

    // With the voices cleared only the leading sentence remains. Answered and Agreed are still 1
    // from the check above, but a tie shows neither.
    report.Cause = TSyncCause::AgreementTied;
    report.Voices.clear();
    EXPECT_EQ(SyncReportText(report, {}),
              QStringLiteral("询问了 3 个 NTS 服务器，给出的时间分成两组同样多的一致意见，无法判断哪一组正确，未设置时钟。"));
    // The agreed time is refused because of one server's certificate, so the text takes the count
    // from Agreed and the name from Server, not from Entry as the single-server sentence does.
    report.Cause = TSyncCause::NtsOutsideCertificate;
    report.Agreed = 2;
    report.Server = QStringLiteral("nts://b.test");
    EXPECT_EQ(SyncReportText(report, {}),
              QStringLiteral("2 个 NTS 服务器一致的时间 2024-02-26 10:00:00 不在服务器“nts://b.test”证书的有效期内，未设置时钟。"));
}

// The next due time as the engine read it, rendered in the status line: the milliseconds dropped.
TEST(SyncReportTextTest, ASuccessShowsTheNextDueTime)
{
    TSyncReport report;
    report.Cause = TSyncCause::Synchronised;
    report.NextSyncAt = MakeDateTime(2024, 3, 4, 10, 0, 0, 250);
    EXPECT_EQ(SyncStatusText(report, {}), QStringLiteral("下次同步时间为：2024-03-04 10:00:00"));
    // The separator replaces only the colons of the time; the hyphens of the date stay.
    EXPECT_EQ(SyncStatusText(report, {u'.'}), QStringLiteral("下次同步时间为：2024-03-04 10.00.00"));
}

}  // namespace

#include "Nts/NtsKeRecords.h"

#include "Nts/NtsPacket.h"
#include "Nts/NtsServerAddress.h"

#include <algorithm>

namespace {

constexpr std::size_t RecordHeaderSize = 4;

void AppendRecord(TIdBytes& bytes, std::uint16_t type, TIdByteSpan body)
{
    AppendUint16(bytes, type);
    AppendUint16(bytes, static_cast<std::uint16_t>(body.size()));
    Append(bytes, body);
}

}  // namespace

TIdBytes BuildNtsKeRequest()
{
    TIdBytes request;
    TIdBytes protocols;
    AppendUint16(protocols, NtsKe::NtpV4);
    AppendRecord(request, NtsKe::CriticalBit | NtsKe::NextProtocol, protocols);
    TIdBytes algorithms;
    AppendUint16(algorithms, NtsKe::AesSivCmac256);
    AppendRecord(request, NtsKe::CriticalBit | NtsKe::AeadAlgorithm, algorithms);
    AppendRecord(request, NtsKe::CriticalBit | NtsKe::EndOfMessage, {});
    return request;
}

TIdBytes NtsExporterContext(TNtsKeyDirection direction)
{
    TIdBytes context;
    AppendUint16(context, NtsKe::NtpV4);
    AppendUint16(context, NtsKe::AesSivCmac256);
    context.push_back(static_cast<std::uint8_t>(direction));
    return context;
}

TNtsKeOutcome TNtsKeReader::Fail(TNtsKeOutcome outcome)
{
    response_.Outcome = outcome;
    response_.Cookies.clear();
    return outcome;
}

TNtsKeOutcome TNtsKeReader::Feed(TIdByteSpan bytes)
{
    if (response_.Outcome != TNtsKeOutcome::Incomplete)
        return response_.Outcome;
    Append(pending_, bytes);
    std::size_t offset = 0;
    while (response_.Outcome == TNtsKeOutcome::Incomplete && pending_.size() - offset >= RecordHeaderSize) {
        const std::uint16_t typeWord = ReadUint16(pending_, offset);
        const std::size_t length = ReadUint16(pending_, offset + 2);
        // Only the first MaxResponseSize bytes count: a response that has not ended by then never will.
        if (consumed_ + RecordHeaderSize + length > NtsKe::MaxResponseSize)
            return Fail(TNtsKeOutcome::Malformed);
        if (pending_.size() - offset - RecordHeaderSize < length)
            break;
        const TIdByteSpan body = TIdByteSpan(pending_).subspan(offset + RecordHeaderSize, length);
        offset += RecordHeaderSize + length;
        consumed_ += RecordHeaderSize + length;
        if (const TNtsKeOutcome outcome = Read(typeWord, body); outcome != TNtsKeOutcome::Incomplete)
            response_.Outcome = outcome;
    }
    if (response_.Outcome == TNtsKeOutcome::Incomplete && consumed_ + (pending_.size() - offset) >= NtsKe::MaxResponseSize)
        return Fail(TNtsKeOutcome::Malformed);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(offset));
    return response_.Outcome;
}

TNtsKeOutcome TNtsKeReader::Read(std::uint16_t typeWord, TIdByteSpan body)
{
    switch (typeWord & ~NtsKe::CriticalBit) {
    case NtsKe::EndOfMessage:
        break;
    case NtsKe::NextProtocol:
        return Choose(protocol_, body);
    case NtsKe::Error:
        if (body.size() != 2)
            return Fail(TNtsKeOutcome::Malformed);
        response_.ErrorCode = ReadUint16(body, 0);
        return Fail(TNtsKeOutcome::ServerError);
    case NtsKe::Warning:
        // No warning is defined; whatever it warns of, the response still stands.
        return body.size() != 2 ? Fail(TNtsKeOutcome::Malformed) : TNtsKeOutcome::Incomplete;
    case NtsKe::AeadAlgorithm:
        return Choose(algorithm_, body);
    case NtsKe::NewCookie:
        if (body.empty() || body.size() > NtsKe::MaxCookieSize)
            return Fail(TNtsKeOutcome::Malformed);
        // A client keeps no more cookies than its requests could ever spend before the session
        // ends; the rest are read and dropped.
        if (response_.Cookies.size() < NtsMaxCookies)
            response_.Cookies.emplace_back(body.begin(), body.end());
        return TNtsKeOutcome::Incomplete;
    case NtsKe::Server:
        // A host name or an address: anything else is no name a resolver should be handed.
        if (serverSeen_ || !IsHostText({reinterpret_cast<const char*>(body.data()), body.size()}, true))
            return Fail(TNtsKeOutcome::Malformed);
        serverSeen_ = true;
        response_.Server.assign(body.begin(), body.end());
        return TNtsKeOutcome::Incomplete;
    case NtsKe::Port:
        // Port 0 names no port a datagram can be sent to.
        if (response_.Port || body.size() != 2 || ReadUint16(body, 0) == 0)
            return Fail(TNtsKeOutcome::Malformed);
        response_.Port = ReadUint16(body, 0);
        return TNtsKeOutcome::Incomplete;
    default:
        // An unknown record: ignored when its sender marked it safe to ignore.
        return (typeWord & NtsKe::CriticalBit) != 0 ? Fail(TNtsKeOutcome::Malformed) : TNtsKeOutcome::Incomplete;
    }

    // The End of Message.
    if (!body.empty())
        return Fail(TNtsKeOutcome::Malformed);
    // A response names the protocol it chose, and the algorithm too when it chose NTPv4.
    if (!protocol_)
        return Fail(TNtsKeOutcome::Malformed);
    if (protocol_->Value != NtsKe::NtpV4)
        return Fail(TNtsKeOutcome::NoCommonProtocol);
    if (!algorithm_)
        return Fail(TNtsKeOutcome::Malformed);
    if (algorithm_->Value != NtsKe::AesSivCmac256)
        return Fail(TNtsKeOutcome::NoCommonAlgorithm);
    if (response_.Cookies.empty())
        return Fail(TNtsKeOutcome::NoCookie);
    return TNtsKeOutcome::Agreed;
}

TNtsKeOutcome TNtsKeReader::Choose(std::optional<TNtsKeChoice>& choice, TIdByteSpan body)
{
    // Once only, and one value or none.
    if (choice || (!body.empty() && body.size() != 2))
        return Fail(TNtsKeOutcome::Malformed);
    choice = TNtsKeChoice{body.empty() ? std::nullopt : std::optional<std::uint16_t>(ReadUint16(body, 0))};
    return TNtsKeOutcome::Incomplete;
}

TNtsKeResponse TNtsKeReader::Response() const
{
    // Nothing of a response that has not ended counts yet.
    return response_.Outcome == TNtsKeOutcome::Incomplete ? TNtsKeResponse{} : response_;
}

const char* NtsKeOutcomeText(const TNtsKeResponse& response)
{
    switch (response.Outcome) {
    case TNtsKeOutcome::Incomplete:
        return "the response ended early";
    case TNtsKeOutcome::Agreed:
        return "agreed";
    case TNtsKeOutcome::ServerError:
        switch (response.ErrorCode) {
        case 0:
            return "the server reports an unrecognised critical record";
        case 1:
            return "the server reports a bad request";
        case 2:
            return "the server reports an internal error";
        default:
            return "the server reports an error";
        }
    case TNtsKeOutcome::NoCommonProtocol:
        return "the server offers no NTPv4";
    case TNtsKeOutcome::NoCommonAlgorithm:
        return "the server offers no AES-SIV-CMAC-256";
    case TNtsKeOutcome::NoCookie:
        return "the server sent no cookie";
    case TNtsKeOutcome::Malformed:
        return "the response is malformed";
    }
    return "?";
}

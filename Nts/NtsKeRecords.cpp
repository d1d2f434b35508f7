#include "Nts/NtsKeRecords.h"

#include <algorithm>

namespace {

constexpr std::size_t RecordHeaderSize = 4;
constexpr std::size_t MaxServerNameSize = 255;

void AppendRecord(TNtsBytes& bytes, std::uint16_t type, TNtsByteSpan body)
{
    AppendUint16(bytes, type);
    AppendUint16(bytes, static_cast<std::uint16_t>(body.size()));
    Append(bytes, body);
}

// A host name or an address, as the Server record carries it: letters, digits, dots, hyphens and
// the colons of an IPv6 address. Anything else is no name a resolver should be handed.
bool IsServerName(TNtsByteSpan body)
{
    return !body.empty() && body.size() <= MaxServerNameSize && std::all_of(body.begin(), body.end(), [](std::uint8_t c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == ':';
    });
}

// The single 16-bit value of a Next Protocol or AEAD Algorithm response; nullopt for the empty
// list (the server has none in common) or a list of several (malformed: a response chooses one).
struct TChoice {
    bool Wellformed;
    std::optional<std::uint16_t> Value;
};
TChoice ChoiceOf(TNtsByteSpan body)
{
    if (body.empty())
        return {true, std::nullopt};
    if (body.size() != 2)
        return {false, std::nullopt};
    return {true, ReadUint16(body, 0)};
}

}  // namespace

TNtsBytes BuildNtsKeRequest()
{
    TNtsBytes request;
    TNtsBytes protocols;
    AppendUint16(protocols, NtsKe::NtpV4);
    AppendRecord(request, NtsKe::CriticalBit | NtsKe::NextProtocol, protocols);
    TNtsBytes algorithms;
    AppendUint16(algorithms, NtsKe::AesSivCmac256);
    AppendRecord(request, NtsKe::CriticalBit | NtsKe::AeadAlgorithm, algorithms);
    AppendRecord(request, NtsKe::CriticalBit | NtsKe::EndOfMessage, {});
    return request;
}

TNtsBytes NtsExporterContext(TNtsKeyDirection direction)
{
    TNtsBytes context;
    AppendUint16(context, NtsKe::NtpV4);
    AppendUint16(context, NtsKe::AesSivCmac256);
    context.push_back(static_cast<std::uint8_t>(direction));
    return context;
}

TNtsKeResponse ParseNtsKeResponse(TNtsByteSpan bytes)
{
    TNtsKeResponse response;
    const auto fail = [&response](TNtsKeOutcome outcome) {
        response.Outcome = outcome;
        response.Cookies.clear();
        return response;
    };
    // Only the first MaxResponseSize bytes count: a response that has not ended by then never will.
    const TNtsByteSpan window = bytes.first(std::min(bytes.size(), NtsKe::MaxResponseSize));
    // Nothing of a response that has not ended counts yet.
    const auto incomplete = [&] {
        return bytes.size() >= NtsKe::MaxResponseSize ? fail(TNtsKeOutcome::Malformed) : TNtsKeResponse{};
    };

    std::optional<TChoice> protocol;
    std::optional<TChoice> algorithm;
    bool serverSeen = false;
    bool ended = false;
    std::size_t offset = 0;
    while (!ended) {
        if (window.size() - offset < RecordHeaderSize)
            return incomplete();
        const std::uint16_t typeWord = ReadUint16(window, offset);
        const std::size_t length = ReadUint16(window, offset + 2);
        if (window.size() - offset - RecordHeaderSize < length)
            return incomplete();
        const TNtsByteSpan body = window.subspan(offset + RecordHeaderSize, length);
        offset += RecordHeaderSize + length;

        switch (typeWord & ~NtsKe::CriticalBit) {
        case NtsKe::EndOfMessage:
            if (!body.empty())
                return fail(TNtsKeOutcome::Malformed);
            ended = true;
            break;
        case NtsKe::NextProtocol:
            if (protocol || !ChoiceOf(body).Wellformed)
                return fail(TNtsKeOutcome::Malformed);
            protocol = ChoiceOf(body);
            break;
        case NtsKe::Error:
            if (body.size() != 2)
                return fail(TNtsKeOutcome::Malformed);
            response.ErrorCode = ReadUint16(body, 0);
            return fail(TNtsKeOutcome::ServerError);
        case NtsKe::Warning:
            // No warning is defined; whatever it warns of, the response still stands.
            if (body.size() != 2)
                return fail(TNtsKeOutcome::Malformed);
            break;
        case NtsKe::AeadAlgorithm:
            if (algorithm || !ChoiceOf(body).Wellformed)
                return fail(TNtsKeOutcome::Malformed);
            algorithm = ChoiceOf(body);
            break;
        case NtsKe::NewCookie:
            if (body.empty())
                return fail(TNtsKeOutcome::Malformed);
            response.Cookies.emplace_back(body.begin(), body.end());
            break;
        case NtsKe::Server:
            if (serverSeen || !IsServerName(body))
                return fail(TNtsKeOutcome::Malformed);
            serverSeen = true;
            response.Server.assign(body.begin(), body.end());
            break;
        case NtsKe::Port:
            if (response.Port || body.size() != 2)
                return fail(TNtsKeOutcome::Malformed);
            response.Port = ReadUint16(body, 0);
            break;
        default:
            // An unknown record: ignored when its sender marked it safe to ignore.
            if ((typeWord & NtsKe::CriticalBit) != 0)
                return fail(TNtsKeOutcome::Malformed);
            break;
        }
    }
    // A response names the protocol it chose, and the algorithm too when it chose NTPv4.
    if (!protocol)
        return fail(TNtsKeOutcome::Malformed);
    if (protocol->Value != NtsKe::NtpV4)
        return fail(TNtsKeOutcome::NoCommonProtocol);
    if (!algorithm)
        return fail(TNtsKeOutcome::Malformed);
    if (algorithm->Value != NtsKe::AesSivCmac256)
        return fail(TNtsKeOutcome::NoCommonAlgorithm);
    if (response.Cookies.empty())
        return fail(TNtsKeOutcome::NoCookie);
    response.Outcome = TNtsKeOutcome::Agreed;
    return response;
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

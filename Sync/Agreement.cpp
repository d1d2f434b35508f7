#include "Sync/Agreement.h"

#include <algorithm>
#include <cstdint>

namespace {

using std::chrono::nanoseconds;

struct TEndpoint {
    nanoseconds At;
    bool Opens;  // the low end of an interval; a high end closes it
    std::size_t Answer;
};

}  // namespace

TAgreement SelectAgreement(std::span<const std::optional<TClockOffset>> answers)
{
    std::vector<TEndpoint> ends;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        if (!answers[i])
            continue;
        ends.push_back({answers[i]->Offset - answers[i]->Bound, true, i});
        ends.push_back({answers[i]->Offset + answers[i]->Bound, false, i});
    }
    // Along the line, a low end before a high end at the same point: closed intervals that touch
    // share that point.
    std::sort(ends.begin(), ends.end(), [](const TEndpoint& a, const TEndpoint& b) {
        return a.At != b.At ? a.At < b.At : a.Opens && !b.Opens;
    });

    TAgreement agreement;
    agreement.Answered = ends.size() / 2;
    // The open intervals as a set of answers. Each time their number reaches the largest yet, the
    // set is a candidate; two candidates of the largest size are always different sets, since
    // a set's intersection is one interval and it is met once along the line.
    std::vector<bool> open(answers.size(), false);
    std::size_t openCount = 0;
    std::vector<std::vector<bool>> largest;
    for (const TEndpoint& end : ends) {
        if (!end.Opens) {
            open[end.Answer] = false;
            --openCount;
            continue;
        }
        open[end.Answer] = true;
        ++openCount;
        if (openCount > agreement.Largest) {
            agreement.Largest = openCount;
            largest = {open};
        } else if (openCount == agreement.Largest) {
            largest.push_back(open);
        }
    }

    if (agreement.Largest < 2 || 2 * agreement.Largest <= answers.size()) {
        agreement.Refusal = TAgreementRefusal::NoMajority;
        return agreement;
    }
    if (largest.size() > 1) {
        agreement.Refusal = TAgreementRefusal::Tied;
        return agreement;
    }
    nanoseconds low = nanoseconds::min();
    nanoseconds high = nanoseconds::max();
    for (std::size_t i = 0; i < answers.size(); ++i) {
        if (!largest.front()[i])
            continue;
        agreement.Agreed.push_back(i);
        low = std::max(low, answers[i]->Offset - answers[i]->Bound);
        high = std::min(high, answers[i]->Offset + answers[i]->Bound);
    }
    agreement.Offset = low + (high - low) / 2;
    for (const std::size_t i : agreement.Agreed) {
        const nanoseconds apart = answers[i]->Offset - agreement.Offset;
        agreement.Bound = std::max(agreement.Bound, (apart < nanoseconds::zero() ? -apart : apart) + answers[i]->Bound);
    }
    agreement.Refusal = TAgreementRefusal::None;
    return agreement;
}

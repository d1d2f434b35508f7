// Selection among several servers' answers, on intervals written in milliseconds: which set
// agrees, where the clock goes and with what bound, and when nothing may be set.
#include "Sync/Agreement.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using R = TAgreementRefusal;

// θ ± λ in milliseconds; a negative λ for a server that gave no usable time.
struct Answer {
    int offset;
    int bound;
};

struct SelectionCase {
    const char* name;
    std::vector<Answer> answers;
    TAgreementRefusal refusal;
    std::vector<std::size_t> agreed;
    double offset;  // ms
    double bound;   // ms
};

std::vector<std::optional<TClockOffset>> Answers(const std::vector<Answer>& answers)
{
    std::vector<std::optional<TClockOffset>> out;
    for (const Answer& a : answers) {
        if (a.bound < 0)
            out.push_back(std::nullopt);
        else
            out.push_back(TClockOffset{.Offset = milliseconds(a.offset), .Delay = {}, .Bound = milliseconds(a.bound)});
    }
    return out;
}

double Ms(nanoseconds value)
{
    return std::chrono::duration<double, std::milli>(value).count();
}

TEST(AgreementTest, TheLargestSetThatSharesAPointAndIsAMajority)
{
    const int none = -1;
    const SelectionCase cases[] = {
        // Three overlapping: the intersection is [8, 12], its midpoint 10; the bound covers the
        // farthest answer's whole interval.
        {"three overlap", {{0, 12}, {10, 5}, {20, 12}}, R::None, {0, 1, 2}, 10, 22},
        {"one liar outvoted", {{0, 10}, {5, 10}, {3'600'000, 10}}, R::None, {0, 1}, 2.5, 12.5},
        {"nested", {{0, 100}, {10, 5}, {12, 1}}, R::None, {0, 1, 2}, 12, 100 + 12},
        // Touching ends share their point: the intersection is the point 10, its width nothing,
        // the bound still each interval's reach.
        {"touching", {{0, 10}, {20, 10}}, R::None, {0, 1}, 10, 20},
        {"two of two disjoint", {{0, 10}, {100, 10}}, R::NoMajority, {}, 0, 0},
        {"all disjoint", {{0, 1}, {100, 1}, {200, 1}}, R::NoMajority, {}, 0, 0},
        // A chain: A∩B and B∩C are not empty, A∩C is: two different 2-of-3 sets.
        {"chain tied", {{0, 10}, {15, 10}, {30, 10}}, R::Tied, {}, 0, 0},
        {"two pairs of four", {{0, 5}, {1, 5}, {100, 5}, {101, 5}}, R::NoMajority, {}, 0, 0},
        {"three of four", {{0, 5}, {1, 5}, {2, 5}, {500, 5}}, R::None, {0, 1, 2}, 1, 6},
        // Two different 3-of-4 sets: A, B, C meet at 10 and B, C, D at 30, A and D never.
        {"three of four tied", {{0, 10}, {20, 15}, {20, 15}, {40, 10}}, R::Tied, {}, 0, 0},
        {"silent server, two of three", {{0, 10}, {none, none}, {4, 10}}, R::None, {0, 2}, 2, 12},
        {"two silent of three", {{0, 10}, {none, none}, {none, none}}, R::NoMajority, {}, 0, 0},
        {"two of four is no majority", {{0, 10}, {2, 10}, {none, none}, {none, none}}, R::NoMajority, {}, 0, 0},
        {"nobody answered", {{none, none}, {none, none}}, R::NoMajority, {}, 0, 0},
        {"a point interval inside", {{0, 10}, {5, 0}, {3'000, 1}}, R::None, {0, 1}, 5, 15},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answers = Answers(c.answers);
        const TAgreement agreement = SelectAgreement(answers);
        EXPECT_EQ(agreement.Refusal, c.refusal);
        EXPECT_EQ(agreement.Agreed, c.agreed);
        if (c.refusal == R::None) {
            EXPECT_DOUBLE_EQ(Ms(agreement.Offset), c.offset);
            EXPECT_DOUBLE_EQ(Ms(agreement.Bound), c.bound);
        }
    }
}

TEST(AgreementTest, TheCountsSayHowManyAnsweredAndHowManyAgreed)
{
    const int none = -1;
    const auto refused = SelectAgreement(Answers({{0, 10}, {5, 10}, {none, none}, {none, none}}));
    EXPECT_EQ(refused.Refusal, R::NoMajority);
    EXPECT_EQ(refused.Answered, 2u);
    EXPECT_EQ(refused.Largest, 2u);
    const auto agreed = SelectAgreement(Answers({{0, 10}, {5, 10}, {500, 1}}));
    EXPECT_EQ(agreed.Answered, 3u);
    EXPECT_EQ(agreed.Largest, 2u);
}

}  // namespace

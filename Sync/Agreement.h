// Which of several servers' answers the clock may be set from: the largest set whose correctness
// intervals [θ − λ, θ + λ] share a point (Marzullo's intersection, as RFC 5905, 11.2.1 uses it),
// and only when that set is a clear majority of the servers asked. A server whose time is wrong,
// by a fault or a stolen key, lies outside the others' intervals and is outvoted.
#pragma once

#include "IdSNTP/TimeExchange.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

enum class TAgreementRefusal {
    None,
    NoMajority,  // the largest agreeing set is one server, or not more than half of those asked
    Tied,        // two different sets of the largest size: nobody can tell which one is right
};

struct TAgreement {
    TAgreementRefusal Refusal = TAgreementRefusal::NoMajority;
    std::size_t Answered = 0;          // the answers that gave an interval
    std::vector<std::size_t> Agreed;   // the agreeing answers' indices, ascending; empty when refused
    std::size_t Largest = 0;           // the size of the largest agreeing set, refused or not
    std::chrono::nanoseconds Offset{};  // the midpoint of the agreeing intervals' intersection
    // The largest |θᵢ − Offset| + λᵢ of the agreeing answers: a bound that holds for each of them,
    // where half the intersection's width is nothing when two intervals just touch.
    std::chrono::nanoseconds Bound{};
};

// One entry for each server asked; nullopt for one that gave no usable time. Intervals are closed:
// two that touch share their end. At least two agreeing servers, and more than half of those
// asked: 2 of 2, 2 of 3, 3 of 4.
TAgreement SelectAgreement(std::span<const std::optional<TClockOffset>> answers);

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "tape/ClockRate.h"

#include <algorithm>
#include <cmath>

namespace reelwise {
namespace {

struct Point {
    double board, offset;
};

struct Line {
    double slope = 0, intercept = 0, spread = 0;  // spread: sum of (board - mean)^2
    bool fitted = false;
};

Line FitLine(const std::vector<Point>& points)
{
    Line line;
    if (points.size() < 2)
        return line;
    double meanB = 0, meanO = 0;
    for (const Point& p : points) {
        meanB += p.board;
        meanO += p.offset;
    }
    const double n = static_cast<double>(points.size());
    meanB /= n;
    meanO /= n;
    double sbo = 0;
    for (const Point& p : points) {
        line.spread += (p.board - meanB) * (p.board - meanB);
        sbo += (p.board - meanB) * (p.offset - meanO);
    }
    if (!(line.spread > 0))
        return line;
    line.slope = sbo / line.spread;
    line.intercept = meanO - line.slope * meanB;
    line.fitted = true;
    return line;
}

double Residual(const Line& line, const Point& p)
{
    return p.offset - (line.intercept + line.slope * p.board);
}

}  // namespace

void ClockRateFit::Clear()
{
    bins_.clear();
    width_ = FirstBinSeconds;
    started_ = false;
}

void ClockRateFit::Widen()
{
    // Two stretches become one, its lowest offset the lower of theirs.
    std::vector<Lowest> wider((bins_.size() + 1) / 2);
    for (size_t i = 0; i < bins_.size(); ++i) {
        Lowest& into = wider[i / 2];
        const int64_t lines = into.lines + bins_[i].lines;
        if (bins_[i].any && (!into.any || bins_[i].offset < into.offset))
            into = bins_[i];
        into.lines = lines;
    }
    bins_ = std::move(wider);
    width_ *= 2;
}

void ClockRateFit::Take(double boardSeconds, double arrivalSeconds)
{
    if (!std::isfinite(boardSeconds) || !std::isfinite(arrivalSeconds))
        return;
    if (!started_) {
        started_ = true;
        first_ = boardSeconds;
    }
    if (boardSeconds < first_)
        return;
    // The stretch it falls in, the stretches widened until it is among Bins.
    double index = std::floor((boardSeconds - first_) / width_);
    while (index >= static_cast<double>(Bins)) {
        Widen();
        index = std::floor((boardSeconds - first_) / width_);
    }
    const auto i = static_cast<size_t>(index);
    if (bins_.size() <= i)
        bins_.resize(i + 1);
    const double offset = arrivalSeconds - boardSeconds;
    const int64_t lines = bins_[i].lines + 1;
    if (!bins_[i].any || offset < bins_[i].offset)
        bins_[i] = {boardSeconds, offset, true, 0};
    bins_[i].lines = lines;
}

ClockRate ClockRateFit::Rate() const
{
    const ClockRate measuring{ClockRate::Source::Measuring, 1, LargestError};
    // The newest stretch is still filling: its lowest of few lies higher.
    const size_t filled = bins_.empty() ? 0 : bins_.size() - 1;
    std::vector<int64_t> lines;
    for (size_t i = 0; i < filled; ++i) {
        if (bins_[i].any)
            lines.push_back(bins_[i].lines);
    }
    if (lines.size() < MinBins)
        return measuring;
    std::nth_element(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(lines.size() / 2), lines.end());
    const int64_t middling = lines[lines.size() / 2];
    std::vector<Point> points;
    for (size_t i = 0; i < filled; ++i) {
        if (bins_[i].any && 2 * bins_[i].lines >= middling)
            points.push_back({bins_[i].board - first_, bins_[i].offset});
    }
    if (points.size() < MinBins)
        return measuring;
    Line line = FitLine(points);
    if (!line.fitted)
        return measuring;
    // A stretch whose lowest offset lies far above the line had no line
    // through on time: left out, and the line fitted again without it.
    std::vector<double> deviations;
    for (const Point& p : points)
        deviations.push_back(std::abs(Residual(line, p)));
    std::nth_element(deviations.begin(), deviations.begin() + static_cast<std::ptrdiff_t>(deviations.size() / 2),
                     deviations.end());
    const double median = deviations[deviations.size() / 2];
    // 1.4826 median absolute deviations are a standard deviation of a
    // normal scatter; four of them, or three frames, is far off it.
    const double above = std::max(4 * 1.4826 * median, 3 * ArrivalResolution);
    std::vector<Point> kept;
    for (const Point& p : points) {
        if (Residual(line, p) <= above)
            kept.push_back(p);
    }
    if (kept.size() < MinBins)
        return measuring;
    if (kept.size() != points.size()) {
        line = FitLine(kept);
        if (!line.fitted)
            return measuring;
    }
    double squares = 0;
    for (const Point& p : kept)
        squares += Residual(line, p) * Residual(line, p);
    const double freedom = static_cast<double>(kept.size() - 2);
    const double scatter = std::max(squares / freedom, ArrivalResolution * ArrivalResolution);
    const double standardError = std::sqrt(scatter / line.spread);
    // About two standard deviations, more where few stretches tell the
    // scatter (as Student's t: 2.8 for 6 stretches, 2.1 for 64).
    const double uncertainty = (2 + 4 / freedom) * standardError;
    if (std::abs(line.slope) - uncertainty > LargestError)
        return {ClockRate::Source::Unchecked, 1, 0};
    if (uncertainty >= LargestError)
        return measuring;
    return {ClockRate::Source::Measured, 1 + line.slope, uncertainty};
}

}  // namespace reelwise

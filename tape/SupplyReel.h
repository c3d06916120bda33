// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>

namespace reelwise {

// A reel's hub as sold: the diameter the tape is wound on, in micrometres,
// and how far a reel of the kind may be off it (half the spread of the
// reels measured, or a calliper's reading for a typed one).
struct ReelHub {
    const char* name;       // "7\" plastic reel"
    uint32_t diameter;      // micrometres
    uint32_t tolerance;     // micrometres, of the diameter
};
// 5" and 7" plastic reels, 10.5" NAB and 10.5" cine (DIN) metal reels.
std::span<const ReelHub> CommonReelHubs();
// A hub typed by the user, measured across with a calliper.
constexpr uint32_t TypedHubTolerance = 200;  // micrometres
// The reel a deck has until the user says otherwise: a 7" plastic reel.
constexpr uint32_t DefaultHubDiameter = 60000;  // micrometres
// How far a hub of this diameter may be off: a common hub's tolerance, a
// typed one's otherwise.
uint32_t HubTolerance(uint32_t diameter);

// What the supply reel tells of the tape that remains.
struct ReelEstimate {
    enum class State {
        None,      // no reel sensor, or none of its turns yet
        Learning,  // too few turns for a figure: `turns` of `turnsNeeded`
        Known,
    } state = State::None;
    int turns = 0;        // the turns the fit holds
    int turnsNeeded = 0;  // before a figure is given
    double thickness = 0;             // micrometres
    double thicknessUncertainty = 0;  // micrometres, twice the standard deviation
    double radius = 0;                // the pack's radius here, micrometres
    double remaining = 0;             // micrometres of tape on the reel
    double remainingUncertainty = 0;  // micrometres, twice the standard deviation
};

// The faults that the two sensors show together, counted since the start.
struct ReelFaults {
    int64_t reelWithoutRoller = 0;  // the reel turned while the roller stood
    int64_t offTrend = 0;           // a reel turn's length off the pack's trend: the roller slipped
    int64_t reelSilent = 0;         // the roller ran on, the reel sensor said nothing
    int64_t Total() const { return reelWithoutRoller + offTrend + reelSilent; }
};

// The supply reel (the left one, which the tape leaves while it plays),
// measured by the roller. The reel's sensor gives a pulse a turn; the
// tape's position (the roller's events) at each pulse gives the tape wound
// per turn. The pack is a spiral: at turn k from a reference its tape
// position is
//     x(k) = a + b k + c k^2,   c = -pi t,   2 pi r(k) = b + 2 c k
// (t the thickness, r the pack's radius), which a least-squares fit over
// the turns gives; the tape on the reel is then
//     remaining = pi (r^2 - h^2) / t
// with h the hub's radius. Turns count up while the tape plays, down while
// it goes back onto the reel, so play and wind both measure the same pack.
//
// The positions are kept in events, the metrage of each from the counter's
// own arithmetic for the roller's diameter when the figure is asked for.
class SupplyReel {
public:
    // At most the last this many turns are fitted: enough for a thickness
    // within a tenth of a micrometre, and a bounded cost.
    static constexpr size_t MaxTurns = 400;
    static constexpr int TurnsNeeded = 10;
    // A figure once the thickness is known to this part of itself (twice
    // its standard deviation).
    static constexpr double MaxThicknessUncertainty = 0.1;

    // A count of a board with a reel sensor: its 32-bit turn register, the
    // tape's position then (events) and the line's time on the board's
    // clock (seconds; a count's is its edge's, a pulse's the pulse's), where
    // it has one. A pulse is placed within its event by the times of the
    // edges around it, so it waits for the roller's next count.
    void Take(uint32_t reelTurns, int64_t positionEvents, uint32_t diameter,
              std::optional<double> seconds = std::nullopt);
    // A new connection or a new tape: the pack is measured anew.
    void Clear();
    bool Present() const { return lastTurns_.has_value(); }

    ReelEstimate Estimate(int64_t positionEvents, uint32_t diameter, uint32_t hubDiameter,
                          uint32_t hubTolerance) const;
    const ReelFaults& Faults() const { return faults_; }

    // How evenly a roller's events lie, as a part of one: what a pulse
    // placed within its event by the edges' times is still off by.
    static constexpr double TimedScatter = 0.05;

private:
    // A place on the tape within an event: the count there, and how far
    // into its event (0 to 1); a half where the time did not tell.
    struct Place {
        explicit Place(int64_t at = 0, std::optional<double> part = std::nullopt)
            : events(at), fraction(part.value_or(0.5)), timed(part.has_value())
        {
        }
        int64_t events;
        double fraction;
        bool timed;
    };
    struct Pulse {
        int64_t turn;  // k
        Place at;      // the tape's position at it
    };
    // A pulse whose place waits for the roller's next edge.
    struct Pending {
        uint32_t pulses;
        int64_t events;
        std::optional<double> seconds, edgeSeconds;
    };
    struct Edge {
        int64_t events = 0;
        std::optional<double> seconds;
    };
    static std::optional<double> FractionAt(const Pending& pending, int64_t nextEvents,
                                            std::optional<double> nextSeconds);
    static double PlaceMetrage(Place at, uint32_t diameter);
    void TakePulse(uint32_t pulses, Place at, uint32_t diameter);
    struct FitResult {
        double a = 0, b = 0, c = 0;  // micrometres, of the turn less k0, the position less x0
        double cov[3][3] = {};       // their covariance
        double k0 = 0, x0 = 0;
        double residual = 0;  // the positions' scatter about the fit, micrometres
        bool ok = false;
    };
    // The fit for a roller's diameter, kept until a turn or the diameter
    // changes.
    const FitResult& FitPack(uint32_t diameter) const;
    // The length of one reel turn near the last pulse, micrometres: from
    // the fit, or that of the largest reel when there is none.
    double TurnLength(uint32_t diameter) const;
    void Restart(Place at);

    std::deque<Pulse> pulses_;
    std::optional<uint32_t> lastTurns_;
    std::optional<Pending> pending_;
    Edge edge_;                  // the latest count's edge
    int64_t lastLineEvents_ = 0;
    Place lastPulse_;
    int64_t lowSincePulse_ = 0, highSincePulse_ = 0;  // events, since the last pulse
    bool silent_ = false;                             // a silence counted, until the next pulse
    ReelFaults faults_;
    mutable FitResult fit_;
    mutable uint32_t fitDiameter_ = 0;  // the diameter fit_ is for; 0: none yet
};

}  // namespace reelwise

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
        // The turns grow as the tape plays: the roller counts backwards
        // against the reel (its A and B wires swapped), and no figure can
        // be given until it counts the right way.
        Backwards,
    } state = State::None;
    int turns = 0;        // the turns the fit holds
    int turnsNeeded = 0;  // before a figure is given
    // The pack's pitch: what a turn adds to its radius, the tape and the
    // air wound in with it (a pack wound fast is looser), micrometres.
    double thickness = 0;
    // Twice the standard deviation, never less than PitchFloor of it.
    double thicknessUncertainty = 0;
    double radius = 0;                // the pack's radius here, micrometres
    double remaining = 0;             // micrometres of tape on the reel
    double remainingUncertainty = 0;  // micrometres, twice the standard deviation
};

// The faults that the two sensors show together, counted since the start
// (or the faults' reset, or a new tape).
struct ReelFaults {
    int64_t reelWithoutRoller = 0;  // the reel turned while the roller stood
    int64_t offTrend = 0;           // a pulse off the pack's trend: the roller slipped, or a count was lost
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
    // A new connection: the pack is measured anew, and the sensor's turns
    // are taken up from its next line.
    void Clear();
    // A new tape on the same sensor: the pack is measured anew from the
    // next pulse, which is no slip.
    void NewPack();
    bool Present() const { return lastTurns_.has_value(); }

    ReelEstimate Estimate(int64_t positionEvents, uint32_t diameter, uint32_t hubDiameter,
                          uint32_t hubTolerance) const;
    const ReelFaults& Faults() const { return faults_; }

    // How evenly a roller's events lie, as a part of one: what a pulse
    // placed within its event by the edges' times is still off by.
    static constexpr double TimedScatter = 0.05;
    // A pulse off the fitted pack by more than four times its expected
    // scatter, and by at least this part of an event, is a slip.
    static constexpr double LeastSlip = 0.5;
    // A Hall switch turns on a little before the magnet's middle, whichever
    // way the magnet comes: the pulses moving on and moving back lie apart
    // by up to this part of a turn, which the fit learns once it has both.
    static constexpr double SwitchingSpread = 0.04;
    // What the fit cannot see, each as a bound (twice a standard
    // deviation) added in quadrature to the fit's own uncertainty:
    // - the pitch of the pack not yet measured (from the fitted turns to
    //   the hub) may differ from the fitted one by this part: a pack is
    //   wound looser where it was wound fast, and tension changes along it;
    static constexpr double UnmeasuredPitchDrift = 0.03;
    // - the pitch fitted over a few hundred turns is never known better
    //   than this part of itself (the tape's thickness varies along it);
    static constexpr double PitchFloor = 0.01;
    // - the roller's length scale (its diameter, calibrated from a run) is
    //   off by up to this part: it scales the turns and the pitch alike, and
    //   the tape that remains by pi e (r^2 + h^2) / t, more than its part
    //   near the hub.
    static constexpr double RollerScaleError = 0.001;

    // The fault counts back to none (a new tape, or the user's reset).
    void ResetFaults() { faults_ = {}; }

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
        int64_t turn;      // k
        Place at;          // the tape's position at it
        int way = 1;       // +1 the roller counting up at it, -1 down
        double shift = 0;  // events: the slips since, that re-anchored it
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
    static double PulseMetrage(const Pulse& pulse, uint32_t diameter);
    void TakePulse(uint32_t pulses, Place at, uint32_t diameter);
    struct FitResult {
        double a = 0, b = 0, c = 0;  // micrometres, of the turn less k0, the position less x0
        double d = 0;                // micrometres: + for a pulse moving on, - moving back
        double cov[4][4] = {};       // the covariance of a, b, c and d
        int ways = 0;                // the pulses fitted all moved on (1), all back (-1), or both (0)
        double k0 = 0, x0 = 0;
        double residual = 0;  // the positions' scatter about the fit, micrometres
        double farthest = 0;  // the farthest fitted pulse on, less x0: the pack measured to there
        bool ok = false;
    };
    // The fit for a roller's diameter, kept until a turn or the diameter
    // changes.
    const FitResult& FitPack(uint32_t diameter) const;
    // The length of one reel turn near the last pulse, micrometres: from
    // the fit, or that of the largest reel when there is none.
    double TurnLength(uint32_t diameter) const;
    void Restart(Place at);
    // The fit's position of turn k's pulse, the tape moving `way`,
    // micrometres.
    static double Predicted(const FitResult& fit, double k, int way);
    // Where turn k's pulse is expected, micrometres, and what a pulse
    // (timed or not) may be off by there (one standard deviation); none
    // before a pack is fitted.
    struct Expected {
        double position, spread;
        double switching;  // micrometres more, where the sensor's switching that way is not yet fitted
    };
    std::optional<Expected> Expect(int64_t k, int way, bool timed, uint32_t diameter) const;
    // The turns that place the next pulse.
    static constexpr size_t LocalTurns = 20;
    // A pulse labelled k fitted, or seen as a slip and the fit re-anchored.
    void Fit(int64_t k, int way, Place at, uint32_t diameter, bool stood);

    std::deque<Pulse> pulses_;
    std::optional<uint32_t> lastTurns_;
    std::optional<Pending> pending_;
    Edge edge_;                  // the latest count's edge
    int64_t lastLineEvents_ = 0;
    Place lastPulse_;
    int64_t lowSincePulse_ = 0, highSincePulse_ = 0;  // events, since the last pulse
    // The way the tape last moved (+1 the roller counts up, -1 down, 0
    // not yet), the way it moved at the last pulse, that pulse's turn, and
    // whether that turn is known (a line of several pulses, or a pulse of
    // unknown place, leaves it to the fit to find).
    int direction_ = 0, pulseDirection_ = 0;
    int64_t lastTurn_ = 0;
    bool labelled_ = false;
    bool takeUp_ = false;    // a new pack: the next line is where its silence is timed from
    bool slipping_ = false;  // the last pulse was off: a slip over several turns counts once
    bool silent_ = false;                             // a silence counted, until the next pulse
    ReelFaults faults_;
    mutable FitResult fit_;
    mutable uint32_t fitDiameter_ = 0;  // the diameter fit_ is for; 0: none yet
};

}  // namespace reelwise

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

namespace reelwise::sim {

// What the user asks of the deck: its keys.
enum class TransportCommand { Stop, Play, Pause, WindForward, WindBack };

// The tape transport: the tape's speed (micrometres a second, positive
// forward: off the supply reel onto the take-up) under the key pressed,
// ramped as a real deck's motors and brakes ramp it.
//
// Play: the capstan and pinch roller pull the tape at the nominal speed off
// by the deck's drift, reached at a constant acceleration over
// PlayRiseSeconds; pause lifts the pinch roller and the tape stops over
// PauseFallSeconds; stop from play stops it as fast.
//
// Winds: the motor of the reel that takes up turns near its no-load
// angular speed, slowed by the other reel's back tension, which pulls
// harder as the taking reel's lever grows against the giving reel's:
//     v = Omega R_take (1 - BackTension R_take / R_give)
// (R the packs' radii, metres against metres), capped at WindCap. With a
// 7" reel (hub 30 mm, full pack 83 mm) this gives 2.9 m/s as a forward wind
// starts and reaches the cap of 5 m/s once the take-up's pack passes
// some 55 mm: the speed grows as the giving reel empties, as a real wind's
// does. The speed follows that target at no more than WindAcceleration,
// and a stop or a reversal from a wind brakes at WindBraking (5 m/s stands
// in 2 s, 2 m/s in 0.8 s). A reversal brakes to a stand first, then winds
// the other way.
//
// A deck whose brakes act on its reels (brakingRadius above 0) brakes a
// wind by the reels' own weight: the fuller reel holds the tape's speed
// longest, so the tape's deceleration is WindBraking times brakingRadius
// over the larger pack's radius, and a band brake that grips harder one
// way than the other brakes a wind back by backBrakingPercent of that:
//     a = windBraking (brakingRadius / max(R_supply, R_takeup)) (back% / 100)
// A locator that predicts where a wind stops must learn both.
class Transport {
public:
    struct Settings {
        double nominalSpeed = 190500;       // um/s: 19.05 cm/s
        double driftPercent = 0;            // the deck's play speed off the nominal, + faster
        double playRiseSeconds = 0.3;       // play reaches its speed
        double pauseFallSeconds = 0.1;      // pause (or stop from play) stands the tape
        double windOmega = 100;             // rad/s: the taking motor's no-load speed (955 rpm)
        double backTension = 0.1;           // the giving reel's torque against the taking one's
        double windCap = 5e6;               // um/s: the fastest wind (5 m/s)
        double windAcceleration = 2.5e6;    // um/s^2
        double windBraking = 2.5e6;         // um/s^2
        double brakingRadius = 0;           // um: 0 brakes at windBraking whatever the packs
        double backBrakingPercent = 100;    // a wind back's braking against a forward one's
    };

    explicit Transport(const Settings& settings);

    void Command(TransportCommand command) { command_ = command; }
    TransportCommand Commanded() const { return command_; }
    const Settings& Parameters() const { return settings_; }

    // The play speed, drift included (um/s).
    double PlaySpeed() const;
    // The speed the key asks for now, for the supply's and the take-up's
    // radii (micrometres).
    double TargetSpeed(double supplyRadius, double takeupRadius) const;

    // A wind's braking (um/s^2) from `speed`, for the packs' radii (um).
    double WindBraking(double speed, double supplyRadius, double takeupRadius) const;

    // The speed after `seconds` more, from `speed` now (um/s).
    double Next(double speed, double seconds, double supplyRadius, double takeupRadius) const;

private:
    Settings settings_;
    TransportCommand command_ = TransportCommand::Stop;
};

}  // namespace reelwise::sim

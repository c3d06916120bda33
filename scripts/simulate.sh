#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Reelwise developers
# Installs what is missing, builds reelwise-cli and plays a running tape as
# a roller sensor's board sends it: reelwise-cli simulate with these
# arguments, e.g. for the window started by
# `scripts/run.sh --sensor /tmp/reelwise-sensor`:
#
#   scripts/simulate.sh --speed 19.05 --seconds 600 --pty /tmp/reelwise-sensor
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build-release.sh reelwise-cli
exec build/release/cli/reelwise-cli simulate "$@"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Reelwise developers
# Installs what is missing, builds Reelwise and starts it, with these
# arguments (scripts/run.sh --sensor /dev/ttyACM0).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build-release.sh reelwise
exec build/release/app/reelwise "$@"

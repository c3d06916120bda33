// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// Nothing of its own: the Qt-free tests' precompiled headers are made with
// this file's flags, which are theirs (tests/CMakeLists.txt).

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "controls/VirtualKeys.h"

#include <array>
#include <utility>

namespace reelwise {

// Translates Qt key numbers and modifier flags into the codes and bits that key handlers see.
// Contiguous ranges are mapped by arithmetic, the remaining keys by a small table, and a key found
// in neither gives VK_NONE.
uint16_t VirtualKeyOf(int qtKey)
{
    // Qt numbers these keys by their ASCII capitals, so Key_A passes through as 65.
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return static_cast<uint16_t>(qtKey);
    // Both numberings run consecutively: F5 gives 112 + 4 = 116, while F13 falls through to
    // VK_NONE.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return static_cast<uint16_t>(VK_F1 + (qtKey - Qt::Key_F1));

    // Shift+Tab arrives from Qt as Key_Backtab; it becomes VK_TAB, so only the shift state tells
    // the two apart.
    static constexpr std::array<std::pair<int, VirtualKey>, 21> Table{{
        {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},          {Qt::Key_Backtab, VK_TAB},
        {Qt::Key_Return, VK_RETURN},  {Qt::Key_Enter, VK_RETURN},     {Qt::Key_Escape, VK_ESCAPE},
        {Qt::Key_Space, VK_SPACE},    {Qt::Key_PageUp, VK_PRIOR},     {Qt::Key_PageDown, VK_NEXT},
        {Qt::Key_End, VK_END},        {Qt::Key_Home, VK_HOME},        {Qt::Key_Left, VK_LEFT},
        {Qt::Key_Up, VK_UP},          {Qt::Key_Right, VK_RIGHT},      {Qt::Key_Down, VK_DOWN},
        {Qt::Key_Insert, VK_INSERT},  {Qt::Key_Delete, VK_DELETE},    {Qt::Key_Plus, VK_OEM_PLUS},
        {Qt::Key_Comma, VK_OEM_COMMA}, {Qt::Key_Minus, VK_OEM_MINUS}, {Qt::Key_Period, VK_OEM_PERIOD},
    }};
    for (const auto& [key, code] : Table) {
        if (key == qtKey)
            return code;
    }
    return VK_NONE;
}

// Flags combine, so Ctrl+Shift gives 4 | 1 = 5; other modifiers, such as Meta, are dropped.
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers)
{
    TShiftState state = 0;
    if (modifiers.testFlag(Qt::ShiftModifier))
        state |= ssShift;
    if (modifiers.testFlag(Qt::AltModifier))
        state |= ssAlt;
    if (modifiers.testFlag(Qt::ControlModifier))
        state |= ssCtrl;
    return state;
}

}  // namespace reelwise

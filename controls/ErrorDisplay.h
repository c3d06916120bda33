// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <functional>
#include <string>
#include <utility>

namespace reelwise {

// One error box: a caption, a text, the error icon and a single OK button.
struct ErrorBox {
    std::string caption;
    std::string text;  // UTF-8

    bool operator==(const ErrorBox&) const = default;
};

// The application's one display of errors. Every entry from Qt into the
// program's code (a key press, a focus change, a window's handler) runs
// inside Guard, so that no error crosses Qt's event dispatch: an error ends
// the handler where it arose, is shown, and the program goes on with the
// state the handler left.
class ErrorDisplay {
public:
    using Presenter = std::function<void(const ErrorBox& box)>;

    // Puts a presenter in place of the modal message box (tests record the
    // boxes with it); an empty one restores the message box. Returns the
    // presenter it replaces.
    static Presenter Install(Presenter presenter);

    // Shows a box and returns when the user has dismissed it.
    static void Show(const ErrorBox& box);

    // Shows the error being handled, as the application shows every error
    // that no handler caught: its message with ErrorBoxText's full stop,
    // captioned with the application's title. EAbort is dropped without a
    // box; an error of no known kind shows an empty box. Call in a catch block.
    static void ShowCurrentException() noexcept;

    // Runs one of the program's handlers for Qt.
    template <class Action>
    static void Guard(Action&& action) noexcept
    {
        try {
            std::forward<Action>(action)();
        } catch (...) {
            ShowCurrentException();
        }
    }
};

}  // namespace reelwise

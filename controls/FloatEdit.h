// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <QLineEdit>

#include <cstdint>
#include <functional>
#include <string>

#include "controls/Events.h"
#include "numbers/NumberText.h"
#include "controls/VirtualKeys.h"

class QFocusEvent;
class QKeyEvent;

namespace reelwise {

// The events of a number field besides TNotifyEvent. Each is empty or bound
// to the owner's handler, and is raised only when bound, with the field as
// Sender.
// Valid is true on entry; the handler sets it false to reject Value.
using TValidateValueEvent = std::function<void(QObject* Sender, double Value, bool& Valid)>;
// Msg is the conversion error's message; Handled is false on entry.
using TErrorEvent = std::function<void(QObject* Sender, const std::string& Msg, bool& Handled)>;
// Key is the key's code (VirtualKey); setting it to 0 swallows the key.
using TKeyEvent = std::function<void(QObject* Sender, uint16_t& Key, TShiftState Shift)>;

// A single-line field that holds one number, Value, and nothing else.
//
// It shows Value as NumberToText writes it under Format, Precision and
// Digits, with the locale's decimal separator. It takes a typed number when
// the user presses Enter or leaves the field for another control of its
// window, keeps the number within MinValue..MaxValue (or lets OnValidateValue
// judge it while MinMaxCheck is off), and raises OnChanged for every number
// it applies, also when the number did not change. Typing alone changes
// nothing; a text that is not a number gives way to the held number's text.
//
// Errors from the owner's handlers pass through to whoever triggered the
// operation; where that is Qt (a key, a focus change) they reach the
// application's error display.
class TFloatEdit : public QLineEdit {
    Q_OBJECT

public:
    // Holds 0 in the range 0..10, ffFixed with 5 significant digits and
    // 5 decimals: shows 0.00000.
    explicit TFloatEdit(QWidget* parent = nullptr);
    ~TFloatEdit() override;
    Q_DISABLE_COPY_MOVE(TFloatEdit)

    TFloatFormat Format() const { return FFormat; }
    void SetFormat(TFloatFormat format);
    uint8_t Digits() const { return FDigits; }
    void SetDigits(uint8_t digits);
    uint8_t Precision() const { return FPrecision; }
    void SetPrec(uint8_t precision);
    // Stored only: the number is judged again at the next check.
    bool MinMaxCheck() const { return FMinMaxCheck; }
    void SetMinMaxCheck(bool check) { FMinMaxCheck = check; }
    double MinValue() const { return FMinValue; }
    void SetMinValue(double bound);
    double MaxValue() const { return FMaxValue; }
    void SetMaxValue(double bound);
    double Value() const { return FValue; }
    // Applies x unless it equals the held number (a NaN on either side
    // counts as equal): then nothing at all happens.
    void SetValue(double x);
    bool ValueVisible() const { return FValueVisible; }
    void SetValueVisible(bool visible);
    // The base edit control's own property, true as it comes: the selected
    // text shows its selection only while the field has the keyboard focus,
    // so that a field whose number was just written (and selected) looks
    // plain until the user enters it.
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool hide);

    const TNotifyEvent& OnChanged() const { return FOnChanged; }
    void SetOnChanged(TNotifyEvent handler) { FOnChanged = std::move(handler); }
    const TValidateValueEvent& OnValidateValue() const { return FOnValidateValue; }
    void SetOnValidateValue(TValidateValueEvent handler) { FOnValidateValue = std::move(handler); }
    const TNotifyEvent& OnOutOfBounds() const { return FOnOutOfBounds; }
    void SetOnOutOfBounds(TNotifyEvent handler) { FOnOutOfBounds = std::move(handler); }
    const TErrorEvent& OnError() const { return FOnError; }
    void SetOnError(TErrorEvent handler) { FOnError = std::move(handler); }
    const TNotifyEvent& OnEnterPress() const { return FOnEnterPress; }
    void SetOnEnterPress(TNotifyEvent handler) { FOnEnterPress = std::move(handler); }
    const TNotifyEvent& OnExit() const { return FOnExit; }
    void SetOnExit(TNotifyEvent handler) { FOnExit = std::move(handler); }
    const TNotifyEvent& OnEnter() const { return FOnEnter; }
    void SetOnEnter(TNotifyEvent handler) { FOnEnter = std::move(handler); }
    // Raised for every key before the field handles it.
    const TKeyEvent& OnKeyDown() const { return FOnKeyDown; }
    void SetOnKeyDown(TKeyEvent handler) { FOnKeyDown = std::move(handler); }

    // Whether the user is typing a number not taken yet: the field has the
    // focus and its text is not the text of its number.
    bool Edited() const;

    // True when x is within the bounds (MinMaxCheck on) or OnValidateValue
    // accepts it (MinMaxCheck off).
    bool IsValidValue(double x);
    // Deals with an invalid Value: OnOutOfBounds when bound; otherwise, with
    // MinMaxCheck on, clamps it (above MaxValue -> MaxValue, anything else ->
    // MinValue) and raises OnChanged. Leaves the text alone.
    void CheckValue();
    // Applies x whatever it is: stores, checks, raises OnChanged, rewrites
    // the text, repaints and selects all of it.
    void SetValueAnyway(double x);
    // Rewrites the text from Value (empty while ValueVisible is off).
    void UpdateText();
    // Takes a number from a text and applies it. A text equal to the held
    // number's text keeps the number exactly; a text that is not a number
    // raises OnError and keeps it; a number beyond the double range throws
    // EOverflow and applies nothing.
    void SetValueStr(const QString& S);

protected:
    // The field's own key handling: OnKeyDown, then Enter (whatever the
    // modifiers) takes the text and raises OnEnterPress.
    virtual void KeyDown(uint16_t& Key, TShiftState Shift);

    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Stores a property that decides the text, and rewrites the text.
    template <class T>
    void StoreShown(T& field, T value);
    // Stores a bound, checks the number against it, rewrites the text.
    void StoreBound(double& bound, double value);
    void MyOnExit(QObject* Sender);
    void MyOnEnter(QObject* Sender);
    std::string ValueText(char separator) const;
    bool LeavesForAnotherControl(const QFocusEvent& event) const;
    // Leaving for another control: the typed text is taken, then OnExit.
    void Leave();
    void WindowActivationChanged(bool active);
    // Draws the selection in the selection's colours, or in the text's own.
    void ShowSelection(bool shown);

    bool FMinMaxCheck = true;
    uint8_t FPrecision = 5;
    uint8_t FDigits = 5;
    TNotifyEvent FOnChanged;
    TErrorEvent FOnError;
    double FMinValue = 0;
    double FValue = 0;
    double FMaxValue = 10;
    TFloatFormat FFormat = ffFixed;
    bool FValueVisible = true;
    bool FHideSelection = true;
    bool FSelectionShown = true;
    TValidateValueEvent FOnValidateValue;
    TNotifyEvent FOnOutOfBounds;
    TNotifyEvent FOnExit;
    TNotifyEvent FOnEnter;
    TNotifyEvent FOnEnterPress;
    TKeyEvent FOnKeyDown;
    // The keyboard focus is in the field as far as its window goes: it
    // entered from another control and has not left for one. Focus that
    // goes to another window, a popup or an error box and comes back is no
    // leaving and no entering. While the window is inactive, Qt moves the
    // focus to a clicked control without telling the field, so the field
    // watches for that itself (WindowActivationChanged, eventFilter).
    bool FFocusInside = false;
};

}  // namespace reelwise

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "controls/FloatEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

#include <algorithm>
#include <cmath>
#include <utility>

#include "controls/DecimalSeparator.h"
#include "controls/Events.h"
#include "controls/ErrorDisplay.h"
#include "runtime/Exception.h"

namespace reelwise {
namespace {

// The field's text as the 8-bit text that the number conversions read.
// Characters beyond 8 bits can be no part of a number; such a text is kept
// in UTF-8 so that an error message quotes it as typed.
std::string EightBitText(const QString& text)
{
    const bool fits = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
    return fits ? text.toLatin1().toStdString() : text.toUtf8().toStdString();
}

}  // namespace

TFloatEdit::TFloatEdit(QWidget* parent) : QLineEdit(parent)
{
    UpdateText();
    ShowSelection(!FHideSelection);
}

void TFloatEdit::SetHideSelection(bool hide)
{
    FHideSelection = hide;
    ShowSelection(!hide || hasFocus());
}

void TFloatEdit::ShowSelection(bool shown)
{
    // The edit control draws a selection in the palette's highlight
    // colours, with the focus or without: hidden, they are the text's own.
    FSelectionShown = shown;
    const QPalette standard = QApplication::palette(this);
    QPalette colours = palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setBrush(group, QPalette::Highlight,
                         shown ? standard.brush(group, QPalette::Highlight) : colours.brush(group, QPalette::Base));
        colours.setBrush(group, QPalette::HighlightedText,
                         shown ? standard.brush(group, QPalette::HighlightedText) : colours.brush(group, QPalette::Text));
    }
    setPalette(colours);
}

void TFloatEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    // A new palette from the owner or the system: the hidden selection
    // takes its colours.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) &&
        !FSelectionShown && palette().brush(QPalette::Highlight) != palette().brush(QPalette::Base))
        ShowSelection(false);
}

TFloatEdit::~TFloatEdit() = default;

template <class T>
void TFloatEdit::StoreShown(T& field, T value)
{
    field = value;
    UpdateText();
}

void TFloatEdit::StoreBound(double& bound, double value)
{
    bound = value;
    CheckValue();
    UpdateText();
}

void TFloatEdit::SetFormat(TFloatFormat format)
{
    StoreShown(FFormat, format);
}

void TFloatEdit::SetDigits(uint8_t digits)
{
    StoreShown(FDigits, digits);
}

void TFloatEdit::SetPrec(uint8_t precision)
{
    StoreShown(FPrecision, precision);
}

void TFloatEdit::SetValueVisible(bool visible)
{
    StoreShown(FValueVisible, visible);
}

void TFloatEdit::SetMinValue(double bound)
{
    StoreBound(FMinValue, bound);
}

void TFloatEdit::SetMaxValue(double bound)
{
    StoreBound(FMaxValue, bound);
}

void TFloatEdit::SetValue(double x)
{
    if (x == FValue || std::isnan(x) || std::isnan(FValue))
        return;
    SetValueAnyway(x);
}

bool TFloatEdit::IsValidValue(double x)
{
    if (FMinMaxCheck)
        return x >= FMinValue && x <= FMaxValue;  // false for a NaN
    bool Valid = true;
    Raise(FOnValidateValue, this, x, Valid);
    return Valid;
}

void TFloatEdit::CheckValue()
{
    if (IsValidValue(FValue))
        return;
    if (FOnOutOfBounds) {
        // The owner decides; it may assign Value itself.
        Raise(FOnOutOfBounds, this);
        return;
    }
    if (!FMinMaxCheck)
        return;
    // Crossed bounds included: whatever is not above the maximum goes to
    // the minimum.
    FValue = FValue > FMaxValue ? FMaxValue : FMinValue;
    Raise(FOnChanged, this);
}

void TFloatEdit::SetValueAnyway(double x)
{
    FValue = x;
    CheckValue();
    Raise(FOnChanged, this);
    UpdateText();
    repaint();
    selectAll();
}

std::string TFloatEdit::ValueText(char separator) const
{
    return NumberToText(FValue, FFormat, FPrecision, FDigits, separator);
}

bool TFloatEdit::Edited() const
{
    return hasFocus() && text() != (FValueVisible ? QString::fromLatin1(ValueText(DecimalSeparator())) : QString());
}

void TFloatEdit::UpdateText()
{
    setText(FValueVisible ? QString::fromLatin1(ValueText(DecimalSeparator())) : QString());
    update();
}

void TFloatEdit::SetValueStr(const QString& S)
{
    const double held = FValue;
    double N = FValue;
    const std::string text = EightBitText(S);
    const char separator = DecimalSeparator();
    // A text the user left alone keeps the number with all its digits,
    // also those the text does not show.
    if (text != ValueText(separator)) {
        try {
            N = TextToNumber(text, separator);
        } catch (const EConvertError& error) {
            bool Handled = false;
            Raise(FOnError, this, error.Message(), Handled);
            // Handled: back to the number held before, undoing any Value
            // the handler assigned; otherwise the number the handler left.
            N = Handled ? held : FValue;
        }
    }
    SetValueAnyway(N);
}

void TFloatEdit::KeyDown(uint16_t& Key, TShiftState Shift)
{
    Raise(FOnKeyDown, this, Key, Shift);
    if (Key == VK_RETURN) {
        SetValueStr(text());
        Raise(FOnEnterPress, this);
    }
}

void TFloatEdit::keyPressEvent(QKeyEvent* event)
{
    ErrorDisplay::Guard([&] {
        const uint16_t code = VirtualKeyOf(event->key());
        uint16_t Key = code;
        KeyDown(Key, ShiftStateOf(event->modifiers()));
        // A handler can swallow a key it can name; keys without a code go
        // on as they came.
        if (Key != VK_NONE || code == VK_NONE)
            QLineEdit::keyPressEvent(event);
    });
}

bool TFloatEdit::LeavesForAnotherControl(const QFocusEvent& event) const
{
    if (event.reason() == Qt::ActiveWindowFocusReason || event.reason() == Qt::PopupFocusReason)
        return false;
    // Qt names the control that takes the focus before this one loses it.
    const QWidget* next = QApplication::focusWidget();
    return next != nullptr && next != this && next->window() == window();
}

void TFloatEdit::focusInEvent(QFocusEvent* event)
{
    ShowSelection(true);
    QLineEdit::focusInEvent(event);
    if (FFocusInside)
        return;
    FFocusInside = true;
    ErrorDisplay::Guard([this] { MyOnEnter(this); });
}

void TFloatEdit::focusOutEvent(QFocusEvent* event)
{
    if (FFocusInside && LeavesForAnotherControl(*event))
        Leave();
    QLineEdit::focusOutEvent(event);
    ShowSelection(!FHideSelection);
}

void TFloatEdit::Leave()
{
    FFocusInside = false;
    qApp->removeEventFilter(this);
    ErrorDisplay::Guard([this] { MyOnExit(this); });
}

namespace {

// The control that a mouse press on `target` gives the focus to, as Qt
// chooses it: the first one up from it that takes focus by a click, within
// its window; nullptr when none does.
QWidget* ClickFocusTarget(QWidget* target)
{
    for (QWidget* w = target; w != nullptr; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus)
            return w;
    }
    return nullptr;
}

}  // namespace

bool TFloatEdit::event(QEvent* event)
{
    const bool handled = QLineEdit::event(event);
    // Qt passes its window's activation on to every control in it.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        WindowActivationChanged(event->type() == QEvent::WindowActivate);
    return handled;
}

void TFloatEdit::WindowActivationChanged(bool active)
{
    if (!FFocusInside)
        return;
    if (!active) {
        // A click may reach another control of this window before the
        // window is active again: watch for it until then.
        qApp->installEventFilter(this);
        return;
    }
    qApp->removeEventFilter(this);
    // Active again: where the focus moved to another control meanwhile
    // (a click, however it arrived), that was leaving the field.
    const QWidget* focus = window()->focusWidget();
    if (focus != nullptr && focus != this)
        Leave();
}

bool TFloatEdit::eventFilter(QObject* watched, QEvent* event)
{
    // A press on another control of the inactive window moves the focus
    // there, before the control handles the press, as in an active window.
    if (event->type() == QEvent::MouseButtonPress && FFocusInside && watched->isWidgetType()) {
        auto* target = static_cast<QWidget*>(watched);
        const QWidget* next = target->window() == window() ? ClickFocusTarget(target) : nullptr;
        if (next != nullptr && next != this)
            Leave();
    }
    return QLineEdit::eventFilter(watched, event);
}

void TFloatEdit::MyOnExit(QObject* Sender)
{
    SetValueStr(text());
    UpdateText();
    Raise(FOnExit, Sender);
}

void TFloatEdit::MyOnEnter(QObject* Sender)
{
    selectAll();
    Raise(FOnEnter, Sender);
}

}  // namespace reelwise

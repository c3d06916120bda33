// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "controls/RadioGroup.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QRadioButton>
#include <QStringList>

#include <algorithm>

#include "controls/ErrorDisplay.h"

namespace reelwise {
namespace {

// The items' margin at the left and right of the group, in pixels at 96 DPI.
constexpr int SideMargin = 8;

}  // namespace

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent) : QGroupBox(caption, parent)
{
    // The group decides which item is checked: Qt's own exclusivity could
    // not show "none selected". A button group that is not exclusive takes
    // the checking from Qt while the buttons stay auto-exclusive, which is
    // what makes Qt present them to a screen reader as radio buttons (a
    // checkable button that is not auto-exclusive is a check box to it).
    auto* checking = new QButtonGroup(this);
    checking->setExclusive(false);
    for (const QString& item : items) {
        auto* button = new QRadioButton(item, this);
        checking->addButton(button);
        button->installEventFilter(this);
        const int index = Count();
        connect(button, &QAbstractButton::clicked, this,
                [this, index] { ErrorDisplay::Guard([this, index] { SetItemIndex(index); }); });
        FButtons.push_back(button);
    }
    ShowSelection();
    ArrangeButtons();
}

TRadioGroup::~TRadioGroup() = default;

void TRadioGroup::SetItemIndex(int index)
{
    const int held = std::clamp(index, -1, Count() - 1);
    const bool moved = held != FItemIndex;
    FItemIndex = held;
    // Also when nothing moved: a click may have unchecked the selected button.
    ShowSelection();
    if (moved && held >= 0)
        Raise(FOnClick, this);
}

void TRadioGroup::ShowSelection()
{
    const int tabStop = std::max(FItemIndex, 0);
    for (int i = 0; i < Count(); ++i) {
        QRadioButton* button = FButtons[static_cast<size_t>(i)];
        button->setChecked(i == FItemIndex);
        button->setFocusPolicy(i == tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

void TRadioGroup::resizeEvent(QResizeEvent* event)
{
    QGroupBox::resizeEvent(event);
    ArrangeButtons();
}

void TRadioGroup::ArrangeButtons()
{
    if (FButtons.empty())
        return;
    // The style's frame decides where the caption ends and the border lies.
    const QRect inside = contentsRect();
    const int top = inside.top();
    const int rowHeight = std::max(inside.height(), 0) / Count();
    const int width = std::max(this->width() - 2 * SideMargin, 0);
    for (int i = 0; i < Count(); ++i) {
        QRadioButton* button = FButtons[static_cast<size_t>(i)];
        const int buttonHeight = std::min(button->sizeHint().height(), rowHeight);
        button->setGeometry(SideMargin, top + i * rowHeight + (rowHeight - buttonHeight) / 2, width, buttonHeight);
    }
}

int TRadioGroup::IndexOf(const QObject* button) const
{
    const auto found = std::find(FButtons.begin(), FButtons.end(), button);
    return found == FButtons.end() ? -1 : static_cast<int>(found - FButtons.begin());
}

// The arrow keys move the selection to the next or the previous item, round
// the end of the list, and the focus with it.
bool TRadioGroup::eventFilter(QObject* watched, QEvent* event)
{
    const int from = IndexOf(watched);
    if (from < 0 || event->type() != QEvent::KeyPress)
        return QGroupBox::eventFilter(watched, event);
    int step = 0;
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Down:
    case Qt::Key_Right:
        step = 1;
        break;
    case Qt::Key_Up:
    case Qt::Key_Left:
        step = -1;
        break;
    default:
        return QGroupBox::eventFilter(watched, event);
    }
    const int to = (from + step + Count()) % Count();
    FButtons[static_cast<size_t>(to)]->setFocus(Qt::OtherFocusReason);
    ErrorDisplay::Guard([this, to] { SetItemIndex(to); });
    return true;
}

}  // namespace reelwise

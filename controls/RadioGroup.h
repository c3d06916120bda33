// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <QGroupBox>
#include <QStringList>

#include <vector>

#include "controls/Events.h"

class QRadioButton;
class QResizeEvent;

namespace reelwise {

// A captioned group of radio buttons that holds one selection, ItemIndex:
// 0 to the last item, or -1 when none is selected.
//
// OnClick is raised whenever the selection moves to another item, by the
// user (a click, Space, an arrow key) or by a write of ItemIndex from code,
// and never otherwise: a click on the selected item, a write of the index
// already selected and a write that leaves no item selected raise nothing.
// The items fill the group's height below its caption in equal rows of one
// column. The group is one stop of the tab order: Tab lands on the selected
// item (the first when none is), the arrow keys move the selection.
//
// Errors from the OnClick handler pass to whoever moved the selection; when
// that is the user, they reach the application's error display.
class TRadioGroup : public QGroupBox {
    Q_OBJECT

public:
    explicit TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);
    ~TRadioGroup() override;
    Q_DISABLE_COPY_MOVE(TRadioGroup)

    int Count() const { return static_cast<int>(FButtons.size()); }
    int ItemIndex() const { return FItemIndex; }
    // Held to -1..Count()-1: above selects the last item, below selects none.
    void SetItemIndex(int index);
    QRadioButton* Button(int index) const { return FButtons.at(static_cast<size_t>(index)); }

    const TNotifyEvent& OnClick() const { return FOnClick; }
    void SetOnClick(TNotifyEvent handler) { FOnClick = std::move(handler); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Checks the selected button alone and makes it the group's tab stop.
    void ShowSelection();
    void ArrangeButtons();
    int IndexOf(const QObject* button) const;

    std::vector<QRadioButton*> FButtons;
    int FItemIndex = -1;
    TNotifyEvent FOnClick;
};

}  // namespace reelwise

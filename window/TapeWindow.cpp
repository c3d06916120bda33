// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "window/TapeWindow.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <string>
#include <vector>

#include "counter/CounterFigures.h"
#include "counter/CounterText.h"
#include "deck/TapeDeck.h"
#include "files/WholeFile.h"
#include "runtime/Exception.h"
#include "numbers/DecimalText.h"
#include "page/PageState.h"
#include "tape/MarksExport.h"
#include "tape/PlanValues.h"
#include "tape/TapeTexts.h"
#include "window/DeckDialog.h"
#include "window/DeckDriving.h"
#include "window/MarksExportDialog.h"
#include "window/SpeedGraph.h"
#include "window/WindowPlacement.h"

namespace reelwise {
namespace {

constexpr int FrameMilliseconds = 16;   // at most one refresh a frame
constexpr int TickMilliseconds = 500;   // the meter's standing, and its window's end
// The meter's windows to choose from, seconds: short for a wind, long for
// a drift check.
constexpr int Windows[] = {2, 10, 60, 300};
constexpr int DefaultWindowItem = 1;
// The default size: the marks' rows shown, the lines a figure may take, and
// the width in pixels of the window's design font's line (13 px), scaled
// with the font.
constexpr int MarkRowsShown = 5;
constexpr int FigureLines = 2;
constexpr int DefaultWidth = 760;
constexpr int ChoiceCharacters = 16;
constexpr int DesignLine = 13;
// A loop's passes: the locator runs 1 to 1000 (it refuses more).
constexpr int MaxLoopTimes = 1000;

QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

// A figure's label shows its text, and tells a screen reader its name with
// the figure ("Speed: 19.03 cm/s ..."), not the name alone.
void ShowFigure(QLabel* label, const char* name, const QString& text)
{
    if (label->text() == text)
        return;
    label->setText(text);
    label->setAccessibleName(QString::fromLatin1(name) + QStringLiteral(": ") + text);
}

std::string Typed(const QLineEdit* field)
{
    return field->text().trimmed().toStdString();
}

}  // namespace

TapeWindow::TapeWindow(TapeDeck& deck, DeckDriving& driving, ModeSource mode, DiameterSink applyDiameter,
                       DeckSink saveDeck, QWidget* parent)
    : QWidget(parent, Qt::Tool),
      deck_(deck),
      driving_(driving),
      mode_(std::move(mode)),
      applyDiameter_(std::move(applyDiameter)),
      saveDeck_(std::move(saveDeck))
{
    setObjectName(QStringLiteral("Tape"));
    setWindowTitle(QStringLiteral("Tape"));
    Build();
    Arrange();
    Bind();
    DefaultSize();
    frame_ = new QTimer(this);
    frame_->setSingleShot(true);
    frame_->setInterval(FrameMilliseconds);
    connect(frame_, &QTimer::timeout, this, &TapeWindow::Refresh);
    ticker_ = new QTimer(this);
    ticker_->setInterval(TickMilliseconds);
    connect(ticker_, &QTimer::timeout, this, &TapeWindow::RefreshSpeed);
    watcher_ = deck_.Watch([this] { Schedule(); });
    connect(&driving_, &DeckDriving::Changed, this, &TapeWindow::RefreshDrive);
    ShowPlan();
    Refresh();
    RefreshDrive();
}

void TapeWindow::AddSection(QWidget* section)
{
    section->setParent(this);
    rightColumn_->insertWidget(rightColumn_->count() - 1, section);  // above the stretch
}

// The plan the deck holds (from the settings file) in the controls.
void TapeWindow::ShowPlan()
{
    filling_ = true;
    const TapeDeck::Plan& plan = deck_.TapePlan();
    const auto common = CommonTapeLengths();
    int item = 0;
    if (plan.length > 0) {
        item = length->count() - 1;
        for (size_t i = 0; i < common.size(); ++i) {
            if (common[i].Micrometres() == plan.length)
                item = static_cast<int>(i) + 1;
        }
        if (item == length->count() - 1)
            typedLength->setText(Text(MetresText(plan.length)));
    }
    length->setCurrentIndex(item);
    if (plan.recordingTenths)
        recording->setText(Text(RecordingText(*plan.recordingTenths)));
    const auto hubs = CommonReelHubs();
    int hubItem = hub->count() - 1;
    for (size_t i = 0; i < hubs.size() && !plan.hubTyped; ++i) {
        if (hubs[i].diameter == plan.hubDiameter)
            hubItem = static_cast<int>(i);
    }
    if (hubItem == hub->count() - 1)
        typedHub->setText(Text(HubText(plan.hubDiameter)));
    hub->setCurrentIndex(hubItem);
    RefreshMarks();
    filling_ = false;
}

TapeWindow::~TapeWindow()
{
    deck_.Unwatch(watcher_);
}

// "standing" comes from time passing, not from a count: the ticker shows
// it while the window is there to be read.
void TapeWindow::showEvent(QShowEvent* event)
{
    if (!fitted_) {
        fitted_ = true;
        FitTexts();
        QTimer::singleShot(0, this, &TapeWindow::KeepOnScreen);
    }
    QWidget::showEvent(event);
    Refresh();
    ticker_->start();
}

void TapeWindow::hideEvent(QHideEvent* event)
{
    ticker_->stop();
    QWidget::hideEvent(event);
}

void TapeWindow::Build()
{
    window = new QComboBox(this);
    for (const int seconds : Windows)
        window->addItem(QStringLiteral("%1 s").arg(seconds));
    window->setCurrentIndex(DefaultWindowItem);
    speed = new QLabel(this);
    graph = new SpeedGraph(this);
    marks = new QTableWidget(0, 4, this);
    marks->setHorizontalHeaderLabels({QStringLiteral("Mark"), QStringLiteral("Counter"), QStringLiteral("Distance"),
                                      QStringLiteral("Time")});
    // The name takes what the figures leave; the figures stay whole.
    marks->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    marks->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    marks->verticalHeader()->hide();
    marks->setSelectionBehavior(QAbstractItemView::SelectRows);
    marks->setSelectionMode(QAbstractItemView::SingleSelection);
    marks->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::DoubleClicked);
    marks->setToolTip(QStringLiteral("Double-click a mark's counter, distance or time to wind the deck to it; "
                                     "double-click its name to rename it"));
    addMark = new QPushButton(QStringLiteral("Add mark"), this);
    renameMark = new QPushButton(QStringLiteral("Rename"), this);
    deleteMark = new QPushButton(QStringLiteral("Delete"), this);
    newTape = new QPushButton(QStringLiteral("New tape..."), this);
    exportMarks = new QPushButton(QStringLiteral("Export marks..."), this);
    exportMarks->setToolTip(QStringLiteral("Writes the marks for an audio editor: Audacity's labels or a CUE sheet"));
    exportNote = new QLabel(this);
    exportNote->setWordWrap(true);
    exportNote->setTextFormat(Qt::PlainText);  // a path as written
    exportNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
    exportNote->setVisible(false);
    goTo = new QPushButton(QStringLiteral("Go to"), this);
    goTo->setToolTip(QStringLiteral("Winds the deck to the chosen mark (or double-click its counter, distance or time)"));
    returnToZero = new QPushButton(QStringLiteral("Return to zero"), this);
    returnToZero->setToolTip(QStringLiteral("Winds the deck to the zero mark"));
    toEnd = new QPushButton(QStringLiteral("To the end"), this);
    toEnd->setToolTip(QStringLiteral("Winds the deck to the tape's end, less the margin the settings file keeps "
                                     "(EndMarginM in [Deck]), as the supply reel or the tape's length tells it"));
    playTo = new QPushButton(QStringLiteral("Play to"), this);
    playTo->setToolTip(QStringLiteral("Plays from here and stops at the chosen mark"));
    loop = new QPushButton(QStringLiteral("Loop"), this);
    loop->setToolTip(QStringLiteral("Plays from the chosen mark to the next one, as many times as the box beside says"));
    loopTimes = new QSpinBox(this);
    loopTimes->setRange(1, MaxLoopTimes);
    loopTimes->setSuffix(QStringLiteral(" times"));
    loopTimes->setToolTip(QStringLiteral("How many times the loop plays"));
    stop = new QPushButton(QStringLiteral("Stop"), this);
    stop->setToolTip(QStringLiteral("Stops the deck (while it is driven: Esc, or Space outside a text field)"));
    drive = new QLabel(this);
    drive->setWordWrap(true);
    deckValues = new QPushButton(QStringLiteral("Deck..."), this);
    deckValues->setToolTip(QStringLiteral("How the deck takes its keys, reaches a place and brakes (the settings "
                                          "file's [Deck] section); while the deck stands"));
    drive->setTextFormat(Qt::PlainText);  // a mark's name is shown as written
    length = new QComboBox(this);
    length->addItem(QStringLiteral("Not given"));
    for (const CommonTapeLength& common : CommonTapeLengths()) {
        char text[64];
        std::snprintf(text, sizeof text, "%s %s, %d ft (%.2f m)", common.reel, common.kind, common.feet,
                      static_cast<double>(common.Micrometres()) / 1e6);
        length->addItem(QString::fromLatin1(text));
    }
    length->addItem(QStringLiteral("Typed, in metres"));
    typedLength = new QLineEdit(this);
    start = new QComboBox(this);
    recording = new QLineEdit(this);
    recording->setPlaceholderText(QStringLiteral("minutes"));
    remaining = new QLabel(this);
    remaining->setWordWrap(true);
    planNote = new QLabel(this);
    planNote->setWordWrap(true);
    planNote->setVisible(false);
    fileNote = new QLabel(this);
    fileNote->setWordWrap(true);
    fileNote->setTextFormat(Qt::PlainText);  // a value "<b>" is shown as written
    fileNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fileNote->setVisible(false);
    hub = new QComboBox(this);
    for (const ReelHub& common : CommonReelHubs()) {
        char text[96];
        std::snprintf(text, sizeof text, "%s, hub %.1f mm", common.name, common.diameter / 1000.0);
        hub->addItem(QString::fromLatin1(text));
    }
    hub->addItem(QStringLiteral("Typed hub, in millimetres"));
    typedHub = new QLineEdit(this);
    slips = new QLabel(this);
    slips->setWordWrap(true);
    resetSlips = new QPushButton(QStringLiteral("Reset slips"), this);
    startRun = new QPushButton(QStringLiteral("Start run here"), this);
    run = new QLabel(this);
    known = new QComboBox(this);
    known->addItems({QStringLiteral("Its length, metres"),
                     QStringLiteral("Its time at the selected speed, seconds (trusts the deck's speed)")});
    knownValue = new QLineEdit(this);
    calibrate = new QPushButton(QStringLiteral("Calibrate"), this);
    calibration = new QLabel(this);
    calibration->setWordWrap(true);
    apply = new QPushButton(QStringLiteral("Apply"), this);
    apply->setEnabled(false);
    for (QLabel* label : {speed, remaining, slips, run, calibration, drive})
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void TapeWindow::Arrange()
{
    auto* speedBox = new QGroupBox(QStringLiteral("Speed"), this);
    auto* speedForm = new QFormLayout(speedBox);
    speedForm->addRow(QStringLiteral("Now:"), speed);
    speedForm->addRow(graph);
    speedForm->addRow(QStringLiteral("Measured over:"), window);

    auto* marksBox = new QGroupBox(QStringLiteral("Marks"), this);
    auto* marksLayout = new QVBoxLayout(marksBox);
    marksLayout->addWidget(marks);
    auto* markButtons = new QHBoxLayout;
    for (QPushButton* button : {addMark, renameMark, deleteMark, newTape})
        markButtons->addWidget(button);
    marksLayout->addLayout(markButtons);
    // On a row of its own: the row above stays as narrow as the column.
    auto* exportRow = new QHBoxLayout;
    exportRow->addWidget(exportNote, 1);
    exportRow->addWidget(exportMarks, 0, Qt::AlignRight | Qt::AlignTop);
    marksLayout->addLayout(exportRow);

    auto* driveBox = new QGroupBox(QStringLiteral("Drive the deck"), this);
    auto* driveLayout = new QVBoxLayout(driveBox);
    // Rows of three, so that the column is no wider than the marks'
    // buttons: the places to go, then play and loop with its passes; and
    // stop across the whole row below, where a hurried hand finds it.
    auto* driveButtons = new QGridLayout;
    QWidget* const rows[2][3] = {{goTo, returnToZero, toEnd}, {playTo, loop, loopTimes}};
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column)
            driveButtons->addWidget(rows[row][column], row, column);
    }
    driveButtons->addWidget(stop, 2, 0, 1, 3);
    driveLayout->addLayout(driveButtons);
    driveLayout->addWidget(drive);
    driveLayout->addWidget(deckValues, 0, Qt::AlignRight);

    auto* tapeBox = new QGroupBox(QStringLiteral("The tape that remains"), this);
    auto* tapeForm = new QFormLayout(tapeBox);
    tapeForm->addRow(QStringLiteral("Tape:"), length);
    tapeForm->addRow(QStringLiteral("Typed length:"), typedLength);
    tapeForm->addRow(QStringLiteral("Starts at:"), start);
    tapeForm->addRow(QStringLiteral("Recording:"), recording);
    tapeForm->addRow(QStringLiteral("Remains:"), remaining);
    tapeForm->addRow(QStringLiteral("Supply reel:"), hub);
    tapeForm->addRow(QStringLiteral("Typed hub:"), typedHub);
    auto* slipsRow = new QVBoxLayout;
    slipsRow->addWidget(slips);
    slipsRow->addWidget(resetSlips, 0, Qt::AlignRight);
    tapeForm->addRow(QStringLiteral("Slips:"), slipsRow);
    tapeForm->addRow(planNote);

    auto* runBox = new QGroupBox(QStringLiteral("Calibrate the roller from a run"), this);
    auto* runForm = new QFormLayout(runBox);
    runForm->addRow(startRun, run);
    runForm->addRow(QStringLiteral("Known:"), known);
    runForm->addRow(QStringLiteral("Value:"), knownValue);
    auto* runButtons = new QHBoxLayout;
    runButtons->addWidget(calibrate);
    runButtons->addWidget(apply);
    runForm->addRow(runButtons);
    runForm->addRow(calibration);

    // Two columns, so that the whole window fits a laptop's screen beside
    // the main window: the speed and the marks, which grow with the window;
    // the tape that remains and the calibration, which keep their height.
    auto* left = new QVBoxLayout;
    left->addWidget(speedBox);
    left->addWidget(marksBox, 1);
    left->addWidget(driveBox);
    auto* right = new QVBoxLayout;
    right->addWidget(tapeBox);
    right->addWidget(runBox);
    right->addStretch(1);
    rightColumn_ = right;
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    // The settings file's note above both, read first; hidden, it takes no room.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fileNote);
    layout->addLayout(columns, 1);
    // A choice's long item shows whole in its list, not in the window's width.
    for (QComboBox* choice : {window, length, start, hub, known}) {
        choice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        choice->setMinimumContentsLength(ChoiceCharacters);
    }

    // Each field named for a screen reader, as its label reads.
    const std::pair<QWidget*, const char*> names[] = {
        {speed, "Speed"},         {remaining, "Remains"},   {drive, "Drive"},        {loopTimes, "Loop times"},   {slips, "Slips"},        {planNote, "Not taken"},
        {exportNote, "Exported"},
        {fileNote, "Settings file"},
        {run, "Run"},             {calibration, "Calibration"},
        {window, "Measured over"}, {marks, "Marks"},        {length, "Tape length"},
        {typedLength, "Typed length in metres"}, {start, "The tape starts at"}, {recording, "Recording in minutes"},
        {hub, "Supply reel"},     {typedHub, "Typed hub in millimetres"},
                     {known, "Known"},        {knownValue, "Known value"},
    };
    for (const auto& [widget, name] : names)
        widget->setAccessibleName(QString::fromLatin1(name));
    const std::vector<QWidget*> order = {window,   marks,  addMark,   renameMark, deleteMark, newTape, exportMarks,
                                         goTo, returnToZero, toEnd, playTo, loop, loopTimes, stop, deckValues, length,
                                         typedLength, start, recording, hub, typedHub, resetSlips, startRun, known, knownValue,
                                         calibrate, apply};
    for (size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// The default size: the marks list shows several rows, and the window is
// wide enough for its figures' columns.
void TapeWindow::DefaultSize()
{
    const int line = fontMetrics().lineSpacing();
    const int rows = marks->verticalHeader()->defaultSectionSize();
    marks->setMinimumHeight(marks->horizontalHeader()->sizeHint().height() + MarkRowsShown * rows +
                            2 * marks->frameWidth());
    for (QLabel* label : {speed, remaining, slips, planNote, calibration})
        label->setMinimumHeight(FigureLines * line);
    resize(std::max(sizeHint().width(), DefaultWidth * line / DesignLine), sizeHint().height());
}

// Each figure that wraps keeps the lines its longest text takes in its
// column, whatever the platform's font: measured once the columns have
// their widths, as the window is first shown, and the window kept on the
// screen if that made it taller.
void TapeWindow::FitTexts()
{
    const int line = fontMetrics().lineSpacing();
    // The longest of each figure: a full 10.5" reel at the slowest speed with
    // a recording that may not fit, slips by the hundred thousand, a speed
    // off the selected one timed by a clock no arrival checks.
    ReelEstimate reel;
    reel.state = ReelEstimate::State::Known;
    reel.thickness = 52.5;
    reel.thicknessUncertainty = 0.55;
    reel.remaining = 1463040000;
    reel.remainingUncertainty = 43210000;
    SpeedReading playing;
    playing.motion = TapeMotion::Playing;
    playing.measured = true;
    playing.micrometresPerSecond = 95250;
    playing.deviationPercent = -10.55;
    playing.uncertaintyPercent = 10.55;
    playing.nominalSpeed = 9525;
    playing.selectedSpeed = 1905000;
    playing.clock = ClockRate::Source::Unchecked;
    const std::pair<QLabel*, std::string> longest[] = {
        {remaining, ReelLine(reel, 2381, 864000)},
        {slips, ReelFaultsText({999999, 999999, 999999})},
        {speed, SpeedLine(playing)},
        {planNote, "Not taken: the typed length is no " + std::string(TapeLengthRule) + "; the recording is no " +
                       std::string(RecordingRule) + "; the typed hub is no " + std::string(HubRule)},
    };
    for (const auto& [label, text] : longest) {
        const QString shown = label->text();
        label->setText(Text(text));
        label->setMinimumHeight(std::max(label->heightForWidth(label->width()), FigureLines * line));
        label->setText(shown);
    }
    KeepOnScreen();
}

// As tall as its lines need, and moved up as far as that takes to stay on
// the screen: as it is first shown, and once more when its sections have
// settled their heights.
void TapeWindow::KeepOnScreen()
{
    const QScreen* here = screen();
    if (here == nullptr)
        return;
    const QRect available = here->availableGeometry();
    const QRect frame = frameGeometry();
    const QMargins reported(geometry().left() - frame.left(), geometry().top() - frame.top(),
                            frame.right() - geometry().right(), frame.bottom() - geometry().bottom());
    const QMargins drawn = DrawnFrame(reported);  // its top is the reported one
    const int extra = drawn.top() + drawn.bottom();  // the title bar and borders
    const int height = std::max(minimumSizeHint().height(), std::min(sizeHint().height(), available.height()));
    resize(width(), std::max(this->height(), height));
    const int top = std::clamp(frame.top(), available.top(),
                               std::max(available.top(), available.bottom() + 1 - (this->height() + extra)));
    move(frame.left(), top);
}

void TapeWindow::Bind()
{
    connect(window, &QComboBox::currentIndexChanged, this, [this](int item) {
        if (item >= 0 && item < static_cast<int>(std::size(Windows)))
            deck_.ChooseMeterWindow(Windows[item]);
        RefreshSpeed();
    });
    connect(addMark, &QPushButton::clicked, this, &TapeWindow::AddMark);
    auto* addKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_M), this);
    connect(addKey, &QShortcut::activated, this, &TapeWindow::AddMark);
    connect(renameMark, &QPushButton::clicked, this, [this] {
        const int row = SelectedMark();
        if (row > 0)
            marks->editItem(marks->item(row, 0));
    });
    connect(deleteMark, &QPushButton::clicked, this, &TapeWindow::DeleteMark);
    auto* deleteKey = new QShortcut(QKeySequence(Qt::Key_Delete), marks);
    deleteKey->setContext(Qt::WidgetShortcut);
    connect(deleteKey, &QShortcut::activated, this, &TapeWindow::DeleteMark);
    connect(newTape, &QPushButton::clicked, this, &TapeWindow::NewTape);
    connect(exportMarks, &QPushButton::clicked, this, &TapeWindow::ExportMarks);
    // A mark is named by its id: a refresh may move the rows.
    const auto chosen = [this] { return SelectedMarkId().value_or(-1); };
    connect(goTo, &QPushButton::clicked, this, [this, chosen] { driving_.GoToMark(chosen()); });
    connect(returnToZero, &QPushButton::clicked, this, [this] { driving_.ReturnToZero(); });
    connect(toEnd, &QPushButton::clicked, this, [this] { driving_.GoToEnd(); });
    connect(playTo, &QPushButton::clicked, this, [this, chosen] { driving_.PlayToMark(chosen()); });
    connect(loop, &QPushButton::clicked, this,
            [this, chosen] { driving_.LoopFromMark(chosen(), loopTimes->value()); });
    connect(stop, &QPushButton::clicked, this, [this] { driving_.Stop(); });
    connect(deckValues, &QPushButton::clicked, this, &TapeWindow::EditDeck);
    connect(marks, &QTableWidget::cellDoubleClicked, this, &TapeWindow::GoToRow);
    // The stop keys work wherever the focus is in this window, and only
    // while the deck is driven: standing, Esc leaves an edit and Space
    // presses the button it is on, as everywhere. A text field takes its
    // blank first (it claims Space before a shortcut sees it); Esc is
    // never the field's while the deck moves.
    stopKey_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    spaceKey_ = new QShortcut(QKeySequence(Qt::Key_Space), this);
    for (QShortcut* key : {stopKey_, spaceKey_}) {
        key->setContext(Qt::WindowShortcut);
        key->setEnabled(false);
        connect(key, &QShortcut::activated, this, [this] { driving_.Stop(); });
    }
    connect(resetSlips, &QPushButton::clicked, this, [this] { deck_.ResetReelFaults(); });
    connect(marks, &QTableWidget::itemChanged, this, &TapeWindow::NameEdited);
    connect(length, &QComboBox::currentIndexChanged, this, &TapeWindow::TakePlan);
    connect(start, &QComboBox::currentIndexChanged, this, &TapeWindow::TakePlan);
    connect(typedLength, &QLineEdit::textChanged, this, &TapeWindow::TakePlan);
    connect(recording, &QLineEdit::textChanged, this, &TapeWindow::TakePlan);
    connect(hub, &QComboBox::currentIndexChanged, this, &TapeWindow::TakePlan);
    connect(typedHub, &QLineEdit::textChanged, this, &TapeWindow::TakePlan);
    connect(startRun, &QPushButton::clicked, this, [this] {
        deck_.StartRun();
        Refresh();
    });
    connect(calibrate, &QPushButton::clicked, this, &TapeWindow::Calibrate);
    connect(knownValue, &QLineEdit::returnPressed, this, &TapeWindow::Calibrate);
    connect(apply, &QPushButton::clicked, this, [this] {
        if (found_)
            applyDiameter_(*found_);
    });
}

void TapeWindow::Schedule()
{
    // A hidden window is brought up to date when it is shown again.
    if (isVisible() && !frame_->isActive())
        frame_->start();
}

void TapeWindow::Refresh()
{
    filling_ = true;
    RefreshSpeed();
    RefreshMarks();
    RefreshRemaining();
    const std::optional<int64_t> events = deck_.RunEvents();
    ShowFigure(run, "Run", events ? QStringLiteral("%1 events since its start").arg(*events) : QStringLiteral("not started"));
    filling_ = false;
}

void TapeWindow::RefreshDrive()
{
    const bool driven = driving_.Driving();
    stopKey_->setEnabled(driven);
    spaceKey_->setEnabled(driven);
    // New values would let a running drive go (DeckDriving::Configure): they
    // are typed while the deck stands.
    deckValues->setEnabled(!driven);
    ShowFigure(drive, "Drive", Text(driving_.Line()));
}

// A double-click on a mark's figures goes to it; on its name it edits the
// name (the table's own edit), and goes nowhere.
void TapeWindow::GoToRow(int row, int column)
{
    const std::vector<Mark>& list = deck_.Marks().Marks();
    if (column == 0 || row < 0 || static_cast<size_t>(row) >= list.size())
        return;
    driving_.GoToMark(list[static_cast<size_t>(row)].id);
}

void TapeWindow::RefreshSpeed()
{
    // One reading for the line and the graph: both tell the same figure.
    const SpeedHistory history = deck_.SpeedOverWindow();
    ShowFigure(speed, "Speed", Text(SpeedLine(history.reading)));
    graph->Show(history);
}

void TapeWindow::RefreshMarks()
{
    const TapeMarks& tape = deck_.Marks();
    const Counter& counter = deck_.CounterState();
    const int mode = mode_();
    const int chosen = SelectedMark();
    const std::vector<Mark>& list = tape.Marks();
    marks->setRowCount(static_cast<int>(list.size()));
    for (size_t i = 0; i < list.size(); ++i) {
        const Mark& mark = list[i];
        const std::optional<int32_t> reading = deck_.ReadingAt(mark.events, mode);
        const Distance distance = DistanceBetween(tape.Here(), mark.events, counter.FDiameter, counter.FSpeed);
        const std::string cells[] = {mark.name, reading ? CounterText(mode, *reading) : "-",
                                     SignedMetresText(distance.metrage), SignedTimeText(distance.tenths)};
        for (int column = 0; column < 4; ++column) {
            QTableWidgetItem* item = marks->item(static_cast<int>(i), column);
            if (item == nullptr) {
                item = new QTableWidgetItem;
                marks->setItem(static_cast<int>(i), column, item);
            }
            // Only a mark's name is edited, and never the zero mark's.
            const bool editable = column == 0 && i > 0;
            item->setFlags(editable ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
            if (item->text() != Text(cells[column]))
                item->setText(Text(cells[column]));
        }
    }
    if (chosen >= 0 && chosen < marks->rowCount())
        marks->selectRow(chosen);
    // The start's choice lists the marks by name, each item holding its
    // mark's id; changed only where a mark did, so that an open list is not
    // rebuilt under the user. It shows the deck's start, never its own.
    while (start->count() > static_cast<int>(list.size()))
        start->removeItem(start->count() - 1);
    for (size_t i = 0; i < list.size(); ++i) {
        const int index = static_cast<int>(i);
        if (index == start->count()) {
            start->addItem(Text(list[i].name), list[i].id);
            continue;
        }
        if (start->itemText(index) != Text(list[i].name))
            start->setItemText(index, Text(list[i].name));
        if (start->itemData(index).toInt() != list[i].id)
            start->setItemData(index, list[i].id);
    }
    const int startAt = start->findData(deck_.TapePlan().startMark);
    if (start->currentIndex() != startAt)
        start->setCurrentIndex(startAt);
}

void TapeWindow::RefreshRemaining()
{
    typedLength->setEnabled(length->currentIndex() == length->count() - 1);
    typedHub->setEnabled(hub->currentIndex() == hub->count() - 1);
    // With a reel sensor, what the reel measures; what the length gives
    // while the reel is still measured, or where there is no reel sensor.
    const SupplyReel& reel = deck_.Reel();
    ShowFigure(slips, "Slips", reel.Present() ? Text(ReelFaultsText(reel.Faults())) : QStringLiteral("no reel sensor"));
    resetSlips->setEnabled(reel.Faults().Total() > 0);
    const std::string text = RemainingLine(deck_);  // the phone page's line too
    ShowFigure(remaining, "Remains", text.empty() ? QStringLiteral("no tape length given") : Text(text));
}

// What the plan's controls say, asked of the deck; a typed value the deck
// cannot take is refused aloud, and the deck keeps what it had.
void TapeWindow::TakePlan()
{
    if (filling_)
        return;
    // The deck's plan with what the controls say; one change at most.
    TapeDeck::Plan plan = deck_.TapePlan();
    std::vector<std::string> refused;
    const int item = length->currentIndex();
    const auto common = CommonTapeLengths();
    if (item >= 1 && item <= static_cast<int>(common.size())) {
        plan.length = common[static_cast<size_t>(item - 1)].Micrometres();
    } else if (item == length->count() - 1) {
        // Nothing typed yet is no length; a length not taken leaves the
        // one the deck had.
        if (const std::optional<int64_t> typed = ParseTapeLength(Typed(typedLength)))
            plan.length = *typed;
        else if (Typed(typedLength).empty())
            plan.length = 0;
        else
            refused.push_back("the typed length is no " + std::string(TapeLengthRule));
    } else {
        plan.length = 0;
    }
    if (start->currentIndex() >= 0)
        plan.startMark = start->currentData().toInt();
    if (Typed(recording).empty())
        plan.recordingTenths.reset();
    else if (const std::optional<int64_t> tenths = ParseRecording(Typed(recording)))
        plan.recordingTenths = tenths;
    else
        refused.push_back("the recording is no " + std::string(RecordingRule));
    const auto hubs = CommonReelHubs();
    const int hubItem = hub->currentIndex();
    if (hubItem >= 0 && hubItem < static_cast<int>(hubs.size())) {
        plan.hubDiameter = hubs[static_cast<size_t>(hubItem)].diameter;
        plan.hubTyped = false;
    } else if (const std::optional<uint32_t> typed = ParseHub(Typed(typedHub))) {
        plan.hubDiameter = *typed;
        plan.hubTyped = true;
    } else if (!Typed(typedHub).empty()) {
        refused.push_back("the typed hub is no " + std::string(HubRule));
    }
    deck_.ChoosePlan(plan);
    std::string note;
    for (const std::string& reason : refused)
        note += (note.empty() ? "Not taken: " : "; ") + reason;
    ShowFigure(planNote, "Not taken", Text(note));
    planNote->setVisible(!note.empty());
    filling_ = true;
    RefreshRemaining();
    filling_ = false;
}

void TapeWindow::ShowSettingsRefused(const std::vector<std::string>& refused)
{
    // A few lines at most: a file mangled whole would fill the window, and
    // the rest are on standard error.
    constexpr size_t MaxLines = 5;
    std::string note = "Not taken from the settings file:";
    for (size_t i = 0; i < refused.size() && i < MaxLines; ++i)
        note += "\n" + refused[i];
    if (refused.size() > MaxLines)
        note += "\nand " + std::to_string(refused.size() - MaxLines) + " more";
    ShowFigure(fileNote, "Settings file", refused.empty() ? QString() : Text(note));
    fileNote->setVisible(!refused.empty());
}

int TapeWindow::SelectedMark() const
{
    const QList<QTableWidgetItem*> chosen = marks->selectedItems();
    return chosen.isEmpty() ? -1 : chosen.front()->row();
}

std::optional<int32_t> TapeWindow::SelectedMarkId() const
{
    const int row = SelectedMark();
    const std::vector<Mark>& list = deck_.Marks().Marks();
    if (row < 0 || static_cast<size_t>(row) >= list.size())
        return std::nullopt;
    return list[static_cast<size_t>(row)].id;
}

void TapeWindow::SelectMark(int32_t id)
{
    const std::vector<Mark>& list = deck_.Marks().Marks();
    for (size_t row = 0; row < list.size(); ++row) {
        if (list[row].id == id)
            marks->selectRow(static_cast<int>(row));
    }
}

void TapeWindow::AddMark()
{
    const std::optional<int32_t> added = deck_.AddMark();
    if (!added) {
        QMessageBox::information(this, QStringLiteral("Add mark"),
                                 QStringLiteral("This tape has %1 marks, as many as a tape keeps: delete one first.")
                                     .arg(TapeMarks::MaxId));
        return;
    }
    Refresh();
    SelectMark(*added);
    marks->setFocus();
}

void TapeWindow::DeleteMark()
{
    if (const std::optional<int32_t> id = SelectedMarkId(); id && deck_.DeleteMark(*id))
        Refresh();
}

void TapeWindow::NewTape()
{
    const auto answer = QMessageBox::question(this, QStringLiteral("New tape"),
                                              QStringLiteral("Start a new tape? Its marks are cleared."));
    if (answer != QMessageBox::Yes)
        return;
    deck_.NewTape();
    Refresh();
}

void TapeWindow::ExportMarks()
{
    const QString title = QStringLiteral("Export marks");
    const Counter& counter = deck_.CounterState();
    const std::optional<PlayedSpeed> played = ChoosePlayedSpeed(std::nullopt, deck_.LastPlaying(), counter.FSpeed);
    const Mark* startMark = deck_.Marks().Find(deck_.TapePlan().startMark);
    MarksExportRequest request{MarksFormat::Labels, deck_.Marks().Marks(),
                               startMark != nullptr ? startMark->id : TapeMarks::ZeroId, counter.FDiameter,
                               played.value_or(PlayedSpeed{}), {}};
    // What would leave nothing to write is said before a file is chosen.
    if (const MarksExportResult trial = reelwise::ExportMarks(request); !trial.problem.empty()) {
        const QString problem = QString::fromStdString(played ? trial.problem : "no tape speed is selected");
        QMessageBox::information(this, title, QStringLiteral("Nothing to export: %1.").arg(problem));
        return;
    }
    const QString startName = QString::fromStdString(startMark != nullptr ? startMark->name : TapeMarks::ZeroName);
    const QString note = QStringLiteral("Times from the mark \u201c%1\u201d (the tape's start) at %2.")
                             .arg(startName, QString::fromStdString(PlayedSpeedText(*played)));
    // The user's Documents folder (their home where the system names none):
    // the file proposed lies there, and a name typed without a folder too,
    // not in whatever folder the program was started from.
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    const QString proposed =
        !exportPath_.isEmpty()
            ? exportPath_
            : QDir(documents).filePath(QStringLiteral("tape-marks") + MarksExportDialog::Ending(MarksFormat::Labels));
    MarksExportDialog dialog(QDir::toNativeSeparators(proposed), note, this);
    MarksExportRequest sheet = request;
    sheet.format = MarksFormat::Cue;
    if (const size_t cut = reelwise::ExportMarks(sheet).cutTitles.size(); cut > 0) {
        dialog.SetCueNote(QStringLiteral("A CUE sheet's titles hold %1 bytes: %2 cut there (Audacity labels keep "
                                         "names whole).")
                              .arg(MaxCueTitleBytes)
                              .arg(cut == 1 ? QStringLiteral("the name of 1 mark is")
                                            : QStringLiteral("the names of %1 marks are").arg(cut)));
    }
    while (dialog.exec() == QDialog::Accepted) {
        const QString path = QDir::cleanPath(QDir(documents).absoluteFilePath(dialog.Path()));
        request.format = dialog.Format();
        // A CUE sheet lies beside the recording it names.
        request.audioFile = (QFileInfo(path).completeBaseName() + QStringLiteral(".wav")).toStdString();
        const MarksExportResult result = reelwise::ExportMarks(request);
        if (!result.problem.empty()) {
            QMessageBox::warning(this, title,
                                 QStringLiteral("Nothing written: %1.").arg(QString::fromStdString(result.problem)));
            continue;
        }
        const QString shown = QDir::toNativeSeparators(path);
        if (QFileInfo::exists(path) &&
            QMessageBox::question(this, title, QStringLiteral("%1 is there already. Replace it?").arg(shown)) !=
                QMessageBox::Yes)
            continue;
        try {
            WriteWholeFile(path.toUtf8().toStdString(), result.text);
        } catch (const Exception& failure) {
            const QString reason = QString::fromStdString(failure.Message());
            QMessageBox::warning(this, title, QStringLiteral("The marks were not written: %1").arg(reason));
            continue;
        }
        exportPath_ = path;
        exportNote->setText(QStringLiteral("%1 %2 written to %3")
                                .arg(result.written)
                                .arg(result.written == 1 ? QStringLiteral("mark") : QStringLiteral("marks"), shown));
        exportNote->setVisible(true);
        return;
    }
}

void TapeWindow::NameEdited(QTableWidgetItem* item)
{
    if (filling_ || item->column() != 0)
        return;
    const std::vector<Mark>& list = deck_.Marks().Marks();
    const size_t row = static_cast<size_t>(item->row());
    // An empty name, or the zero mark's, is not taken: the old one again.
    if (row < list.size())
        deck_.RenameMark(list[row].id, item->text().trimmed().toStdString());
    Refresh();
}

// The dialog over this window and the main one, not blocking the event
// loop (the drive's line and the counter go on); the values it took go to
// the main window, which keeps them and gives them to the drives.
void TapeWindow::EditDeck()
{
    if (driving_.Driving())
        return;
    auto* dialog = new DeckDialog(driving_.Learned(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] { saveDeck_(dialog->Typed().settings); });
    dialog->open();
}

void TapeWindow::Calibrate()
{
    found_.reset();
    apply->setEnabled(false);
    const std::optional<int64_t> events = deck_.RunEvents();
    const bool timed = known->currentIndex() == 1;
    const std::optional<int64_t> value = ParseDecimal(knownValue->text().trimmed().toStdString(), timed ? 3 : 6);
    if (!events || *events == 0) {
        ShowFigure(calibration, "Calibration", QStringLiteral("Start a run, run the tape, then calibrate."));
        return;
    }
    if (!value || *value <= 0) {
        ShowFigure(calibration, "Calibration", timed ? QStringLiteral("Type the run's time in seconds.")
                                   : QStringLiteral("Type the run's length in metres."));
        return;
    }
    const Counter& counter = deck_.CounterState();
    const RunCalibration found = timed ? CalibrateFromTimedRun(*events, *value, counter.FSpeed, counter.FDiameter)
                                       : CalibrateFromRun(*events, *value, counter.FDiameter);
    if (!found.withinReach) {
        ShowFigure(calibration, "Calibration", QStringLiteral("No roller from 0.001 to 65535 mm makes this run that long."));
        return;
    }
    found_ = DiameterInMillimetres(found.newDiameter);
    char text[200];
    std::snprintf(text, sizeof text, "%.3f mm -> %.3f mm: the count said %s %% %s.%s",
                  DiameterInMillimetres(found.oldDiameter), *found_,
                  PercentText(std::abs(found.errorPercent), false).c_str(),
                  found.errorPercent >= 0 ? "too much" : "too little",
                  timed ? " (by the deck's speed)" : "");
    ShowFigure(calibration, "Calibration", QString::fromLatin1(text));
    apply->setEnabled(true);
}

}  // namespace reelwise

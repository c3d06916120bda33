// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "window/Form1.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShortcut>
#include <QStringList>

#include <algorithm>
#include <iostream>
#include <limits>
#include <utility>
#include <vector>

#include "settings/Settings.h"
#include "controls/FloatEdit.h"
#include "controls/RadioGroup.h"
#include "controls/VirtualKeys.h"
#include "counter/CounterFigures.h"
#include "counter/CounterText.h"
#include "display/FieldDesign.h"
#include "controls/ErrorDisplay.h"
#include "window/DeckDriving.h"
#ifdef REELWISE_HAS_PAGE
#include "window/PageWindow.h"
#include "page/PageServer.h"
#include "window/PhonePage.h"
#endif
#include "window/MidiPanel.h"
#ifdef REELWISE_MIDI_PORTS
#include "window/MidiLink.h"
#include "window/MidiSystem.h"
#endif
#include "window/TapeWindow.h"
#include "window/WindowPlacement.h"

namespace reelwise {
namespace {

// The window as designed, in pixels at 96 DPI (Qt scales them for other
// screens): its outer place on the screen, the size of its client area
// inside a classic frame of 297 x 483, and each control's place in its
// parent's client area.
constexpr QPoint DesignedPosition(507, 395);
constexpr QSize DesignedClientSize(289, 449);
constexpr QSize DesignedFrameSize(297, 483);

struct Placement {
    const char* name;
    int left, top, width, height;
};

constexpr Placement Layout[] = {
    {"Label5", 24, 18, 36, 13},     {"Label6", 24, 42, 42, 13},     {"Label3", 32, 106, 26, 13},
    {"Label4", 16, 66, 51, 13},     {"EdTime", 72, 88, 201, 47},    {"BtReset", 16, 192, 57, 33},
    {"BtMinus", 88, 152, 49, 33},   {"BtPlus", 152, 152, 49, 33},   {"rgSpeed", 16, 320, 97, 113},
    {"feEvents", 72, 16, 201, 19},  {"feMetrage", 72, 40, 201, 19}, {"btOvf", 216, 192, 57, 33},
    {"feRawTime", 72, 64, 201, 19}, {"rgMode", 120, 320, 153, 113}, {"btStepP", 216, 152, 57, 33},
    {"btStepM", 16, 152, 57, 33},   {"GroupBox1", 16, 232, 257, 81}, {"Label2", 152, 48, 16, 13},
    {"Label1", 152, 24, 32, 13},    {"Label7", 16, 24, 74, 13},     {"Label8", 16, 48, 73, 13},
    {"feStep", 96, 22, 49, 19},     {"feDia", 96, 46, 49, 19},
};

// Fonts: a plain sans at 8 points for the window (11 pixels at 96 DPI), and
// a bold monospaced one at 24 points (32 pixels) for the time display. Both
// come from Debian's fonts-liberation2; Qt falls back to another font of the
// same kind where they are missing.
constexpr int WindowFontPixels = 11;
constexpr int TimeFontPixels = 32;
const char* const WindowFontFamily = "Liberation Sans";
const char* const TimeFontFamily = "Liberation Mono";

// The time display until the first refresh.
const char* const DesignedTimeText = "-0.00.00";

// Sets the busy flag for a scope and clears it however the scope ends. It
// does not restore an earlier value: a refresh run from inside FormCreate
// leaves the flag clear.
class BusyScope {
public:
    explicit BusyScope(bool& busy) : busy_(busy) { busy_ = true; }
    ~BusyScope() { busy_ = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& busy_;
};

template <class Control, class... Args>
Control* Create(QWidget* parent, const char* name, Args&&... args)
{
    auto* control = new Control(std::forward<Args>(args)..., parent);
    control->setObjectName(QLatin1StringView(name));
    return control;
}

QString Text(const char* latin1)
{
    return QString::fromLatin1(latin1);
}

// A number field's designed settings, taken in the order of its properties:
// Format, Digits, Precision, MinMaxCheck, MinValue, MaxValue, Value,
// ValueVisible.
void Design(TFloatEdit* field, const FieldDesign& design)
{
    field->SetFormat(ffFixed);
    field->SetDigits(design.digits);
    field->SetPrec(design.precision);
    field->SetMinMaxCheck(true);
    field->SetMinValue(design.minValue);
    field->SetMaxValue(design.maxValue);
    field->SetValue(design.value);
    field->SetValueVisible(true);
    field->setReadOnly(design.readOnly);
}

// The window opens where it was designed, moved only as far as it takes to
// lie whole on a smaller screen.
QPoint OnScreen(QPoint position, QSize frameSize, const QScreen* screen)
{
    if (screen == nullptr)
        return position;
    const QRect available = screen->availableGeometry();
    const int x = std::max(std::min(position.x(), available.right() + 1 - frameSize.width()), available.left());
    const int y = std::max(std::min(position.y(), available.bottom() + 1 - frameSize.height()), available.top());
    return {x, y};
}

}  // namespace

TForm1::TForm1(std::string settingsPath, QWidget* parent) : TForm1(SettingsPlace{std::move(settingsPath), false}, parent)
{
}

TForm1::TForm1(SettingsPlace settings, QWidget* parent) : QWidget(parent), FSettings(std::move(settings))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Reelwise"));
    FDriving = new DeckDriving(FDeck, this);
    connect(FDriving, &DeckDriving::Changed, this, [this] { ShowCaption(); });
    CreateControls();
    DesignFonts();
    DesignFields();
    ArrangeControls();
    SetTabOrder();
    NameForScreenReaders();
    BindHandlers();
    auto* tapeKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_T), this);
    connect(tapeKey, &QShortcut::activated, this, &TForm1::ShowTapeWindow);
    resize(DesignedClientSize);
    // Before it is shown, the window's frame is taken to be the design's.
    move(OnScreen(DesignedPosition, DesignedFrameSize, screen()));
    ErrorDisplay::Guard([this] { FormCreate(this); });
    FDeck.WatchEdits([this] { SaveTape(); });
}

// The controls outlive the window's own members by a moment; no handler may
// reach a window that is being destroyed.
TForm1::~TForm1()
{
    UnbindHandlers();
    delete FTapeWindow;  // it watches the deck, which goes before the window's children
    FTapeWindow = nullptr;
#ifdef REELWISE_HAS_PAGE
    // The page likewise; its window reads it.
    delete FPageWindow;
    FPageWindow = nullptr;
    delete FPhonePage;
    FPhonePage = nullptr;
#endif
    // A window destroyed without a close (the program's end) lets go of the
    // deck all the same, before the port closes: the link writes it last.
#ifdef REELWISE_MIDI_PORTS
    delete FMidi;  // it gives the driver its orders
    FMidi = nullptr;
#endif
    disconnect(FDriving, nullptr, this, nullptr);
    FDriving->UseLink(nullptr);
    FSensor.reset();
    delete FDriving;  // it reads the deck, which goes before the window's children
}

void TForm1::CreateControls()
{
    const QStringList speeds = {Text("9.525 cm/s"), Text("19.05 cm/s"), Text("38.10 cm/s")};
    const QStringList modes = {Text("6 digits signed"), Text("6 digits unsigned"), Text("6 digits unsigned s/10"),
                               Text("7 digits signed s/10")};
    Label5 = Create<QLabel>(this, "Label5", Text("Events:"));
    Label6 = Create<QLabel>(this, "Label6", Text("Metrage:"));
    Label3 = Create<QLabel>(this, "Label3", Text("Time:"));
    Label4 = Create<QLabel>(this, "Label4", Text("Raw Time:"));
    EdTime = Create<QLineEdit>(this, "EdTime", Text(DesignedTimeText));
    BtReset = Create<QPushButton>(this, "BtReset", Text("Reset"));
    BtMinus = Create<QPushButton>(this, "BtMinus", Text("<"));
    BtPlus = Create<QPushButton>(this, "BtPlus", Text(">"));
    rgSpeed = Create<TRadioGroup>(this, "rgSpeed", Text(" Tape speed "), speeds);
    feEvents = Create<TFloatEdit>(this, "feEvents");
    feMetrage = Create<TFloatEdit>(this, "feMetrage");
    btOvf = Create<QPushButton>(this, "btOvf", Text("Ovf"));
    feRawTime = Create<TFloatEdit>(this, "feRawTime");
    rgMode = Create<TRadioGroup>(this, "rgMode", Text(" Mode "), modes);
    btStepP = Create<QPushButton>(this, "btStepP", Text(">>"));
    btStepM = Create<QPushButton>(this, "btStepM", Text("<<"));
    GroupBox1 = Create<QGroupBox>(this, "GroupBox1", Text(" Params "));
    Label2 = Create<QLabel>(GroupBox1, "Label2", Text("mm"));
    Label1 = Create<QLabel>(GroupBox1, "Label1", Text("events"));
    Label7 = Create<QLabel>(GroupBox1, "Label7", Text("Large step size:"));
    Label8 = Create<QLabel>(GroupBox1, "Label8", Text("Roller diameter:"));
    feStep = Create<TFloatEdit>(GroupBox1, "feStep");
    feDia = Create<TFloatEdit>(GroupBox1, "feDia");

    // Enter presses the focused button, as Space does.
    for (QPushButton* button : {BtReset, BtMinus, BtPlus, btOvf, btStepP, btStepM})
        button->setAutoDefault(true);
    rgSpeed->SetItemIndex(1);
    rgMode->SetItemIndex(0);
    EdTime->setReadOnly(true);
    // Shown, and selectable with the mouse, but no stop of the tab order.
    EdTime->setFocusPolicy(Qt::ClickFocus);
    // Drawn from the right only where the locale reads from the right.
    if (QLocale().textDirection() == Qt::RightToLeft)
        EdTime->setLayoutDirection(Qt::RightToLeft);
}

void TForm1::DesignFonts()
{
    QFont windowFont(Text(WindowFontFamily));
    windowFont.setStyleHint(QFont::SansSerif);
    windowFont.setPixelSize(WindowFontPixels);
    setFont(windowFont);

    QFont timeFont(Text(TimeFontFamily));
    timeFont.setStyleHint(QFont::Monospace);
    timeFont.setPixelSize(TimeFontPixels);
    timeFont.setBold(true);
    EdTime->setFont(timeFont);
    QPalette red = EdTime->palette();
    red.setColor(QPalette::Text, Qt::red);
    EdTime->setPalette(red);
}

void TForm1::DesignFields()
{
    Design(feEvents, EventsFieldDesign);
    Design(feMetrage, MetrageFieldDesign);
    Design(feRawTime, RawTimeFieldDesign);
    Design(feStep, StepFieldDesign);
    Design(feDia, DiameterFieldDesign);
}

void TForm1::ArrangeControls()
{
    for (const Placement& place : Layout) {
        auto* control = findChild<QWidget*>(QLatin1StringView(place.name));
        int width = place.width;
        // Labels fit their text, as they did on the design's font.
        if (auto* label = qobject_cast<QLabel*>(control))
            width = std::max(width, label->sizeHint().width());
        control->setGeometry(place.left, place.top, width, place.height);
    }
}

// Tab visits the controls in this order; a radio group is one stop, its
// selected item.
void TForm1::SetTabOrder()
{
    std::vector<QWidget*> order = {BtReset, BtMinus, BtPlus};
    for (int i = 0; i < rgSpeed->Count(); ++i)
        order.push_back(rgSpeed->Button(i));
    order.insert(order.end(), {feEvents, feMetrage, btOvf, feRawTime});
    for (int i = 0; i < rgMode->Count(); ++i)
        order.push_back(rgMode->Button(i));
    order.insert(order.end(), {btStepP, btStepM, feStep, feDia});
    for (size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    BtReset->setFocus(Qt::OtherFocusReason);
}

// A screen reader says a field's label and then its value.
void TForm1::NameForScreenReaders()
{
    const std::pair<QLabel*, QWidget*> labelled[] = {{Label5, feEvents}, {Label6, feMetrage}, {Label4, feRawTime},
                                                     {Label3, EdTime},   {Label7, feStep},    {Label8, feDia}};
    for (const auto& [label, field] : labelled) {
        label->setBuddy(field);
        field->setAccessibleName(label->text().chopped(1));  // without the ":"
    }
    for (QGroupBox* group : {static_cast<QGroupBox*>(rgSpeed), static_cast<QGroupBox*>(rgMode), GroupBox1})
        group->setAccessibleName(group->title().trimmed());
}

void TForm1::BindHandlers()
{
    const auto bind = [this](void (TForm1::*handler)(QObject*)) {
        return [this, handler](QObject* sender) { (this->*handler)(sender); };
    };
    const auto click = [this](QPushButton* button, void (TForm1::*handler)(QObject*)) {
        connect(button, &QPushButton::clicked, this,
                [this, button, handler] { ErrorDisplay::Guard([&] { (this->*handler)(button); }); });
    };
    click(BtReset, &TForm1::BtResetClick);
    click(BtMinus, &TForm1::BtMinusClick);
    click(BtPlus, &TForm1::BtPlusClick);
    click(btStepM, &TForm1::btStepMClick);
    click(btStepP, &TForm1::btStepPClick);
    click(btOvf, &TForm1::btOvfClick);
    rgSpeed->SetOnClick(bind(&TForm1::rgSpeedClick));
    rgMode->SetOnClick(bind(&TForm1::rgModeClick));
    feDia->SetOnChanged(bind(&TForm1::feDiaChanged));
    feStep->SetOnChanged(bind(&TForm1::feStepChanged));
    feEvents->SetOnChanged(bind(&TForm1::feEventsChanged));
    feEvents->SetOnKeyDown([this](QObject*, uint16_t& Key, TShiftState) { EventsKeyDown(Key); });
}

void TForm1::UnbindHandlers()
{
    for (QPushButton* button : {BtReset, BtMinus, BtPlus, btStepM, btStepP, btOvf})
        disconnect(button, nullptr, this, nullptr);
    rgSpeed->SetOnClick({});
    rgMode->SetOnClick({});
    for (TFloatEdit* field : {feDia, feStep, feEvents})
        field->SetOnChanged({});
    feEvents->SetOnKeyDown({});
}

int TForm1::Mode() const
{
    return rgMode->ItemIndex();
}

void TForm1::FormCreate(QObject*)
{
    const BusyScope busy(FBusy);
    // The selector holds the stored mode to its items: 4 and more select the
    // last, a negative one selects none.
    const ProgramSettings settings = ReadSettings(FSettings);
    // The stored figures first: the fields below take them, each held to
    // its range, and the reading is worked out once they have (Recount).
    FDeck.RestoreCounter(settings.counter);
    rgMode->SetItemIndex(settings.mode);
    if (settings.deck) {
        FDriving->Configure(*settings.deck);
        FDeckStored = true;
    }
    if (settings.sensor)
        UseSensor(settings.sensor->port, settings.sensor->baud);
    if (settings.midi) {
        FMidiStored = true;
        OpenMidi(*settings.midi);
    }
    if (settings.tape) {
        const StoredTape& tape = *settings.tape;
        TapeDeck::Plan plan;
        plan.length = tape.length;
        plan.startMark = tape.startMark;
        plan.recordingTenths = tape.recordingTenths;
        plan.hubDiameter = tape.Hub();
        plan.hubTyped = tape.HubTyped();
        FDeck.RestoreTape(tape.here, tape.marks, plan);
        FTapeStored = true;
    }
    // A page served at the last close is served again from the start.
    FPageChoice = settings.page;
    if (FPageChoice && FPageChoice->serve)
        MakePage();
    ReportRefused(settings.refused);
    feDia->SetValue(DiameterInMillimetres(FCounter.FDiameter));
    feStep->SetValue(FCounter.FStep);
    // Another stored speed selects no item and keeps the designed one.
    const int speedItem = SpeedIndexOf(FCounter.FSpeed);
    if (speedItem >= 0)
        rgSpeed->SetItemIndex(speedItem);
    FDeck.Recount(Mode());
    ShowCounter();
    // The speed the tape last played at, for the marks' times as before the
    // close, while the speed it was measured with is still selected.
    if (settings.tape && settings.tape->measured)
        FDeck.RestorePlaying(settings.tape->measured->micrometresPerSecond, settings.tape->measured->selectedSpeed);
}

void TForm1::FormClose(QObject*, TCloseAction&)
{
    // The deck stopped and freed first: a save that fails keeps the window
    // open, but the user asked to leave.
    FDriving->Farewell();
    Save([](const Exception& failure) { ErrorDisplay::Show({"Error", failure.Message()}); });
}

void TForm1::SaveForSessionEnd()
{
    const auto report = [](const std::string& message) {
        std::cerr << "reelwise: the settings were not saved: " << message << std::endl;
    };
    try {
        Save([&](const Exception& failure) { report(failure.Message()); });
    } catch (const Exception& failure) {
        report(failure.Message());  // the file could not be read
    }
}

void TForm1::Save(const WriteFailureReport& reportWriteFailure)
{
    ProgramSettings settings;
    settings.counter = FCounter;
    settings.mode = Mode();
    if (FSensorChosen)
        settings.sensor = FSensorChoice;
    settings.tape = TapeToStore();
    // The braking learned, for a deck set up in the file or driven now; a
    // user who never drove keeps a file without the section.
    if (FDeckStored || FDriving->Ordered())
        settings.deck = FDriving->Learned();
#ifdef REELWISE_HAS_PAGE
    if (FPageWindow != nullptr)
        FPageChoice = FPageWindow->Choice();
#endif
    settings.page = FPageChoice;
    if (FMidiStored)
        settings.midi = FMidiChoice;
    WriteSettings(FSettings, settings, reportWriteFailure);
}

std::optional<StoredTape> TForm1::TapeToStore() const
{
    // The file of a user who never opened the Tape window stays as it was.
    if (!FTapeStored && FTapeWindow == nullptr)
        return std::nullopt;
    const TapeMarks& marks = FDeck.Marks();
    const TapeDeck::Plan& plan = FDeck.TapePlan();
    // The speed the meter measured as the tape last played, for the
    // command line's marks, which have no meter.
    std::optional<MeasuredPlaying> measured;
    if (const std::optional<SpeedReading>& playing = FDeck.LastPlaying())
        measured = MeasuredPlaying{playing->micrometresPerSecond, playing->selectedSpeed};
    return StoredTape{marks.Here(),
                      marks.Marks(),
                      plan.length,
                      plan.startMark,
                      plan.recordingTenths,
                      StoredTape::HubToStore(plan.hubDiameter, plan.hubTyped),
                      plan.hubTyped,
                      measured};
}

void TForm1::UseMidi(const MidiChoice& choice)
{
    OpenMidi(choice);
    FMidiStored = true;
    WriteMidiSettings(FSettings, FMidiChoice,
                      [](const Exception& failure) { ErrorDisplay::Show({"Error", failure.Message()}); });
}

void TForm1::OpenMidi(const MidiChoice& choice)
{
    FMidiChoice = choice;
#ifdef REELWISE_MIDI_PORTS
    delete FMidi;
    FMidi = nullptr;
    if (!choice.enabled) {
        FMidiState = "MIDI is off.";
        return;
    }
    auto* link = new MidiLink(FDeck, *FDriving, this);
    MidiOptions options;
    options.rate = choice.rate;
    options.offsetSeconds = choice.offsetSeconds;
    options.deviceId = static_cast<uint8_t>(choice.deviceId & 0x7F);
    options.outPort = choice.outPort;
    options.inPort = choice.inPort;
    if (!link->Open(options)) {
        FMidiState = link->Error();
        delete link;
        return;
    }
    FMidi = link;
    connect(link, &MidiLink::Commanded, this, &TForm1::ShowMidiCommand);
    FMidiState = "Time code out and machine control in on " + link->System() + ".";
#else
    FMidiState = choice.enabled ? "This build of Reelwise has no MIDI ports." : "MIDI is off.";
#endif
}

void TForm1::ShowMidiCommand(const QString& what, bool taken, const QString& why)
{
    FMidiCommand = "MMC: " + what.toStdString();
    if (!taken)
        FMidiCommand += " refused. " + why.toStdString();
    if (FMidiPanel)
        FMidiPanel->ShowCommand(QString::fromStdString(FMidiCommand));
}

void TForm1::SaveTape()
{
    const std::optional<StoredTape> tape = TapeToStore();
    if (!tape)
        return;
    WriteTapeSettings(FSettings, *tape, [](const Exception& failure) {
        ErrorDisplay::Show({"Error", failure.Message()});
    });
}

void TForm1::UseSensor(const std::string& port, int baud)
{
    FDriving->UseLink(nullptr);  // a drive on the old port let go on it, before it closes
    FSensor.reset();  // the old port closed first: the new one may be the same
    FDeck.RestartSensor();
    FSensorFailure.clear();
    FSensorChoice = {port, baud};
    FSensorChosen = true;
    if (port.empty()) {
        ShowCaption({});
        return;
    }
    ShowSensorState({});
    FSensor = std::make_unique<SensorLink>(port, baud, [this](SensorLink::Batch& batch) {
        ErrorDisplay::Guard([&] { SensorBatch(batch); });  // what the batch's own handling does not expect
    });
    FDriving->UseLink(FSensor.get());
}

void TForm1::SensorBatch(SensorLink::Batch& batch)
{
    if (!batch.round.counts.empty()) {
        // Every count moves the counter, also while a box is open and when
        // a step fails (a speed of 0 fails at the reading, after the count
        // and the metrage moved): none is lost, none applied twice.
        std::string failure = FDeck.TakeSensorCounts(batch.round.counts, Mode());
        try {
            ShowCounter(KeepTypedEvents);
        } catch (const Exception& error) {
            failure = failure.empty() ? error.Message() : failure;
        }
        ShowSensorFailure(failure);
    }
    // The driver reads where the deck is now, and the board's answers.
    FDriving->Take(batch);
    ShowSensorState(batch);
}

void TForm1::ShowSensorFailure(const std::string& failure)
{
    // One box for a cause, not one a batch: the same failure again is not
    // shown until counts work again.
    if (failure.empty()) {
        FSensorFailure.clear();
        return;
    }
    if (FSensorBoxOpen || failure == FSensorFailure)
        return;
    FSensorFailure = failure;
    FSensorBoxOpen = true;
    const auto closed = qScopeGuard([this] { FSensorBoxOpen = false; });
    ErrorDisplay::Guard([&] { throw Exception(failure); });
}

void TForm1::ReportRefused(const std::vector<std::string>& refused)
{
    // Not an error box: the window works on with what was read, and the
    // values stay in the file for the user to mend. A start from a shell
    // shows them at once; the Tape window, beside the values they concern.
    FSettingsRefused = refused;
    for (const std::string& line : refused)
        std::cerr << "reelwise: " << FSettings.path << ": " << line << "\n";
    std::cerr.flush();
    if (FTapeWindow != nullptr)
        FTapeWindow->ShowSettingsRefused(FSettingsRefused);
}

void TForm1::EventsKeyDown(uint16_t& Key)
{
    if (Key != VK_ESCAPE || !FSensor)
        return;
    feEvents->UpdateText();  // the typed count given up: the field's number again
    ShowCounter();
    feEvents->selectAll();
}

void TForm1::ShowSensorState(const SensorLink::Batch& batch)
{
    // The caption says what the sensor does: counting, waiting for its first
    // count, gone, or why it cannot be opened; and lines it skipped.
    std::string state;
    switch (batch.state) {
    case SensorSession::State::Opening: state = " (opening)"; break;
    case SensorSession::State::Waiting: state = " (waiting for counts)"; break;
    case SensorSession::State::Counting: break;
    case SensorSession::State::Unplugged: state = " (unplugged)"; break;
    case SensorSession::State::Failed: state = ": " + batch.reason; break;
    }
    if (batch.skipped > 0)
        state += ", " + std::to_string(batch.skipped) + (batch.skipped == 1 ? " line skipped" : " lines skipped");
    ShowCaption(FSensorChoice.port + state);
}

void TForm1::ShowCaption(const std::string& sensor)
{
    FCaptionSensor = sensor;
    QString caption = QStringLiteral("Reelwise");
    if (!sensor.empty())
        caption += QStringLiteral(" - ") + QString::fromStdString(sensor);
    if (FDriving->Driving())
        caption += QStringLiteral(" - driving the deck");
    setWindowTitle(caption);
}

void TForm1::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* title = menu.addAction(QStringLiteral("Roller sensor"));
    title->setEnabled(false);
    std::vector<SerialPort::Listed> ports = SerialPort::List();
    if (!FSensorChoice.port.empty() &&
        std::none_of(ports.begin(), ports.end(), [&](const SerialPort::Listed& p) { return p.name == FSensorChoice.port; }))
        ports.insert(ports.begin(), {FSensorChoice.port, FSensorChoice.port});
    for (const SerialPort::Listed& port : ports) {
        const QString text = port.description == port.name
                                 ? QString::fromStdString(port.name)
                                 : QString::fromStdString(port.name + "  (" + port.description + ")");
        QAction* action = menu.addAction(text);
        action->setCheckable(true);
        action->setChecked(port.name == FSensorChoice.port);
        connect(action, &QAction::triggered, this, [this, name = port.name] { UseSensor(name, FSensorChoice.baud); });
    }
    menu.addSeparator();
    QAction* none = menu.addAction(QStringLiteral("None"));
    none->setCheckable(true);
    none->setChecked(FSensorChoice.port.empty());
    connect(none, &QAction::triggered, this, [this] { UseSensor({}, FSensorChoice.baud); });
    menu.addSeparator();
    QAction* tape = menu.addAction(QStringLiteral("Tape window"));
    tape->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    connect(tape, &QAction::triggered, this, &TForm1::ShowTapeWindow);
#ifdef REELWISE_HAS_PAGE
    QAction* page = menu.addAction(QStringLiteral("Phone page"));
    connect(page, &QAction::triggered, this, &TForm1::ShowPageWindow);
#endif
    menu.exec(event->globalPos());
}

void TForm1::closeEvent(QCloseEvent* event)
{
    TCloseAction action = caHide;
    bool handled = false;
    FClosing = true;
    const auto closed = qScopeGuard([this] { FClosing = false; });
    ErrorDisplay::Guard([&] {
        FormClose(this, action);
        handled = true;
    });
    // An error in the close handler keeps the window open.
    event->setAccepted(handled && action != caNone);
}

void TForm1::ShowTapeWindow()
{
    if (FTapeWindow == nullptr) {
        FTapeWindow = new TapeWindow(
            FDeck, *FDriving, [this] { return Mode(); }, [this](double mm) { TypeDiameter(mm); },
            [this](const DeckSettings& deck) { SaveDeck(deck); }, this);
        FTapeWindow->ShowSettingsRefused(FSettingsRefused);
        MidiPanel::PortLister outPorts;
        MidiPanel::PortLister inPorts;
#ifdef REELWISE_MIDI_PORTS
        outPorts = &MidiLink::OutPortNames;
        inPorts = &MidiLink::InPortNames;
#endif
        FMidiPanel = new MidiPanel(
            FMidiChoice, FMidiState,
            [this](const MidiChoice& choice) {
                UseMidi(choice);
                return FMidiState;
            },
            std::move(outPorts), std::move(inPorts));
        FMidiPanel->ShowCommand(QString::fromStdString(FMidiCommand));
#ifdef REELWISE_MIDI_PORTS
        FMidiPanel->OfferOwnPorts(ChooseMidiSystem().virtualPorts);
#endif
        FTapeWindow->AddSection(FMidiPanel);
        // Beside this window, all of it on the screen, borders that the
        // system draws included; its frame taken to be this one's, which it
        // is not yet shown to know.
        if (const QScreen* here = screen()) {
            const QMargins frame(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                                 frameGeometry().right() - geometry().right(),
                                 frameGeometry().bottom() - geometry().bottom());
            const ToolWindowPlace placed =
                PlaceToolWindow(frameGeometry(), FTapeWindow->size(), frame, here->availableGeometry());
            FTapeWindow->resize(placed.size);
            FTapeWindow->move(placed.position);
        }
    }
    FTapeWindow->show();
    FTapeWindow->raise();
    FTapeWindow->activateWindow();
}

void TForm1::SaveDeck(const DeckSettings& deck)
{
    // The same values again keep the driver and its line ("Landed on ...").
    if (deck != FDriving->Learned())
        FDriving->Configure(deck);
    FDeckStored = true;
    // A file that cannot be read throws: shown, and the values stay in use.
    ErrorDisplay::Guard([&] {
        WriteDeckSettings(FSettings, deck, [](const Exception& failure) {
            ErrorDisplay::Show({"Error", failure.Message()});
        });
    });
}

void TForm1::MakePage()
{
#ifdef REELWISE_HAS_PAGE
    if (FPageWindow != nullptr)
        return;
    FPhonePage = new PhonePage(FDeck, *FDriving, [this] { return Mode(); }, this);
    FPageWindow = new PageWindow(*FPhonePage, this);
    FPageWindow->Restore(FPageChoice.value_or(PageChoice{}));
    // Served again at the start and refused (its port taken meanwhile):
    // said where a user starting the program from a shell sees it, and in
    // the page's window.
    if (FPageChoice && FPageChoice->serve && !FPhonePage->Server().Listening())
        std::cerr << "reelwise: the phone page is not served: " << FPhonePage->Server().Error().toStdString() << "\n";
#endif
}

void TForm1::ShowPageWindow()
{
#ifdef REELWISE_HAS_PAGE
    MakePage();
    FPageWindow->show();
    FPageWindow->raise();
    FPageWindow->activateWindow();
#endif
}

void TForm1::TypeDiameter(double millimetres)
{
    feDia->SetValue(millimetres);
    ErrorDisplay::Guard([&] { feDiaChanged(feDia); });
}

void TForm1::BtResetClick(QObject*)
{
    FDeck.ResetCounter();
    ShowCounter();
}

void TForm1::BtMinusClick(QObject*)
{
    FDeck.StepEvents(-1, Mode());
    ShowCounter();
}

void TForm1::BtPlusClick(QObject*)
{
    FDeck.StepEvents(1, Mode());
    ShowCounter();
}

void TForm1::btStepMClick(QObject*)
{
    FDeck.StepLarge(-1, Mode());
    ShowCounter();
}

void TForm1::btStepPClick(QObject*)
{
    FDeck.StepLarge(1, Mode());
    ShowCounter();
}

void TForm1::btOvfClick(QObject*)
{
    FDeck.ForceOverflow(Mode());
    ShowCounter();
}

void TForm1::rgSpeedClick(QObject*)
{
    FDeck.ApplySpeed(rgSpeed->ItemIndex(), Mode());
    ShowCounter();
}

void TForm1::rgModeClick(QObject*)
{
    if (FBusy)
        return;
    FDeck.ApplyMode(Mode());
    ShowCounter();
}

void TForm1::feDiaChanged(QObject*)
{
    FDeck.ApplyDiameter(feDia->Value(), Mode());
    ShowCounter();
}

void TForm1::feStepChanged(QObject*)
{
    FDeck.ApplyStep(feStep->Value());
}

void TForm1::feEventsChanged(QObject*)
{
    if (FBusy)
        return;
    FDeck.ApplyEvents(feEvents->Value(), Mode());
    ShowCounter();
}

void TForm1::ShowCounter(RefreshKind kind)
{
    const BusyScope busy(FBusy);
    if (kind == WriteAll || !feEvents->Edited())
        feEvents->SetValue(FCounter.FEvents);
    feMetrage->SetValue(MetrageInMetres(FCounter.FMetrage));
    feRawTime->SetValue(RawTimeInSeconds(FCounter.FMetrage, FCounter.FSpeed));
    const std::string time = CounterText(Mode(), FCounter.FReading);
    EdTime->setText(QString::fromLatin1(time.data(), static_cast<qsizetype>(time.size())));
}

}  // namespace reelwise

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "window/DeckDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

namespace reelwise {
namespace {

// A preset list's last item: values of the user's own.
constexpr const char* CustomName = "Custom";

QString Text(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// "a key's press" -> "A key's press", as a label starts.
QString Capitalised(std::string_view what)
{
    QString text = Text(what);
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// A spin box counts in int: a range wider is held to it (no field's is).
int ToSpin(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A value that has one of two states and no unit ("ActiveLow", 0 or 1)
// reads best as a box to tick; one with words as a list of them; any other
// as a number with its unit. The table's range and words decide, never a key.
bool IsSwitch(const DeckField& field)
{
    return field.words.empty() && field.unit.empty() && field.min == 0 && field.max == 1;
}

// A learned value as its label shows it: "50 ms", "0".
QString Shown(const DeckField& field, int64_t value)
{
    return Text(field.Text(value) + (field.unit.empty() ? "" : " " + std::string(field.unit)));
}

}  // namespace

DeckDialog::DeckDialog(const DeckSettings& current, QWidget* parent) : QDialog(parent), learned_(current)
{
    setObjectName(QStringLiteral("Deck"));
    setWindowTitle(QStringLiteral("Deck"));
    Build(current);
    Bind();
    ShowPreset();
}

DeckDialog::~DeckDialog() = default;

void DeckDialog::Build(const DeckSettings& current)
{
    preset = new QComboBox(this);
    const auto presets = DeckPresets();
    for (size_t i = 0; i < presets.size(); ++i) {
        preset->addItem(Text(presets[i].name));
        preset->setItemData(static_cast<int>(i), Text(presets[i].description), Qt::ToolTipRole);
    }
    preset->addItem(QString::fromLatin1(CustomName));
    preset->setItemData(preset->count() - 1, QStringLiteral("Values of your own, which no preset has"),
                        Qt::ToolTipRole);
    preset->setAccessibleName(QStringLiteral("Preset"));
    presetNote = new QLabel(this);
    presetNote->setWordWrap(true);
    presetNote->setAccessibleName(QStringLiteral("Preset's description"));

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Deck:"), preset);
    form->addRow(presetNote);
    auto* brakingBox = new QGroupBox(QStringLiteral("Braking, as the drives learned it"), this);
    auto* brakingForm = new QFormLayout(brakingBox);
    std::vector<QWidget*> order = {preset};
    for (const DeckField& field : DeckFields()) {
        const QString what = Capitalised(field.what);
        QWidget* control = nullptr;
        if (field.learned) {
            auto* label = new QLabel(this);
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
            control = label;
            brakingForm->addRow(what + QStringLiteral(":"), label);
        } else if (!field.words.empty()) {
            auto* list = new QComboBox(this);
            for (const std::string_view word : field.words)
                list->addItem(Text(word));
            control = list;
            form->addRow(what + QStringLiteral(":"), list);
        } else if (IsSwitch(field)) {
            auto* box = new QCheckBox(what, this);
            control = box;
            form->addRow(box);
        } else {
            auto* spin = new QSpinBox(this);
            spin->setRange(ToSpin(field.min), ToSpin(field.max));
            if (!field.unit.empty())
                spin->setSuffix(QStringLiteral(" ") + Text(field.unit));
            control = spin;
            form->addRow(what + QStringLiteral(":"), spin);
        }
        control->setAccessibleName(what);
        // The file's key goes with the value, for a user who also edits the
        // file or types `--set KEY=VALUE` on the command line.
        control->setToolTip(Text(std::string(field.key) + " in the settings file's [Deck] section: " +
                                 (field.learned ? "learned from the deck's stops" : field.Range())));
        if (!field.learned)
            order.push_back(control);
        rows_.push_back({&field, control});
    }
    forget = new QPushButton(QStringLiteral("Forget the learned braking"), this);
    forget->setToolTip(QStringLiteral("For a deck changed or serviced: the next drives learn its braking afresh"));
    brakingForm->addRow(forget);
    problem = new QLabel(this);
    problem->setWordWrap(true);
    problem->setAccessibleName(QStringLiteral("Not taken"));
    problem->setVisible(false);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Enter takes the values from any field; on a button, it presses it.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    layout->addLayout(form);
    layout->addWidget(brakingBox);
    layout->addWidget(problem);
    layout->addWidget(buttons);

    order.push_back(forget);
    order.push_back(buttons->button(QDialogButtonBox::Ok));
    order.push_back(buttons->button(QDialogButtonBox::Cancel));
    for (size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Opened, the focus is on the presets, whichever window the system
    // activates first.
    preset->setFocus();

    filling_ = true;
    for (const Row& row : rows_)
        Show(row, row.field->get(current));
    filling_ = false;
}

void DeckDialog::Bind()
{
    connect(preset, &QComboBox::currentIndexChanged, this, &DeckDialog::ChoosePreset);
    for (const Row& row : rows_) {
        if (auto* spin = qobject_cast<QSpinBox*>(row.control))
            connect(spin, &QSpinBox::valueChanged, this, &DeckDialog::ShowPreset);
        else if (auto* list = qobject_cast<QComboBox*>(row.control))
            connect(list, &QComboBox::currentIndexChanged, this, &DeckDialog::ShowPreset);
        else if (auto* box = qobject_cast<QCheckBox*>(row.control))
            connect(box, &QCheckBox::toggled, this, &DeckDialog::ShowPreset);
    }
    connect(forget, &QPushButton::clicked, this, &DeckDialog::Forget);
    connect(buttons, &QDialogButtonBox::accepted, this, &DeckDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DeckDialog::reject);
}

QWidget* DeckDialog::Field(std::string_view key) const
{
    for (const Row& row : rows_) {
        if (row.field->key == key)
            return row.control;
    }
    return nullptr;
}

void DeckDialog::Show(const Row& row, int64_t value)
{
    const DeckField& field = *row.field;
    if (auto* spin = qobject_cast<QSpinBox*>(row.control)) {
        spin->setValue(ToSpin(value));
    } else if (auto* list = qobject_cast<QComboBox*>(row.control)) {
        if (value >= field.min && value <= field.max)
            list->setCurrentIndex(static_cast<int>(value - field.min));
    } else if (auto* box = qobject_cast<QCheckBox*>(row.control)) {
        box->setChecked(value == field.max);
    } else if (auto* label = qobject_cast<QLabel*>(row.control)) {
        label->setText(Shown(field, value));
        label->setAccessibleName(Capitalised(field.what) + QStringLiteral(": ") + label->text());
    }
}

DeckTyping DeckDialog::Typed() const
{
    // Each control's value as the file would hold it, checked by the
    // table's rules: the controls' ranges are the table's, but the check
    // is the one the command line's `--set` gets.
    std::vector<std::pair<std::string, std::string>> typed;
    for (const Row& row : rows_) {
        const DeckField& field = *row.field;
        int64_t value = 0;
        if (const auto* spin = qobject_cast<const QSpinBox*>(row.control))
            value = spin->value();
        else if (const auto* list = qobject_cast<const QComboBox*>(row.control))
            value = field.min + list->currentIndex();
        else if (const auto* box = qobject_cast<const QCheckBox*>(row.control))
            value = box->isChecked() ? field.max : field.min;
        else
            continue;  // learned: as learned_ holds it
        typed.emplace_back(std::string(field.key), field.Text(value));
    }
    return TypeDeckValues(learned_, typed);
}

void DeckDialog::accept()
{
    const DeckTyping typed = Typed();
    if (!typed.Taken()) {
        problem->setText(Text(typed.problem));
        problem->setVisible(true);
        if (QWidget* control = Field(typed.badKey))
            control->setFocus();
        return;
    }
    QDialog::accept();
}

// A preset fills the deck's profile; the landing's tolerance, the end's
// margin and the braking stay as they are.
void DeckDialog::ChoosePreset(int item)
{
    if (filling_)
        return;
    const auto presets = DeckPresets();
    if (item >= 0 && static_cast<size_t>(item) < presets.size()) {
        DeckSettings settings = Typed().settings;
        settings.profile = presets[static_cast<size_t>(item)].profile;
        filling_ = true;
        for (const Row& row : rows_) {
            if (!row.field->learned)
                Show(row, row.field->get(settings));
        }
        filling_ = false;
    }
    ShowPreset();
}

// The list names the preset whose profile the values are, "Custom" where
// they are none's; the note below says what it is.
void DeckDialog::ShowPreset()
{
    if (filling_)
        return;
    const DeckProfile profile = Typed().settings.profile;
    const auto presets = DeckPresets();
    const auto found =
        std::find_if(presets.begin(), presets.end(), [&](const DeckPreset& p) { return p.profile == profile; });
    const int item = static_cast<int>(found - presets.begin());  // the last, "Custom", where none is
    filling_ = true;
    preset->setCurrentIndex(item);
    filling_ = false;
    presetNote->setText(found != presets.end() ? Text(found->description)
                                               : QStringLiteral("Values of your own, which no preset has."));
    problem->setVisible(false);
    // Forgetting the defaults forgets nothing.
    bool learnedAny = false;
    for (const Row& row : rows_) {
        if (row.field->learned && row.field->get(learned_) != row.field->get(DeckSettings{}))
            learnedAny = true;
    }
    forget->setEnabled(learnedAny);
}

// The braking back to a new deck's, the rest as typed: the next stops teach
// the locator this deck's.
void DeckDialog::Forget()
{
    const DeckSettings defaults{};
    for (const Row& row : rows_) {
        if (!row.field->learned)
            continue;
        row.field->set(learned_, row.field->get(defaults));
        Show(row, row.field->get(learned_));
    }
    ShowPreset();
    // The button goes off under the focus: OK is next.
    buttons->button(QDialogButtonBox::Ok)->setFocus();
}

}  // namespace reelwise

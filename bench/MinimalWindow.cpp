// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The yardstick of the start-up benchmark: a Qt program that shows a window
// with the same controls as Reelwise's, in the same fonts and places, and
// no logic at all.

#include <QApplication>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

namespace {

void Place(QWidget* control, int left, int top, int width, int height)
{
    control->setGeometry(left, top, width, height);
}

// Spreads the items over 90 px from y = 20 by whole-number division: three items step by 30 (20,
// 50, 80), four by 22 (20, 42, 64, 86). An empty list never enters the loop, so nothing is divided
// by zero.
void AddItems(QGroupBox* group, const QStringList& items)
{
    int top = 20;
    for (const QString& item : items) {
        // The group must have its final width by now, since the button's width is taken from it
        // once. Sharing a parent also makes the radio buttons exclude one another.
        Place(new QRadioButton(item, group), 8, top, group->width() - 16, 20);
        top += 90 / static_cast<int>(items.size());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Reelwise"));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    // Child widgets inherit this font; a size in pixels keeps the text in step with the fixed
    // pixel geometry.
    window.setFont(font);

    const char* labels[] = {"Events:", "Metrage:", "Raw Time:", "Time:"};
    for (int row = 0; row < 4; ++row)
        Place(new QLabel(QString::fromLatin1(labels[row]), &window), 16, 18 + 24 * row, 51, 13);
    // Only three rows here: the fourth label, at y = 90, belongs to the taller time field below.
    for (int row = 0; row < 3; ++row)
        Place(new QLineEdit(QStringLiteral("0"), &window), 72, 16 + 24 * row, 201, 19);
    auto* time = new QLineEdit(QStringLiteral(" 0.00.00"), &window);
    QFont timeFont(QStringLiteral("Liberation Mono"));
    timeFont.setPixelSize(32);
    timeFont.setBold(true);
    // A font set on the widget itself wins over the one inherited from the window.
    time->setFont(timeFont);
    Place(time, 72, 88, 201, 47);

    const char* buttons[] = {"<<", "<", ">", ">>"};
    for (int column = 0; column < 4; ++column)
        Place(new QPushButton(QString::fromLatin1(buttons[column]), &window), 16 + 68 * column, 152, 57, 33);
    Place(new QPushButton(QStringLiteral("Reset"), &window), 16, 192, 57, 33);
    Place(new QPushButton(QStringLiteral("Ovf"), &window), 216, 192, 57, 33);

    auto* params = new QGroupBox(QStringLiteral(" Params "), &window);
    Place(params, 16, 232, 257, 81);
    // Positions are now relative to the group box: (16, 24) here is (32, 256) in the window.
    Place(new QLabel(QStringLiteral("Large step size:"), params), 16, 24, 74, 13);
    Place(new QLabel(QStringLiteral("Roller diameter:"), params), 16, 48, 73, 13);
    Place(new QLineEdit(QStringLiteral("16"), params), 96, 22, 49, 19);
    Place(new QLineEdit(QStringLiteral("37.900"), params), 96, 46, 49, 19);
    Place(new QLabel(QStringLiteral("events"), params), 152, 24, 32, 13);
    Place(new QLabel(QStringLiteral("mm"), params), 152, 48, 16, 13);

    auto* speed = new QGroupBox(QStringLiteral(" Tape speed "), &window);
    Place(speed, 16, 320, 97, 113);
    AddItems(speed, {QStringLiteral("9.525 cm/s"), QStringLiteral("19.05 cm/s"), QStringLiteral("38.10 cm/s")});
    auto* mode = new QGroupBox(QStringLiteral(" Mode "), &window);
    Place(mode, 120, 320, 153, 113);
    AddItems(mode, {QStringLiteral("6 digits signed"), QStringLiteral("6 digits unsigned"),
                    QStringLiteral("6 digits unsigned s/10"), QStringLiteral("7 digits signed s/10")});

    // The group boxes end at x = 273 and y = 433, which leaves 16 px on both sides.
    window.resize(289, 449);
    window.move(507, 395);
    window.show();
    // Closing the window ends the loop with 0, the exit code that Measure in the start-up
    // benchmark requires.
    return QApplication::exec();
}

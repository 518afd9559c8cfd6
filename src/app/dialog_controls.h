#pragma once
// Building blocks of the fixed-layout dialogs: controls placed at their pixel positions, font sizes
// in pixels and the window kinds.
#include <QString>
#include <initializer_list>
#include <utility>

class QDialog;
class QLabel;
class QPushButton;
class QWidget;
class TSpinBox;

// Sets the font size of w in pixels (the unit of every font size in our layouts).
void SetFontPixelSize(QWidget* w, int size);

// Our layouts give labels fixed room, while the user's interface font may be wider than the one
// they were drawn for: this takes the dialog's font down by whole pixels (to 9 at least) until the
// text of every label fits the width given with it. The dialog's controls share that font.
void FitFontToLabels(QWidget* dialog, std::initializer_list<std::pair<QLabel*, int>> labels);

// A label at (x, y); with width > 0 of that size, otherwise sized to its text.
QLabel* PlaceLabel(QWidget* parent, const QString& text, int x, int y, int width = 0, int height = 0);
// A push button at (x, y) of the given size.
QPushButton* PlaceButton(QWidget* parent, const QString& text, int x, int y, int width, int height);
// A number box at (x, y), 100 x 22.
TSpinBox* PlaceSpinBox(QWidget* parent, int x, int y);

// Window kinds. A fixed dialog cannot be resized and keeps its client area; "with close" adds the
// close icon of the title bar, otherwise the title bar has no icons.
void MakeFixedDialog(QDialog* dialog, int clientWidth, int clientHeight, bool withClose);

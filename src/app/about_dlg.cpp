/*
 * Builds a fixed-size About dialog laid out by absolute coordinates: an emblem and title lines on
 * a raised panel, the version, a centred credit line, and an address label coloured as a link. A
 * left click on that label opens its text as an address, and the default OK button closes the
 * dialog by accepting it.
 */
#include "app/about_dlg.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <functional>

#include "app/dialog_controls.h"
#include "ui/event_watcher.h"
#include "ui/os_helpers.h"

const char* const kWebSiteAddress = "https://velune4.example.org/";

namespace {

// A centred label sized to its text: its centre stays where a box of the given width at (x, y)
// has its centre.
QLabel* PlaceCentredLabel(QWidget* parent, const QString& text, int x, int y, int width, int fontSize) {
  QLabel* label = PlaceLabel(parent, text, x, y);
  SetFontPixelSize(label, fontSize);
  label->setAlignment(Qt::AlignCenter);
  label->adjustSize();
  // Centres the label over the given box. For example, with a box width of 201 and a label 181
  // wide after adjustSize, the label moves to x + 10.
  label->move(x + (width - label->width()) / 2, y);
  return label;
}

}  // namespace

TAboutDlg::TAboutDlg(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("Version Infomation"));
  MakeFixedDialog(this, 395, 264, true);

  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  panel->setGeometry(8, 16, 377, 201);
  panel->setFrameShape(QFrame::StyledPanel);
  panel->setFrameShadow(QFrame::Raised);

  Image1 = new QLabel(panel);
  Image1->setGeometry(16, 16, 64, 64);
  Image1->setPixmap(QPixmap(QStringLiteral(":/emblem.png")));

  Label1 = PlaceLabel(panel, QStringLiteral("VELUNE"), 96, 16);
  SetFontPixelSize(Label1, 25);
  Label1->adjustSize();
  Label2 = PlaceLabel(panel, QStringLiteral("- Sculpted Prim / Mesh Editor -"), 96, 56);
  SetFontPixelSize(Label2, 14);
  Label2->adjustSize();

  const std::string version = AppVersion();
  // An empty version string falls back to "4.0".
  Label6 = PlaceLabel(panel, QString::fromStdString(version.empty() ? "4.0" : version), 244, 26, 120, 15);

  Label4 = PlaceCentredLabel(panel, QStringLiteral("Made by the VELUNE4 Project"), 48, 136, 275, 16);
  Label5 = PlaceCentredLabel(panel, QString::fromUtf8(kWebSiteAddress), 88, 168, 201, 16);
  QPalette link = Label5->palette();
  link.setColor(QPalette::WindowText, QColor(0x1E, 0x90, 0xFF));  // dodger blue
  Label5->setPalette(link);
  Label5->setCursor(Qt::PointingHandCursor);
  // A left click (press and release inside) opens the address.
  new TEventWatcher(Label5, [this](QEvent* e) {
    // Only a left-button release is acted on, and only while the pointer is still inside the
    // label, so a press dragged off the label opens nothing. Every other event returns false and
    // goes on to the label; a handled release returns true and is consumed.
    if (e->type() != QEvent::MouseButtonRelease) return false;
    auto* mouse = static_cast<QMouseEvent*>(e);
    if (mouse->button() != Qt::LeftButton || !Label5->rect().contains(mouse->position().toPoint())) return false;
    Label5Click();
    return true;
  });

  Button1 = PlaceButton(this, QStringLiteral("OK"), 158, 232, 80, 22);
  // As the default button, OK is the one that Enter triggers.
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

// The label's shown text is the address that opens, so changing that text changes the target.
void TAboutDlg::Label5Click() { AppURLShow(Label5->text().toStdString()); }

void TAboutDlg::Button1Click() { accept(); }

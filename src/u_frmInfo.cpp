#include "u_frmInfo.h"

#include <QApplication>
#include <QKeyEvent>
#include <QShowEvent>

#include "ui/dialogs/guard.h"
#include "ui/platform/placement.h"
#include "ui/platform/platform.h"
#include "ui/platform/scaling.h"

namespace korvane {

TfrmInfo* frmInfo = nullptr;

QString InfoText() {
  return QStringLiteral(
      "The formulas and ideas in this program are taken from an article by the "
      "inventor of the coupled-resonator principle in an issue of the \"ARRL Antenna "
      "Compendium\": \"The Coupled-Resonator Principle: A flexible Methode for Multiband "
      "Antennas\", and from the same author's US Patent Number: 5,489,914 dated Feb. 6, "
      "1996. In addition: OZ April 1996: \"Et andet princip for afstemte multibånds "
      "antenner\", by a Danish radio amateur.\n"
      "Two more articles published in QST in 1995 also use these principles. QST July "
      "1995: \"A Wideband 80-Meters Dipole\", by its author, and QST October 1995: \"The "
      "Offset Multiband Trapless Antenna (OMTA)\", by its author.\n"
      "\n"
      "Korvane is free software, written by radio amateurs for radio amateurs. Check "
      "every result before you cut wire.");
}

TfrmInfo::TfrmInfo(QWidget* parent) : QDialog(parent) {
  frmInfo = this;
  const TScaler s = TScaler::ForNewWindow();
  setObjectName("frmInfo");
  setWindowTitle("frmInfo");
  // A listener hears what the window is and how to leave it; the caption
  // stays as it is.
  setAccessibleName("Credits");
  setAccessibleDescription("The sources of the formulas. Alt+F4 closes this window.");
  // Tool window: a narrow title bar with a close box only, fixed size.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setSizeGripEnabled(false);
  setFixedSize(s.Size(614, 395));
  setFont(s.DesignFont(font()));

  // Plain text only from every paste and drop path.
  Memo1 = new TPlainTextBox(this);
  Memo1->setObjectName("Memo1");
  Memo1->setAccessibleName("Credits");
  Memo1->setGeometry(s.Rect(11, 8, 591, 371));
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setTabChangesFocus(true);
  // The text goes in before the box's own font: it is laid out at once in
  // the font the box has, and a later font change only drops that layout.
  // In this order the credits font is not loaded and the text not laid out
  // in it until the window is first shown (a tenth of the start-up).
  Memo1->setPlainText(InfoText());
  // The platform's default size, not the design size of the window's text.
  QFont font = QApplication::font();
  font.setFamilies({"Comic Sans MS", "Comic Neue", font.family()});
  Memo1->setFont(font);
  SetTitleButtons(*this, TitleButton::kClose);
}

TfrmInfo::~TfrmInfo() {
  if (frmInfo == this) frmInfo = nullptr;
}

void TfrmInfo::OpenOver(const QRect& area) {
  centre_area_ = area;
  {
    const TEventLoopScope loop;
    exec();
  }
  centre_area_ = QRect();
}

void TfrmInfo::keyPressEvent(QKeyEvent* event) {
  // The window closes by its close box or the system's close command only;
  // Escape, which closes a dialog, does nothing here.
  if (event->matches(QKeySequence::Cancel)) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TfrmInfo::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centred at every opening; the user may have dragged it elsewhere.
  if (centre_area_.isValid()) CentreOnShow(*this, *event, centre_area_);
  Memo1->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace korvane

// A brief note beside a control, such as why a key was refused or that
// something was copied: a small window that takes no focus, shown near the
// control where it hides no other control of the window. What it says is
// also handed to the window's announcer, so that a screen reader speaks it,
// and written into the window's status line when it has one (a QStatusBar
// child), where a screen reader's "read the status bar" finds the last
// note again.
//
// The note stays until the user goes on: the next key press, mouse click or
// change of the focus, anywhere in the program. It follows its control when
// the window moves, and goes when the window is hidden or minimised, when
// the control is hidden, or when the window loses the focus. There is no
// timeout: a note is read at the reader's own pace.
#pragma once

#include <QLabel>
#include <QPointer>

namespace korvane {

class TBalloon : public QLabel {
  Q_OBJECT

 public:
  // Shows text near the anchor (below its lower left corner where that
  // hides nothing; in the middle of a window given as the anchor),
  // replacing what the balloon of the anchor's window showed before, and
  // says it to a screen reader.
  static void ShowAt(QWidget& anchor, const QString& text);
  // The balloon of a window, or null when it never showed one.
  static TBalloon* Of(const QWidget& window);
  // The text the last balloon of a window showed, or an empty string.
  static QString LastOf(const QWidget& window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  explicit TBalloon(QWidget& window);
  void Place();
  void Go();

  QPointer<QWidget> anchor_;
  // Shown during the event being handled: that event's own key press, click
  // or focus change does not take it away again.
  bool fresh_ = false;
  bool watching_ = false;
};

}  // namespace korvane
